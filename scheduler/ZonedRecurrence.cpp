#include "scheduler/ZonedRecurrence.h"

#include "platform/LocalTimeLine.h"
#include "scheduler/Recurrence.h"

#include <QDateTime>

#include <algorithm>

namespace {

ZonedRecurrence::Placed invalid()
{
    return { { QDate(), QTime(0, 0) }, 0 };
}

// The highest local reading shown up to `utc`, as a date and time: an
// occurrence is after `utc` exactly when its reading is after this one.
QDateTime localCeiling(qint64 utc)
{
    const qint64 local = LocalTimeLine::highestLocalUpTo(utc);
    return QDateTime::fromMSecsSinceEpoch(local, Qt::UTC); // read as a plain date and time
}

bool noChangeBetween(qint64 from, qint64 to)
{
    const qint64 change = LocalTimeLine::nextTransitionAfter(from);
    return change < 0 || change > to;
}

} // namespace

qint64 ZonedRecurrence::instantOf(const Occurrence& occurrence)
{
    return instantOf(occurrence, LocalTimeLine::systemZone());
}

qint64 ZonedRecurrence::instantOf(const Occurrence& occurrence, const QTimeZone& zone)
{
    return LocalTimeLine::firstInstantReaching(LocalTimeLine::localMs(occurrence.date, occurrence.time), zone);
}

ZonedRecurrence::Placed ZonedRecurrence::placeAt(qint64 utc)
{
    const QDateTime local = LocalTimeLine::localDateTime(utc);
    if (local.date() > Recurrence::lastDate())
        return invalid();
    return { { local.date(), local.time() }, utc };
}

qint64 ZonedRecurrence::clockPartMs(const RecurrenceStep& step)
{
    return qint64(step.hours) * kMsPerHour + qint64(step.minutes) * kMsPerMinute;
}

ZonedRecurrence::Placed ZonedRecurrence::advance(const Placed& from, const RecurrenceStep& step)
{
    if (!from.isValid())
        return invalid();
    Placed calendar = from;
    if (step.months != 0 || step.days != 0) {
        const QDate monthly = Recurrence::AddMonths(from.at.date, step.months);
        const QDate date = monthly.isValid() ? monthly.addDays(step.days) : QDate();
        if (!date.isValid() || date > Recurrence::lastDate())
            return invalid();
        calendar = place({ date, from.at.time });
    }
    if (!hasClockPart(step))
        return calendar;
    return placeAt(calendar.utc + clockPartMs(step));
}

ZonedRecurrence::Placed ZonedRecurrence::nextAfter(const Placed& from, const RecurrenceStep& step, qint64 nowUtc)
{
    if (step.isZero() || !from.isValid())
        return invalid();
    const bool calendarPart = step.months != 0 || step.days != 0;
    if (!calendarPart) {
        // Steps of elapsed time: one division.
        const qint64 length = clockPartMs(step);
        const qint64 steps = nowUtc < from.utc ? 1 : (nowUtc - from.utc) / length + 1;
        return placeAt(from.utc + steps * length);
    }
    if (!hasClockPart(step) || noChangeBetween(from.utc, nowUtc + kMsPerDay * 32)) {
        // The local calendar alone, or a stretch with one offset where local
        // and elapsed arithmetic agree: the local jump ahead is exact.
        const Occurrence next = Recurrence::nextFutureOccurrence(from.at, step, localCeiling(nowUtc));
        return next.isValid() ? place(next) : invalid();
    }
    // Mixed steps across a change: each step is at least a day, so walking
    // is bounded by the days to catch up.
    Placed at = from;
    do
        at = advance(at, step);
    while (at.isValid() && at.utc <= nowUtc);
    return at;
}

ZonedRecurrence::Placed ZonedRecurrence::backTo(const Placed& from, const RecurrenceStep& step, qint64 nowUtc)
{
    if (step.isZero() || step.months != 0 || !from.isValid() || from.utc <= nowUtc)
        return from;
    if (step.days == 0) {
        const qint64 length = clockPartMs(step);
        return placeAt(from.utc - (from.utc - nowUtc - 1) / length * length);
    }
    if (hasClockPart(step))
        return backToMixed(from, step, nowUtc);
    // Whole days go back on the calendar, keeping the time of day.
    const QDate today = LocalTimeLine::localDateTime(nowUtc).date();
    const qint64 back = std::max<qint64>(0, today.daysTo(from.at.date) / step.days);
    Placed at = place({ from.at.date.addDays(-back * step.days), from.at.time });
    if (at.utc <= nowUtc)
        at = place({ at.at.date.addDays(step.days), from.at.time });
    return at.utc < from.utc ? at : from;
}

// The occurrence one step before `at`: the inverse of advance(), the clock
// part taken off as elapsed time, then the days on the calendar.
ZonedRecurrence::Placed ZonedRecurrence::previous(const Placed& at, const RecurrenceStep& step)
{
    const Placed elapsed = placeAt(at.utc - clockPartMs(step));
    if (!elapsed.isValid())
        return invalid();
    return place({ elapsed.at.date.addDays(-qint64(step.days)), elapsed.at.time });
}

// Days and hours or minutes: step by step back to the earliest occurrence
// after `nowUtc`. Over a stretch with one offset, where a step has one
// length, most of the way is one jump (as in nextAfter), so that a long
// set-back costs no more than a short one; across a change each step is at
// least a day, so the walk is bounded by the days set back.
ZonedRecurrence::Placed ZonedRecurrence::backToMixed(const Placed& from, const RecurrenceStep& step, qint64 nowUtc)
{
    const qint64 length = qint64(step.days) * kMsPerDay + clockPartMs(step);
    // Two steps of margin keep the jump short of `nowUtc`.
    const qint64 jump = std::max<qint64>(0, (from.utc - nowUtc) / length - 2);
    Placed at = from;
    if (jump > 0 && noChangeBetween(nowUtc - kMsPerDay, from.utc))
        at = placeAt(from.utc - jump * length);
    for (Placed before = previous(at, step); before.isValid() && before.utc > nowUtc; before = previous(at, step))
        at = before;
    while (at.isValid() && at.utc <= nowUtc)
        at = advance(at, step);
    return at.isValid() && at.utc < from.utc ? at : from;
}
