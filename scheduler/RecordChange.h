#pragma once

#include "scheduler/Occurrence.h"

#include <QtGlobal>

// What a pass decides for one record: leave it, delete it, or move it to a
// new occurrence.
struct RecordChange {
    enum class Kind { Keep, Delete, Move };

    Kind kind = Kind::Keep;
    Occurrence to;
    // The instant of the new occurrence, which its local reading alone may
    // not tell (-1: not known).
    qint64 toUtc = -1;

    static RecordChange keep() { return {}; }
    static RecordChange remove() { return { Kind::Delete, {} }; }
    static RecordChange move(const Occurrence& to, qint64 toUtc = -1) { return { Kind::Move, to, toUtc }; }

    bool operator==(const RecordChange& other) const { return kind == other.kind && to == other.to; }
};
