#include "platform/TimeOfDayAlarm.h"

#include <array>

namespace {

constexpr int kMsPerDay = 24 * 60 * 60 * 1000;

// How far ahead `then` lies after `now` on the 24-hour dial; a full day
// when they are equal, so that the answer always lies strictly ahead.
int msAhead(QTime now, QTime then)
{
    const int gap = then.msecsSinceStartOfDay() - now.msecsSinceStartOfDay();
    return gap > 0 ? gap : gap + kMsPerDay;
}

} // namespace

bool TimeOfDayAlarm::setHour(int hour, QTime now)
{
    if (hour < 0 || hour > 23)
        return reject(QStringLiteral("hour"), hour, 23);
    m_hour = hour;
    m_armed = isArmedAt(now);
    return true;
}

bool TimeOfDayAlarm::setMinute(int minute, QTime now)
{
    if (minute < 0 || minute > 59)
        return reject(QStringLiteral("minute"), minute, 59);
    m_minute = minute;
    m_armed = isArmedAt(now);
    return true;
}

bool TimeOfDayAlarm::setSecond(int second, QTime now)
{
    if (second < 0 || second > 59)
        return reject(QStringLiteral("second"), second, 59);
    m_second = second;
    m_armed = isArmedAt(now);
    return true;
}

bool TimeOfDayAlarm::check(QTime now)
{
    if (!now.isValid())
        return false;
    if (!m_enabled || !inAlarmMinute(now)) {
        m_armed = isArmedAt(now);
        return false;
    }
    if (m_armed && now.second() >= m_second) {
        m_armed = false;
        return true;
    }
    return false;
}

QTime TimeOfDayAlarm::nextChange(QTime now) const
{
    if (!now.isValid())
        return QTime(0, 0);
    const QTime minuteStart(m_hour, m_minute);
    const std::array<QTime, 3> candidates = {alarmTime(), minuteStart.addSecs(60), QTime(0, 0)};
    QTime nearest = candidates[0];
    for (const QTime& candidate : candidates) {
        if (msAhead(now, candidate) < msAhead(now, nearest))
            nearest = candidate;
    }
    return nearest;
}

bool TimeOfDayAlarm::inAlarmMinute(QTime now) const
{
    return now.hour() == m_hour && now.minute() == m_minute;
}

// Armed exactly when the alarm time still lies ahead today, or the alarm is
// 00:00:00. An alarm in the day's first minute with a second past zero is
// also armed whenever the time lies outside that minute: the minute before
// it is 23:59, later than the alarm, so "still ahead today" would never hold
// at any check outside the minute and such an alarm would go off at most
// once, never on the following days.
bool TimeOfDayAlarm::isArmedAt(QTime now) const
{
    const QTime alarm = alarmTime();
    if (alarm == QTime(0, 0) || now < alarm)
        return true;
    return m_hour == 0 && m_minute == 0 && !inAlarmMinute(now);
}

bool TimeOfDayAlarm::reject(const QString& part, int value, int highest)
{
    m_error = QStringLiteral("Invalid alarm %1 %2: must be 0 to %3").arg(part).arg(value).arg(highest);
    return false;
}
