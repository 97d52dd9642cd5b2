#pragma once

#include "scheduler/Occurrence.h"

// What a pass decides for one record: leave it, delete it, or move it to a
// new occurrence.
struct RecordChange {
    enum class Kind { Keep, Delete, Move };

    Kind kind = Kind::Keep;
    Occurrence to;

    static RecordChange keep() { return {}; }
    static RecordChange remove() { return { Kind::Delete, {} }; }
    static RecordChange move(const Occurrence& to) { return { Kind::Move, to }; }

    bool operator==(const RecordChange&) const = default;
};
