#pragma once

#include "scheduler/Occurrence.h"
#include "scheduler/RecurrenceStep.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

// Date and time arithmetic of recurring events. Pure functions: "now" is
// always an argument. Times are exact milliseconds, so a step never drifts
// by rounding.
class Recurrence {
public:
    // The latest date an event record can hold.
    static QDate lastDate() { return QDate(9999, 12, 31); }

    // The date `months` calendar months after `date`, its day cut to the
    // length of the new month (31 January plus one month is 28 or 29
    // February). Invalid for an invalid date or a result after lastDate().
    static QDate AddMonths(QDate date, qint64 months);

    // A time of day plus hours and minutes: the new time of day and the
    // number of midnights crossed on the way.
    struct ClockSum {
        QTime time;
        qint64 dayCarry = 0;
    };
    static ClockSum addClock(QTime time, qint64 hours, qint64 minutes);

    // The occurrence one step after `from`: months first, then the days and
    // the midnights that the hours and minutes cross. Invalid when it would
    // fall after lastDate().
    static Occurrence AdvanceOccurrence(const Occurrence& from, const RecurrenceStep& step);

    // Strictly before / strictly after `now`; an occurrence at exactly now
    // is neither.
    static bool IsOverdue(const Occurrence& occurrence, const QDateTime& now);
    static bool IsFuture(const Occurrence& occurrence, const QDateTime& now);

    // The first occurrence after `now` among those that follow `from` step
    // by step; `from` itself never counts. Gives what advancing one step at
    // a time would give, without walking every step: steps of whole days,
    // hours and minutes, and whole-month steps on days up to the 28th, are
    // computed directly. Invalid for a zero step or when the answer would
    // fall after lastDate().
    static Occurrence nextFutureOccurrence(const Occurrence& from, const RecurrenceStep& step, const QDateTime& now);

private:
    static Occurrence nextByFixedLength(const Occurrence& from, const RecurrenceStep& step, const QDateTime& now);
    static Occurrence nextByWholeMonths(const Occurrence& from, int months, const QDateTime& now);
};
