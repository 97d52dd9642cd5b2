#pragma once

#include <QDateTime>

class SystemTimeSetter;
class TimeSource;
struct Settings;

// The work of a time-synchronisation event: read the time from the RFC 868
// server SyncServer:SyncPort and set the computer's clock to the server's
// time of day on the computer's own date.
class TimeSync {
public:
    // True when the server answered and the clock was asked to change (the
    // system may still refuse, silently). The local date is read from `time`
    // after the server's answer.
    static bool run(const Settings& settings, const TimeSource& time, SystemTimeSetter& setter);

    // The instant to set, given the server's time and the local clock read
    // after it (its offset from UTC is the local zone's). The server's UTC
    // time of day is put on the local date; the local time of day of that
    // instant is then put on the same local date again. So the clock gets
    // the server's time of day and keeps its local date even where local
    // time and UTC fall on different days. Seconds only: the milliseconds
    // are 0.
    static QDateTime instant(const QDateTime& server, const QDateTime& localNow);
};
