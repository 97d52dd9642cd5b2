#pragma once

#include "events/EvRecord.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

// Events from an iCalendar file: each VEVENT and VTODO with a start
// (DTSTART) becomes one event due then, in local time; a date without a
// time is taken at 09:00. SUMMARY is the name, UID is kept in the event.
// An RRULE that is a plain step (FREQ MONTHLY, DAILY, HOURLY or MINUTELY,
// and WEEKLY and YEARLY as 7 days and 12 months, with INTERVAL and UNTIL)
// recurs the same way; any other rule gives its first occurrence only.
// X-KALVEX- properties, written by our export, restore every field.
class IcsImport {
public:
    struct Result {
        bool ok = false;
        QString error; // when not ok: the file as a whole cannot be read
        std::vector<EvRecord> records;
        // What was left out or taken only in part, one line each.
        QStringList warnings;
    };
    // Files larger than this are refused unread.
    static constexpr qsizetype kMaxBytes = qsizetype(64) << 20;

    static Result read(const QByteArray& bytes);
};
