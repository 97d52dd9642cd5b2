#include "actions/TimeSync.h"

#include "actions/NetServerSettings.h"
#include "actions/NetWork.h"
#include "net/TimeConversation.h"
#include "platform/SystemTimeSetter.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

#include <QTimeZone>

void TimeSync::start(NetWork& work, const Settings& settings, const TimeSource& time, SystemTimeSetter& setter,
    std::function<void(const NetOutcome&)> done)
{
    auto conversation = std::make_unique<TimeConversation>();
    const TimeConversation* answer = conversation.get(); // the work keeps it until done
    work.start(NetServerSettings::time(settings), std::move(conversation),
        [answer, &time, &setter, done = std::move(done)](const NetOutcome& outcome) {
            if (outcome.ok)
                setter.setTime(instant(TimeConversation::toDateTime(answer->seconds()), time.now()));
            done(outcome);
        });
}

QDateTime TimeSync::instant(const QDateTime& server, const QDateTime& localNow)
{
    constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
    constexpr qint64 kHalfDayMs = kDayMs / 2;
    const QDate localDate = localNow.date();
    const QTime serverTime = server.toUTC().time();
    // The server's UTC time of day on the local date, as a first guess...
    const QDateTime utcSet(localDate, QTime(serverTime.hour(), serverTime.minute(), serverTime.second()), Qt::UTC);
    QDateTime local = localNow;
    local.setMSecsSinceEpoch(utcSet.toMSecsSinceEpoch());
    QDateTime result = localNow;
    result.setDate(localDate);
    result.setTime(local.time());
    // ...then the day nearest to the local clock: one step of 24 hours keeps
    // the UTC time of day.
    const qint64 off = result.toMSecsSinceEpoch() - localNow.toMSecsSinceEpoch();
    if (off > kHalfDayMs)
        result = result.addMSecs(-kDayMs);
    else if (off < -kHalfDayMs)
        result = result.addMSecs(kDayMs);
    return result;
}
