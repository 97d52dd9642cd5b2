#include "actions/SnoozeChoice.h"

#include "platform/LocalTimeLine.h"

SnoozeChoice::Due SnoozeChoice::dueAfter(const QDateTime& now) const
{
    const QTime time = now.time();
    const QTime wholeSeconds(time.hour(), time.minute(), time.second());
    if (tomorrow)
        return { now.date().addDays(1), wholeSeconds };
    // From the instant itself: in an hour shown twice the reading alone
    // would be ambiguous.
    const qint64 start = now.toMSecsSinceEpoch() - time.msec();
    const QDateTime due = LocalTimeLine::localDateTime(start + qint64(minutes) * 60 * 1000);
    return { due.date(), due.time() };
}
