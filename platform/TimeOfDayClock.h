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
// Instead of polling it sleeps on a precise single-shot timer until the
// alarm's armed instant, the next change of the UTC offset, or the next tick
// of a visible clock, whichever comes first (never longer than
// kMaxSleepMs; not at all while it has neither an alarm nor ticks to give).
// Each sleep is a relative delay computed from a fresh reading
// of the clock (no absolute wall-clock deadline, so a shifted clock such as
// libfaketime's is followed too). On Linux the sleep is a monotonic timerfd
// set to the nanosecond, so the clock wakes on the instant itself; a
// millisecond timer would wake up to two milliseconds after it.
//
// At each wake-up it compares how far the clock moved in UTC with how far
// the monotonic clock moved: a difference of more than a few seconds means
// the clock was set or the computer slept; an offset that changed without a
// change in the zone's rules means the zone itself was changed. Either is a
// jump: the alarm's passed instant is dropped (not fired) and timeJumped() is
// emitted, so that the owner re-syncs. A smaller step, a stall or a busy
// thread is not a jump: the alarm fires late, once. On Linux a timerfd with
// TFD_TIMER_CANCEL_ON_SET makes it test at once when the system clock is set;
// noticeJump() does the same for a resume or a zone change reported by the
// system.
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
    static constexpr qint64 kMaxSleepMs = 15 * 60 * 1000;
    static constexpr qint64 kJumpThresholdMs = 3000;

    // How often tick() comes: for a clock face that shows the seconds, at
    // each whole second; for one without, at each whole minute.
    enum class Ticks { Never, EverySecond, EveryMinute };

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
    // Switches the alarm on at `time`: the setters' work with one arming
    // and one test. False and a text in errorString() for an invalid time.
    bool arm(QTime time);
    // The same, armed for the first instant after `fromUtc` rather than
    // after the moment of the call: a caller that chose the time from its
    // own reading of the clock keeps an instant that passed meanwhile, and
    // the next test fires it late instead of a day later.
    bool arm(QTime time, qint64 fromUtc);
    bool isEnabled() const { return m_alarm.isEnabled(); }

    void setTicks(Ticks ticks);
    Ticks ticks() const { return m_ticks; }
    // The instant (UTC milliseconds) the alarm goes off at next.
    qint64 armedAt() const { return m_alarm.armedAt(); }

    // Tests the alarm against the time source now, re-arms the timer and
    // emits what is due. Returns whether the alarm went off. The timer calls
    // this; tests call it directly after moving a fake clock.
    bool testNow();

    // The system reports that the computer resumed or the time zone
    // changed: the next test, made at once, counts as a jump.
    void noticeJump();

    // How far the clock moved against the monotonic clock at the last jump
    // (negative: set back; 0 for a noticed resume or zone change).
    qint64 lastJumpMs() const { return m_lastJumpMs; }

    // How long the clock will sleep if it is re-armed now.
    qint64 nextWakeDelayMs() const;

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
    void rearm(qint64 nowUtc);
    qint64 wakeDelayMs(qint64 nowUtc) const;
    bool detectJump(const QDateTime& now);
    void watchClockChanges();
    bool armClockChangeTimer();
    void onClockChangeSignalled();
    void watchWakeTimer();
    void onWakeTimer();

    const TimeSource& m_time;
    QElapsedTimer m_elapsed;
    MonotonicClock m_monotonic;
    TimeOfDayAlarm m_alarm;
    QTimer m_timer;
    Ticks m_ticks = Ticks::Never;

    qint64 m_lastUtcMs = 0;
    qint64 m_lastMonotonicMs = 0;
    int m_lastOffset = 0;
    bool m_jumpNoticed = false;
    qint64 m_lastJumpMs = 0;

    int m_clockChangeFd = -1;
    QSocketNotifier* m_clockNotifier = nullptr;
    // The precise sleep (Linux); -1 where m_timer sleeps instead.
    int m_wakeFd = -1;
    QSocketNotifier* m_wakeNotifier = nullptr;
    int m_wakeDelayMs = -1;
};
