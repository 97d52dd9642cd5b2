#include "scheduler/RecordChangeBatch.h"

#include "events/EvTable.h"

#include <algorithm>
#include <unordered_map>

namespace {

bool ordersByDateOrTime(EvIndex index)
{
    return index != EvIndex::ANameIndex && index != EvIndex::DNameIndex;
}

} // namespace

void RecordChangeBatch::add(int position, quint64 id, const RecordChange& change)
{
    if (change.kind == RecordChange::Kind::Keep)
        return;
    m_changes.push_back({ position, id, change });
    if (change.kind == RecordChange::Kind::Move)
        ++m_moves;
}

int RecordChangeBatch::applyTo(EvTable& table) const
{
    if (m_changes.empty())
        return 0;
    std::vector<Planned> plan = m_changes;
    const EvIndex active = table.activeIndex();
    const bool reorder = ordersByDateOrTime(active) && m_moves > kMovesBeforeReorder;
    if (reorder) {
        table.setActiveIndex(EvIndex::ANameIndex);
        placePositions(table, plan);
    }
    std::sort(plan.begin(), plan.end(), [](const Planned& a, const Planned& b) { return a.position > b.position; });

    int deleted = 0;
    int done = 0;
    for (const Planned& planned : plan) {
        const int position = locate(table, planned, reorder ? 0 : done);
        if (position < 0)
            continue;
        if (writeAt(table, position, planned.change) && planned.change.kind == RecordChange::Kind::Delete)
            ++deleted;
        ++done;
    }
    if (reorder)
        table.setActiveIndex(active);
    return deleted;
}

// The positions the planned records hold in the table's present order.
void RecordChangeBatch::placePositions(const EvTable& table, std::vector<Planned>& plan)
{
    std::unordered_map<quint64, size_t> byId;
    byId.reserve(plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        byId.emplace(plan[i].id, i);
        plan[i].position = -1;
    }
    for (int pos = 0; pos < table.recordCount(); ++pos) {
        const auto found = byId.find(table.idAt(pos));
        if (found != byId.end())
            plan[found->second].position = pos;
    }
}

// Each earlier write moved any record by at most one place, so the record is
// found within `shifted` places of where it was planned.
int RecordChangeBatch::locate(const EvTable& table, const Planned& planned, int shifted)
{
    const int count = table.recordCount();
    if (planned.position < 0 || count == 0)
        return -1;
    const int low = std::max(0, planned.position - shifted);
    const int high = std::min(count - 1, planned.position + shifted);
    for (int pos = std::min(planned.position, high); pos <= high; ++pos) {
        if (table.idAt(pos) == planned.id)
            return pos;
    }
    for (int pos = std::min(planned.position, count) - 1; pos >= low; --pos) {
        if (table.idAt(pos) == planned.id)
            return pos;
    }
    return -1;
}

// The cursor stays where the user put it: a pass can run while the
// Properties dialog is open.
bool RecordChangeBatch::writeAt(EvTable& table, int position, const RecordChange& change)
{
    switch (change.kind) {
    case RecordChange::Kind::Keep:
        return false;
    case RecordChange::Kind::Delete:
        return table.deleteRecordAt(position);
    case RecordChange::Kind::Move:
        return table.setOccurrenceAt(position, change.to.date, change.to.time);
    }
    return false;
}
