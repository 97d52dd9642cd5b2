#pragma once

#include "scheduler/RecordChange.h"

#include <QtGlobal>

#include <vector>

class EvTable;

// The changes that one pass over the table decided, applied together once
// the pass has read every record.
//
// Reading first and writing afterwards means each record is visited exactly
// once even though a write can move a record within the active index, and it
// lets the writes go in an order that keeps the table's work small: from
// the last position to the first, so a deletion shifts only records already
// done. When many records would move within a date or time index, the table
// is put into name order for the writes (where moving an event in time does
// not move its record) and back afterwards.
class RecordChangeBatch {
public:
    // A Keep change is not recorded.
    void add(int position, quint64 id, const RecordChange& change);
    bool isEmpty() const { return m_changes.empty(); }
    int size() const { return int(m_changes.size()); }

    // Writes every change; a record that is no longer in the table is
    // skipped. Returns how many records were deleted. The table must be in
    // Browse state; the cursor stays on its record unless that one is
    // deleted.
    int applyTo(EvTable& table) const;
    // Writes one change to the record at position, beside the cursor.
    // False when nothing was written.
    static bool writeAt(EvTable& table, int position, const RecordChange& change);

    // More moves than this within a date or time index switch the table to
    // name order for the writes.
    static constexpr int kMovesBeforeReorder = 64;

private:
    struct Planned {
        int position;
        quint64 id;
        RecordChange change;
    };

    static void placePositions(const EvTable& table, std::vector<Planned>& plan);
    static int locate(const EvTable& table, const Planned& planned, int shifted);

    std::vector<Planned> m_changes;
    int m_moves = 0;
};
