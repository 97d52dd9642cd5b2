#pragma once

#include <QString>
#include <QTime>

// The alarm of a time-of-day clock, as a pure function of the observed time:
// no timer and no clock of its own. A driver calls check() with the time of
// day it reads (TimeOfDayClock does this), and nextChange() tells the driver
// how long it may sleep without missing a moment at which check() could
// answer differently.
//
// The alarm holds an hour, a minute and a second (no date, no milliseconds),
// an enabled flag and an armed flag. It goes off at the first check at which
// it is enabled, the time of day lies in the alarm's minute, the second is at
// or past the alarm's second, and it is armed; going off disarms it. While it
// is switched off or the time lies outside the alarm's minute, each check
// recomputes the armed flag, and so does each setter: see isArmedAt(). So an
// alarm whose time has already passed today first goes off tomorrow, and an
// enabled alarm goes off once a day.
class TimeOfDayAlarm {
public:
    // Each part is set on its own; a value out of range is rejected with
    // false and a text in errorString(), and the alarm keeps its old time.
    bool setHour(int hour, QTime now);
    bool setMinute(int minute, QTime now);
    bool setSecond(int second, QTime now);

    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }
    QTime alarmTime() const { return QTime(m_hour, m_minute, m_second); }

    // Switching off keeps the alarm time.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool isArmed() const { return m_armed; }

    // Tests the alarm at this time of day: true when it goes off now.
    bool check(QTime now);

    // The next time of day after `now` at which check() could answer
    // differently than it does at `now`: the alarm's second, the end of the
    // alarm's minute (when the armed flag is recomputed again), or midnight
    // (when a time of day that had passed becomes a future one).
    QTime nextChange(QTime now) const;

    QString errorString() const { return m_error; }

private:
    bool inAlarmMinute(QTime now) const;
    bool isArmedAt(QTime now) const;
    bool reject(const QString& part, int value, int highest);

    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    bool m_enabled = false;
    bool m_armed = true; // 00:00:00 is always ready
    QString m_error;
};
