#pragma once

#include "platform/TimeOfDayAlarm.h"
#include "platform/TimeSource.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <functional>

class QSocketNotifier;

// A time-of-day alarm clock: owns a TimeOfDayAlarm and tests it against the
// time that the TimeSource reports, emitting alarm() when it goes off.
//
// Instead of polling blindly it sleeps on a precise single-shot timer until
// the next moment at which the alarm's answer can change, never longer than
// a minute, and computes each sleep from a fresh reading of the clock as a
// relative delay (no absolute wall-clock deadline, so a shifted clock such
// as libfaketime's is followed too). At each wake-up it compares how far the
// wall clock moved with how far the monotonic clock moved: a difference of
// more than a few seconds means the clock was set, or the computer slept, or
// the UTC offset changed, and it emits timeJumped(). On Linux a timerfd with
// TFD_TIMER_CANCEL_ON_SET makes it test at once when the system clock is set.
//
// Every signal is emitted from the event loop, never from inside a setter,
// so a caller that arms the alarm cannot be re-entered by it.
class TimeOfDayClock : public QObject {
    Q_OBJECT

public:
    // Milliseconds from some fixed moment; must not follow clock changes.
    using MonotonicClock = std::function<qint64()>;

    // The longest sleep between two tests, and the smallest mismatch between
    // the wall clock and the monotonic clock that counts as a jump.
    static constexpr qint64 kMaxSleepMs = 60 * 1000;
    static constexpr qint64 kJumpThresholdMs = 3000;
    static constexpr qint64 kPollingIntervalMs = 500;

    explicit TimeOfDayClock(const TimeSource& time, QObject* parent = nullptr);
    TimeOfDayClock(const TimeSource& time, MonotonicClock monotonic, QObject* parent = nullptr);
    ~TimeOfDayClock() override;

    TimeOfDayClock(const TimeOfDayClock&) = delete;
    TimeOfDayClock& operator=(const TimeOfDayClock&) = delete;

    // False and a text in errorString() for a value out of range.
    bool setHour(int hour);
    bool setMinute(int minute);
    bool setSecond(int second);
    QTime alarmTime() const { return m_alarm.alarmTime(); }
    QString errorString() const { return m_alarm.errorString(); }

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_alarm.isEnabled(); }
    bool isArmed() const { return m_alarm.isArmed(); }

    // While on, tick() is emitted about twice a second, at the whole and
    // half seconds, for a visible clock that shows the seconds.
    void setPolling(bool polling);
    bool isPolling() const { return m_polling; }

    // Tests the alarm against the time source now, re-arms the timer and
    // emits what is due. Returns whether the alarm went off. The timer calls
    // this; tests call it directly after moving a fake clock.
    bool testNow();

    // How long the clock will sleep if it is re-armed now.
    qint64 nextWakeDelayMs() const;
    // The delay from `now` until the next time `next` comes round on the
    // local clock, across midnight and changes of the UTC offset.
    static qint64 delayUntil(const QDateTime& now, QTime next);

    // Whether the system tells this clock of clock changes (Linux timerfd).
    bool hasClockChangeNotifier() const { return m_clockNotifier != nullptr; }
    // The delay the timer is running with now, or -1 when it is stopped.
    int pendingWakeDelayMs() const;

signals:
    void alarm();
    void timeJumped();
    void tick(QTime now);

private:
    void testSoon();
    void scheduleNextWake();
    bool detectJump(const QDateTime& now);
    void watchClockChanges();
    bool armClockChangeTimer();
    void onClockChangeSignalled();

    const TimeSource& m_time;
    QElapsedTimer m_elapsed;
    MonotonicClock m_monotonic;
    TimeOfDayAlarm m_alarm;
    QTimer m_timer;
    bool m_polling = false;

    qint64 m_lastWallMs = 0;
    qint64 m_lastMonotonicMs = 0;

    int m_clockChangeFd = -1;
    QSocketNotifier* m_clockNotifier = nullptr;
};
