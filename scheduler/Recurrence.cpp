#include "scheduler/Recurrence.h"

#include "platform/FloorDivision.h"

#include <algorithm>

namespace {

// Milliseconds on one continuous scale (Julian days), so that steps of a
// fixed length become plain additions.
qint64 absoluteMs(QDate date, QTime time)
{
    return date.toJulianDay() * kMsPerDay + time.msecsSinceStartOfDay();
}

Occurrence fromAbsoluteMs(qint64 ms)
{
    const QDate date = QDate::fromJulianDay(floorDiv(ms, kMsPerDay));
    if (!date.isValid() || date > Recurrence::lastDate())
        return { QDate(), QTime(0, 0) };
    return { date, QTime::fromMSecsSinceStartOfDay(int(ms - floorDiv(ms, kMsPerDay) * kMsPerDay)) };
}

qint64 monthIndex(QDate date)
{
    return qint64(date.year()) * 12 + (date.month() - 1);
}

} // namespace

QDate Recurrence::AddMonths(QDate date, qint64 months)
{
    if (!date.isValid())
        return QDate();
    // Years up to 9999 and a 32-bit month count keep this far inside qint64.
    const qint64 target = monthIndex(date) + months;
    const qint64 year = floorDiv(target, 12);
    const int month = int(target - year * 12) + 1;
    if (year > lastDate().year() || year < 1)
        return QDate();
    const QDate first(int(year), month, 1);
    return QDate(int(year), month, std::min(date.day(), first.daysInMonth()));
}

Recurrence::ClockSum Recurrence::addClock(QTime time, qint64 hours, qint64 minutes)
{
    const qint64 ms = time.msecsSinceStartOfDay() + hours * kMsPerHour + minutes * kMsPerMinute;
    const qint64 carry = floorDiv(ms, kMsPerDay);
    return { QTime::fromMSecsSinceStartOfDay(int(ms - carry * kMsPerDay)), carry };
}

Occurrence Recurrence::AdvanceOccurrence(const Occurrence& from, const RecurrenceStep& step)
{
    const QDate monthly = AddMonths(from.date, step.months);
    if (!monthly.isValid())
        return { QDate(), QTime(0, 0) };
    const ClockSum clock = addClock(from.time, step.hours, step.minutes);
    const QDate date = monthly.addDays(qint64(step.days) + clock.dayCarry);
    if (!date.isValid() || date > lastDate())
        return { QDate(), QTime(0, 0) };
    return { date, clock.time };
}

bool Recurrence::IsOverdue(const Occurrence& occurrence, const QDateTime& now)
{
    const QDate today = now.date();
    return occurrence.date < today || (occurrence.date == today && occurrence.time < now.time());
}

bool Recurrence::IsFuture(const Occurrence& occurrence, const QDateTime& now)
{
    const QDate today = now.date();
    return occurrence.date > today || (occurrence.date == today && occurrence.time > now.time());
}

Occurrence Recurrence::nextFutureOccurrence(const Occurrence& from, const RecurrenceStep& step, const QDateTime& now)
{
    if (step.isZero() || !from.isValid())
        return { QDate(), QTime(0, 0) };
    if (step.months == 0)
        return nextByFixedLength(from, step, now);
    const bool wholeMonths = step.days == 0 && step.hours == 0 && step.minutes == 0;
    // Every step moves on by at least 28 days and the dates end with the
    // year 9999, so this loop is bounded; in practice only a long-month day
    // under a step that mixes months with other parts walks step by step.
    Occurrence at = from;
    for (;;) {
        if (wholeMonths && at.date.day() <= 28)
            return nextByWholeMonths(at, step.months, now);
        at = AdvanceOccurrence(at, step);
        if (!at.isValid() || IsFuture(at, now))
            return at;
    }
}

// Without months every step has the same length, so the occurrences form an
// arithmetic progression and the first one after now is one division away.
Occurrence Recurrence::nextByFixedLength(const Occurrence& from, const RecurrenceStep& step, const QDateTime& now)
{
    const qint64 length = qint64(step.days) * kMsPerDay + qint64(step.hours) * kMsPerHour
        + qint64(step.minutes) * kMsPerMinute;
    const qint64 start = absoluteMs(from.date, from.time);
    const qint64 nowMs = absoluteMs(now.date(), now.time());
    const qint64 steps = nowMs < start ? 1 : (nowMs - start) / length + 1;
    return fromAbsoluteMs(start + steps * length);
}

// A day of the month up to the 28th exists in every month, so whole-month
// steps never cut it and the n-th occurrence is simply n steps of months on.
Occurrence Recurrence::nextByWholeMonths(const Occurrence& from, int months, const QDateTime& now)
{
    const qint64 start = monthIndex(from.date);
    const qint64 current = monthIndex(now.date());
    qint64 steps = std::max<qint64>(1, (current - start + months - 1) / months);
    if (start + steps * months == current) {
        const Occurrence candidate { QDate(now.date().year(), now.date().month(), from.date.day()), from.time };
        if (!IsFuture(candidate, now))
            ++steps;
    }
    return { AddMonths(from.date, steps * months), from.time };
}
