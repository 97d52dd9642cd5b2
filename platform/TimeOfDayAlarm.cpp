#include "platform/TimeOfDayAlarm.h"

#include "platform/LocalTimeLine.h"

#include <QDate>

#include <limits>

bool TimeOfDayAlarm::setHour(int hour, qint64 nowUtc)
{
    if (hour < 0 || hour > 23)
        return reject(QStringLiteral("hour"), hour, 23);
    m_hour = hour;
    rebase(nowUtc);
    return true;
}

bool TimeOfDayAlarm::setMinute(int minute, qint64 nowUtc)
{
    if (minute < 0 || minute > 59)
        return reject(QStringLiteral("minute"), minute, 59);
    m_minute = minute;
    rebase(nowUtc);
    return true;
}

bool TimeOfDayAlarm::setSecond(int second, qint64 nowUtc)
{
    if (second < 0 || second > 59)
        return reject(QStringLiteral("second"), second, 59);
    m_second = second;
    rebase(nowUtc);
    return true;
}

bool TimeOfDayAlarm::arm(QTime time, qint64 nowUtc)
{
    if (!acceptTime(time.hour(), time.minute(), time.second()))
        return false;
    m_enabled = true;
    rebase(nowUtc);
    return true;
}

// Takes the parts only when all are in range; an invalid QTime has -1 in
// each, rejected as its hour.
bool TimeOfDayAlarm::acceptTime(int hour, int minute, int second)
{
    if (hour < 0 || hour > 23)
        return reject(QStringLiteral("hour"), hour, 23);
    if (minute < 0 || minute > 59)
        return reject(QStringLiteral("minute"), minute, 59);
    if (second < 0 || second > 59)
        return reject(QStringLiteral("second"), second, 59);
    m_hour = hour;
    m_minute = minute;
    m_second = second;
    return true;
}

void TimeOfDayAlarm::setEnabled(bool enabled, qint64 nowUtc)
{
    if (enabled && !m_enabled)
        rebase(nowUtc);
    m_enabled = enabled;
}

bool TimeOfDayAlarm::check(qint64 nowUtc)
{
    if (!m_enabled || nowUtc < m_armedAt)
        return false;
    rebase(nowUtc);
    return true;
}

// The candidates are the alarm time on the local dates around `afterUtc`;
// a date that the zone skipped altogether (Pacific/Apia, 2011-12-30) yields
// the change, so three dates ahead always hold an answer.
qint64 TimeOfDayAlarm::nextInstantOf(QTime time, qint64 afterUtc)
{
    return nextInstantOf(time, afterUtc, LocalTimeLine::systemZone());
}

qint64 TimeOfDayAlarm::nextInstantOf(QTime time, qint64 afterUtc, const QTimeZone& zone)
{
    const QDate today = LocalTimeLine::localDateTime(afterUtc).date();
    qint64 best = std::numeric_limits<qint64>::max();
    for (int day = -1; day <= 3; ++day) {
        const qint64 local = LocalTimeLine::localMs(today.addDays(day), time);
        std::vector<qint64> instants = LocalTimeLine::instantsOf(local, zone);
        if (instants.empty())
            instants.push_back(LocalTimeLine::firstInstantReaching(local, zone));
        for (const qint64 instant : instants) {
            if (instant > afterUtc && instant < best)
                best = instant;
        }
    }
    return best;
}

bool TimeOfDayAlarm::reject(const QString& part, int value, int highest)
{
    m_error = QStringLiteral("Invalid alarm %1 %2: must be 0 to %3").arg(part).arg(value).arg(highest);
    return false;
}
