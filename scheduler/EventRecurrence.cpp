#include "scheduler/EventRecurrence.h"

#include "events/EvRecord.h"
#include "platform/FloorDivision.h"
#include "platform/LocalTimeLine.h"
#include "scheduler/Recurrence.h"

EventRecurrence::EventRecurrence(const EvRecord& record)
    : m_occurrence { record.asDate(EvField::EvDate), record.asTime(EvField::EvTime) }
    , m_step(RecurrenceStep::of(record.number(EvField::EvRecMonths), record.number(EvField::EvRecDays),
          record.number(EvField::EvRecHours), record.number(EvField::EvRecMinutes)))
    , m_finishDate(record.asDate(EvField::EvRecFinDate))
    , m_recurs(record.flag(EvField::EvRec))
    , m_useFinishDate(record.flag(EvField::EVRecUseFinDate))
    , m_deleteWhenDone(record.flag(EvField::EvDelete))
{
}

RecordChange EventRecurrence::completion(qint64 occurrenceUtc) const
{
    if (!m_recurs)
        return ended();
    // A zero step rewrites the record with its own date and time: nothing
    // changes and the event stays in the past.
    if (m_step.isZero())
        return RecordChange::keep();
    return placeAt(ZonedRecurrence::advance({ m_occurrence, occurrenceUtc }, m_step));
}

RecordChange EventRecurrence::completion(qint64 occurrenceUtc, qint64 firedUtc) const
{
    const RecordChange next = completion(occurrenceUtc);
    const qint64 lastSecondMs = floorDiv(firedUtc, 1000) * 1000 + 999;
    if (next.kind != RecordChange::Kind::Move || next.toUtc > lastSecondMs)
        return next;
    return placeAt(ZonedRecurrence::nextAfter({ m_occurrence, occurrenceUtc }, m_step, lastSecondMs));
}

RecordChange EventRecurrence::catchUp(qint64 nowUtc, qint64 occurrenceUtc) const
{
    if (!m_recurs || m_step.isZero() || occurrenceUtc >= nowUtc)
        return RecordChange::keep();
    // Every future occurrence lies today or later: an end date before today
    // has passed whatever the step.
    if (m_useFinishDate && m_finishDate < LocalTimeLine::localDateTime(nowUtc).date())
        return ended();
    return placeAt(ZonedRecurrence::nextAfter({ m_occurrence, occurrenceUtc }, m_step, nowUtc));
}

RecordChange EventRecurrence::pullBack(qint64 nowUtc, qint64 occurrenceUtc) const
{
    if (!m_recurs)
        return RecordChange::keep();
    const ZonedRecurrence::Placed back = ZonedRecurrence::backTo({ m_occurrence, occurrenceUtc }, m_step, nowUtc);
    if (back.utc == occurrenceUtc)
        return RecordChange::keep();
    return RecordChange::move(back.at, back.utc);
}

RecordChange EventRecurrence::ended() const
{
    return m_deleteWhenDone ? RecordChange::remove() : RecordChange::keep();
}

// An occurrence on the end date itself is still placed. One past the last
// date a record can hold ends the series as an end date would.
RecordChange EventRecurrence::placeAt(const ZonedRecurrence::Placed& next) const
{
    if (!next.isValid() || (m_useFinishDate && next.at.date > m_finishDate))
        return ended();
    return RecordChange::move(next.at, next.utc);
}
