#pragma once

#include "net/NetOutcome.h"

#include <QDateTime>

#include <functional>

class NetWork;
class SystemTimeSetter;
class TimeSource;
struct Settings;

// The work of a time-synchronisation event: read the time from the RFC 868
// server SyncServer:SyncPort and set the computer's clock to the server's
// time of day, on the day nearest to the computer's own clock.
class TimeSync {
public:
    // Starts on work; when the server answered, the clock is asked to change
    // (the system may still refuse, silently), then done follows. The local
    // clock is read from `time` after the server's answer. time and setter
    // must outlive the work.
    static void start(NetWork& work, const Settings& settings, const TimeSource& time, SystemTimeSetter& setter,
        std::function<void(const NetOutcome&)> done);

    // The instant to set, given the server's time and the local clock read
    // after it: the one nearest to the local clock whose UTC time of day is
    // the server's. A clock a few seconds off is corrected by seconds, never
    // by a day, also across midnight; the server's date is not trusted on
    // its own. When two instants are equally near (12 hours off), the one
    // on the local date wins. Seconds only: the milliseconds are 0.
    static QDateTime instant(const QDateTime& server, const QDateTime& localNow);
};
