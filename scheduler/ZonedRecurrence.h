#pragma once

#include "scheduler/Occurrence.h"
#include "scheduler/RecurrenceStep.h"

#include <QTimeZone>
#include <QtGlobal>

// Recurrence in the system's time zone, where a day is not always 24 hours.
// A step's months and days are added on the local calendar (a daily 08:00
// stays at 08:00 through a change of the UTC offset), then its hours and
// minutes as elapsed time (a 10-minute event comes every 10 real minutes,
// through a skipped hour and a repeated one alike). On days without a change
// this is exactly Recurrence::AdvanceOccurrence.
//
// An occurrence is placed at an instant (UTC milliseconds): a local reading
// shown twice can stand for either, so the instant travels with it.
class ZonedRecurrence {
public:
    struct Placed {
        Occurrence at;
        qint64 utc = 0;
        bool isValid() const { return at.isValid(); }
    };

    // The instant an event dated `occurrence` falls due at, when nothing
    // more is known: the first instant at which the local clock reaches it.
    static qint64 instantOf(const Occurrence& occurrence);
    static qint64 instantOf(const Occurrence& occurrence, const QTimeZone& zone);
    static Placed place(const Occurrence& occurrence) { return { occurrence, instantOf(occurrence) }; }
    static Placed placeAt(qint64 utc);

    // The occurrence one step after `from`.
    static Placed advance(const Placed& from, const RecurrenceStep& step);
    // The first occurrence after `nowUtc` among those that follow `from`
    // step by step; what advance() would reach, without walking every step
    // where the arithmetic allows. Invalid for a zero step or past the last
    // date a record can hold.
    static Placed nextAfter(const Placed& from, const RecurrenceStep& step, qint64 nowUtc);
    // The earliest occurrence of the series before `from` that still lies
    // after `nowUtc` (from itself when the one before it does not): after
    // the clock was set back, a series of days, hours and minutes resumes
    // within one step instead of going silent. Series with months are left
    // where they are.
    static Placed backTo(const Placed& from, const RecurrenceStep& step, qint64 nowUtc);

private:
    static bool hasClockPart(const RecurrenceStep& step) { return step.hours != 0 || step.minutes != 0; }
    static qint64 clockPartMs(const RecurrenceStep& step);
    static Placed previous(const Placed& at, const RecurrenceStep& step);
    static Placed backToMixed(const Placed& from, const RecurrenceStep& step, qint64 nowUtc);
};
