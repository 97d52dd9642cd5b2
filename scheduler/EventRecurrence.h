#pragma once

#include "scheduler/Occurrence.h"
#include "scheduler/RecordChange.h"
#include "scheduler/RecurrenceStep.h"
#include "scheduler/ZonedRecurrence.h"

#include <QDate>
#include <QDateTime>

class EvRecord;

// The recurrence fields of one event record and the two decisions made from
// them: what completing the event does, and where the start-up catch-up
// puts an occurrence that passed unseen. Reads the record, never writes it.
class EventRecurrence {
public:
    explicit EventRecurrence(const EvRecord& record);

    Occurrence occurrence() const { return m_occurrence; }
    RecurrenceStep step() const { return m_step; }

    // After the event has fired or been shown: a one-time event is deleted
    // (EvDelete) or kept in the past; a recurring one moves one step on,
    // unless that passes its end date. `occurrenceUtc` is the instant of the
    // occurrence that passed.
    RecordChange completion(qint64 occurrenceUtc) const;
    // The completion of an occurrence that fired at `firedUtc`: when the
    // step would land on an occurrence that has come due as well (the
    // program could not run for a while), the event moves on to its first
    // occurrence after that second instead, so that a stall brings one
    // firing, not a burst of them.
    RecordChange completion(qint64 occurrenceUtc, qint64 firedUtc) const;
    // A recurring event due before `nowUtc` moves to its first occurrence
    // after it; anything else is kept.
    RecordChange catchUp(qint64 nowUtc, qint64 occurrenceUtc) const;
    // After the clock was set back: a recurring event of fixed-length steps
    // lying more than one step ahead comes back to one step after now.
    RecordChange pullBack(qint64 nowUtc, qint64 occurrenceUtc) const;

private:
    // The end of the series: the event will not occur again.
    RecordChange ended() const;
    RecordChange placeAt(const ZonedRecurrence::Placed& next) const;

    Occurrence m_occurrence;
    RecurrenceStep m_step;
    QDate m_finishDate;
    bool m_recurs = false;
    bool m_useFinishDate = false;
    bool m_deleteWhenDone = false;
};
