#include "scheduler/FiringLedger.h"

#include "events/EvRecord.h"
#include "platform/LocalTimeLine.h"

void FiringLedger::place(quint64 id, const ZonedRecurrence::Placed& placed, qint64 floor)
{
    // Only a reading that the local clock shows twice, or an occurrence
    // before the settled instant, needs remembering; any other is judged by
    // its reading alone.
    if (!placed.isValid() || (placed.utc == ZonedRecurrence::instantOf(placed.at) && placed.utc > m_settled)) {
        forget(id);
        return;
    }
    m_placed[id] = { EvRecord::dayNumber(placed.at.date), placed.at.time.msecsSinceStartOfDay(), placed.utc, floor };
}

qint64 FiringLedger::instantOf(quint64 id, qint32 day, qint32 ms) const
{
    return instantOf(id, day, ms, LocalTimeLine::systemZone());
}

qint64 FiringLedger::instantOf(quint64 id, qint32 day, qint32 ms, const QTimeZone& zone) const
{
    if (!m_placed.empty()) {
        const auto found = m_placed.find(id);
        if (found != m_placed.end() && found->second.day == day && found->second.ms == ms)
            return found->second.utc;
    }
    return ZonedRecurrence::instantOf({ EvRecord::dateOfDay(day), QTime::fromMSecsSinceStartOfDay(ms) }, zone);
}

bool FiringLedger::isPlaced(quint64 id, qint32 day, qint32 ms) const
{
    const auto found = m_placed.find(id);
    return found != m_placed.end() && found->second.day == day && found->second.ms == ms;
}
