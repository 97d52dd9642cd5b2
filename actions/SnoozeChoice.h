#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// How long a line is snoozed for: a number of minutes of elapsed time, or
// until the same time of day tomorrow.
struct SnoozeChoice {
    int minutes = 10;
    bool tomorrow = false;

    static SnoozeChoice forMinutes(int minutes) { return { minutes, false }; }
    static SnoozeChoice untilTomorrow() { return { 0, true }; }

    // The date and time of day of the reminder, read on the local clock,
    // for a snooze made at `now` (local). Minutes are real minutes: across
    // a change of the UTC offset the reminder comes after that many minutes,
    // whatever the clock shows. Tomorrow keeps the wall time; when that time
    // is skipped tomorrow the reminder is stored at it all the same and the
    // schedule fires it when the clock first reaches it, as for any event.
    // Seconds are kept, milliseconds dropped.
    struct Due {
        QDate date;
        QTime time;
    };
    Due dueAfter(const QDateTime& now) const;
};
