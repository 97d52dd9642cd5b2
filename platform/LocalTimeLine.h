#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <QtGlobal>

#include <vector>

// The local clock of the system's time zone as a function of the instant.
// Instants are milliseconds since the epoch in UTC; "local milliseconds"
// count the local wall clock from 1970-01-01 00:00 local. A zone the system
// does not know counts as UTC, as the C library does.
//
// At a change of the UTC offset the local clock is not a simple count: going
// forward it skips readings (a gap), going back it shows readings twice. The
// helpers here give each local reading the instants it stands for.
class LocalTimeLine {
public:
    static qint64 localMs(QDate date, QTime time);
    static QDateTime localDateTime(qint64 utcMs) { return QDateTime::fromMSecsSinceEpoch(utcMs); }
    static int offsetSecondsAt(qint64 utcMs);

    // Every instant at which the local clock reads `local`: none in a gap,
    // two in a repeated hour, earliest first.
    static std::vector<qint64> instantsOf(qint64 local);
    // The first instant at which the local clock reads `local` or later: the
    // earliest of its instants, or in a gap the instant of the change. Never
    // decreases as `local` grows.
    static qint64 firstInstantReaching(qint64 local);
    // The highest reading the local clock has shown up to `utcMs`: after the
    // clock went back, the readings it showed before the change.
    static qint64 highestLocalUpTo(qint64 utcMs);
    // The next change of the UTC offset after `utcMs`, or -1 when none is
    // known.
    static qint64 nextTransitionAfter(qint64 utcMs);

    // The system's zone, read afresh: it follows TZ and /etc/localtime. A
    // caller that asks many questions at one moment reads it once and passes
    // it to the forms below, which answer for that zone.
    static QTimeZone systemZone() { return QTimeZone::systemTimeZone(); }
    static int offsetSecondsAt(qint64 utcMs, const QTimeZone& zone);
    static std::vector<qint64> instantsOf(qint64 local, const QTimeZone& zone);
    static qint64 firstInstantReaching(qint64 local, const QTimeZone& zone);
};
