#pragma once

#include <QString>
#include <QTime>
#include <QTimeZone>
#include <QtGlobal>

// The alarm of a time-of-day clock, as a pure function of the observed
// instants: no timer and no clock of its own. A driver (TimeOfDayClock)
// calls check() with each instant it reads, in milliseconds since the epoch
// (UTC).
//
// The alarm holds an hour, a minute and a second (no date, no milliseconds)
// and an enabled flag. From these it keeps one armed instant: the next
// moment after the alarm was set (or last went off) at which the local clock
// reads the alarm time, found from the time-zone rules, so that a change of
// the UTC offset cannot shift or hide it. A time of day that the local clock
// skips at a change goes off at the change itself. In an hour that the clock
// shows twice, the alarm goes off at both readings.
//
// It is edge-triggered: the first check at or after the armed instant goes
// off, however late that check comes, and arms the next day's instant. So an
// alarm whose time has already passed today first goes off tomorrow, and an
// enabled alarm goes off once a day. Only rebase() drops a passed instant:
// the driver calls it when the clock jumped, and what fell due in between is
// then missed, not made up.
class TimeOfDayAlarm {
public:
    // Each part is set on its own; a value out of range is rejected with
    // false and a text in errorString(), and the alarm keeps its old time.
    // Setting a part arms the next instant after `nowUtc`.
    bool setHour(int hour, qint64 nowUtc);
    bool setMinute(int minute, qint64 nowUtc);
    bool setSecond(int second, qint64 nowUtc);
    // Sets all three parts and switches on, arming once; nothing changes
    // when a part is out of range.
    bool arm(QTime time, qint64 nowUtc);

    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }
    QTime alarmTime() const { return QTime(m_hour, m_minute, m_second); }

    // Switching off keeps the alarm time; switching on arms the next
    // instant after `nowUtc`.
    void setEnabled(bool enabled, qint64 nowUtc);
    bool isEnabled() const { return m_enabled; }
    // The instant the alarm goes off at next (meaningful while enabled).
    qint64 armedAt() const { return m_armedAt; }

    // Tests the alarm at this instant: true when it goes off now.
    bool check(qint64 nowUtc);
    // Arms afresh from `nowUtc`, dropping an instant that has passed.
    void rebase(qint64 nowUtc) { m_armedAt = nextAfter(nowUtc); }

    // The first instant after `afterUtc` at which the local clock reaches
    // `time`.
    static qint64 nextInstantOf(QTime time, qint64 afterUtc);
    // The same in `zone`, for a caller that already read the system's zone.
    static qint64 nextInstantOf(QTime time, qint64 afterUtc, const QTimeZone& zone);

    QString errorString() const { return m_error; }

private:
    qint64 nextAfter(qint64 nowUtc) const { return nextInstantOf(alarmTime(), nowUtc); }
    bool reject(const QString& part, int value, int highest);
    bool acceptTime(int hour, int minute, int second);

    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    bool m_enabled = false;
    qint64 m_armedAt = 0;
    QString m_error;
};
