#include "actions/TimeSync.h"

#include "actions/NetServerSettings.h"
#include "net/TimeClient.h"
#include "platform/SystemTimeSetter.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

#include <QTimeZone>

bool TimeSync::run(const Settings& settings, const TimeSource& time, SystemTimeSetter& setter)
{
    const std::optional<QDateTime> server = TimeClient(NetServerSettings::time(settings)).serverTime();
    const QDateTime target = server ? instant(*server, time.now()) : QDateTime();
    if (!target.isValid()) {
        qWarning("Kalvex!: the time server gave no time");
        return false;
    }
    setter.setTime(target);
    return true;
}

QDateTime TimeSync::instant(const QDateTime& server, const QDateTime& localNow)
{
    const QDate localDate = localNow.date();
    const QTime serverTime = server.toUTC().time();
    // The UTC clock becomes the server's time of day on the local date...
    const QDateTime utcSet(localDate, QTime(serverTime.hour(), serverTime.minute(), serverTime.second()), Qt::UTC);
    // ...and the local clock then keeps that time of day and the local date.
    QDateTime local = localNow;
    local.setMSecsSinceEpoch(utcSet.toMSecsSinceEpoch());
    QDateTime result = localNow;
    result.setDate(localDate);
    result.setTime(local.time());
    return result;
}
