#pragma once

#include "events/EvRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <vector>

// Events as an iCalendar file: one VEVENT each, due at its next occurrence
// in the given time zone (with that zone's rules as a VTIMEZONE), its name
// as SUMMARY, a VALARM for notifications, and a step of one unit as an
// RRULE ending at the end date. What iCalendar cannot say is kept in
// X-KALVEX- properties, so that the file read back gives the same events.
class IcsExport {
public:
    struct Result {
        QByteArray text;
        // One line per event that other programs will see only in part:
        // its name and what they miss.
        QStringList partial;
    };
    // zoneId: an IANA zone ("Europe/Berlin"); empty or unknown to the zone
    // database, times are written as floating local times. stamp: DTSTAMP.
    static Result write(const std::vector<const EvRecord*>& records, const QByteArray& zoneId, const QDateTime& stamp);
};
