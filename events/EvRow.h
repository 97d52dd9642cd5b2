#pragma once

#include "events/EvRecord.h"

#include <array>

// One row of the event table: the record and a copy of the keys the six
// indexes sort by. The rows lie side by side in one array, so sorting and
// searching read the keys there instead of visiting every record and its
// name somewhere else in memory.
struct EvRow {
    // The first 24 UTF-16 units of the name after case folding, four to a
    // number, padded with zeros. Sixteen were too few: names that begin
    // alike ("Meeting with the team ...") left about 34,000 of the
    // comparisons in sorting 100,000 events to the records, each a visit
    // far away in memory; 24 made sorting a third faster.
    static constexpr int kNameWords = 6;

    EvRecord* record; // kept by the table, apart from the rows
    quint64 id = 0;
    std::array<quint64, kNameWords> name {};
    qint32 date = 0;
    qint32 time = 0;
    bool recurs = false; // EvRec, for the catch-up's scan
    // The name's length in units (a text field holds at most 256): two names
    // that fit in the stored beginning compare without their records.
    quint16 nameUnits = 0;

    explicit EvRow(EvRecord* r)
        : record(r)
    {
        refreshKeys();
    }

    // Copies the keys from the record again, after it changed.
    void refreshKeys();

    // Simple case folding of one unit, without regard to locale; a unit
    // whose folded form would not fit one unit stays as it is.
    static char16_t foldUnit(char16_t unit)
    {
        if (unit < 0x80)
            return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
        const char32_t folded = QChar::toCaseFolded(char32_t(unit));
        return folded <= 0xFFFF ? char16_t(folded) : unit;
    }
};
