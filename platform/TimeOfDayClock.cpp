#include "platform/TimeOfDayClock.h"

#include "platform/FloorDivision.h"
#include "platform/LocalTimeLine.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

TimeOfDayClock::TimeOfDayClock(const TimeSource& time, QObject* parent)
    : TimeOfDayClock(time, MonotonicClock(), parent)
{
}

TimeOfDayClock::TimeOfDayClock(const TimeSource& time, MonotonicClock monotonic, QObject* parent)
    : QObject(parent)
    , m_time(time)
    , m_monotonic(std::move(monotonic))
{
    m_elapsed.start();
    if (!m_monotonic)
        m_monotonic = [this] { return m_elapsed.elapsed(); };
    const QDateTime now = m_time.now();
    m_lastUtcMs = now.toMSecsSinceEpoch();
    m_lastOffset = now.offsetFromUtc();
    m_lastMonotonicMs = m_monotonic();

    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { testNow(); });
    watchWakeTimer();
    watchClockChanges();
    scheduleNextWake();
}

TimeOfDayClock::~TimeOfDayClock()
{
    delete m_clockNotifier;
    delete m_wakeNotifier;
#ifdef Q_OS_LINUX
    if (m_clockChangeFd >= 0)
        ::close(m_clockChangeFd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
#endif
}

bool TimeOfDayClock::setHour(int hour)
{
    const bool ok = m_alarm.setHour(hour, m_time.now().toMSecsSinceEpoch());
    testSoon();
    return ok;
}

bool TimeOfDayClock::setMinute(int minute)
{
    const bool ok = m_alarm.setMinute(minute, m_time.now().toMSecsSinceEpoch());
    testSoon();
    return ok;
}

bool TimeOfDayClock::setSecond(int second)
{
    const bool ok = m_alarm.setSecond(second, m_time.now().toMSecsSinceEpoch());
    testSoon();
    return ok;
}

void TimeOfDayClock::setEnabled(bool enabled)
{
    m_alarm.setEnabled(enabled, m_time.now().toMSecsSinceEpoch());
    testSoon();
}

bool TimeOfDayClock::arm(QTime time)
{
    return arm(time, m_time.now().toMSecsSinceEpoch());
}

bool TimeOfDayClock::arm(QTime time, qint64 fromUtc)
{
    const bool ok = m_alarm.arm(time, fromUtc);
    testSoon();
    return ok;
}

void TimeOfDayClock::setTicks(Ticks ticks)
{
    m_ticks = ticks;
    testSoon();
}

void TimeOfDayClock::noticeJump()
{
    m_jumpNoticed = true;
    testSoon();
}

bool TimeOfDayClock::testNow()
{
    const QDateTime now = m_time.now();
    const qint64 nowUtc = now.toMSecsSinceEpoch();
    const bool jumped = detectJump(now);
    bool fired = false;
    if (jumped)
        m_alarm.rebase(nowUtc); // what passed during a jump is missed
    else
        fired = m_alarm.check(nowUtc);
    // Re-armed before anything is emitted: a handler that spins a nested
    // event loop (a network wait, a modal dialog) keeps the clock running.
    rearm(nowUtc);
    if (m_ticks != Ticks::Never)
        emit tick(now.time());
    if (fired)
        emit alarm();
    if (jumped)
        emit timeJumped();
    return fired;
}

qint64 TimeOfDayClock::nextWakeDelayMs() const
{
    return wakeDelayMs(m_time.now().toMSecsSinceEpoch());
}

// The nearest of: the armed instant, the next tick of the clock face, and
// the next change of the UTC offset (where the face changes and an alarm in
// the skipped or repeated hour may be due).
qint64 TimeOfDayClock::wakeDelayMs(qint64 nowUtc) const
{
    qint64 delay = kMaxSleepMs;
    const bool enabled = m_alarm.isEnabled();
    if (enabled)
        delay = std::min(delay, m_alarm.armedAt() - nowUtc);
    if (m_ticks != Ticks::Never) {
        const qint64 period = m_ticks == Ticks::EverySecond ? 1000 : 60 * 1000;
        delay = std::min(delay, period - floorMod(nowUtc, period));
    }
    if (enabled || m_ticks != Ticks::Never) {
        const qint64 change = LocalTimeLine::nextTransitionAfter(nowUtc);
        if (change > nowUtc)
            delay = std::min(delay, change - nowUtc);
    }
    return std::clamp<qint64>(delay, 1, kMaxSleepMs);
}

int TimeOfDayClock::pendingWakeDelayMs() const
{
    return m_timer.isActive() ? m_timer.interval() : m_wakeDelayMs;
}

// A change of the alarm is tested on the next pass of the event loop, as a
// ticking clock would at its next tick.
void TimeOfDayClock::testSoon()
{
    m_timer.start(0);
}

void TimeOfDayClock::scheduleNextWake()
{
    rearm(m_time.now().toMSecsSinceEpoch());
}

// With no alarm armed and no face to tick nothing can come due: the clock
// sleeps until it is set again or the system reports a change of the time.
void TimeOfDayClock::rearm(qint64 nowUtc)
{
    const bool sleeps = !m_alarm.isEnabled() && m_ticks == Ticks::Never;
    const qint64 delayMs = sleeps ? -1 : wakeDelayMs(nowUtc);
#ifdef Q_OS_LINUX
    if (m_wakeFd >= 0) {
        m_timer.stop();
        m_wakeDelayMs = int(delayMs);
        // Counted from this moment to the instant itself, so that neither
        // the part of nowUtc's millisecond already gone nor the time spent
        // since it was read (the alarm's check, the zone's next change)
        // makes the wake late. An instant already passed wakes at once.
        itimerspec wake {};
        if (!sleeps) {
            const qint64 ns = std::max<qint64>(m_time.nanosUntil(nowUtc + delayMs), 1);
            wake.it_value.tv_sec = time_t(ns / 1'000'000'000);
            wake.it_value.tv_nsec = long(ns % 1'000'000'000);
        }
        if (::timerfd_settime(m_wakeFd, 0, &wake, nullptr) == 0)
            return;
        m_wakeDelayMs = -1; // not expected; the millisecond timer takes over
    }
#endif
    if (sleeps)
        m_timer.stop();
    else
        m_timer.start(int(delayMs));
}

// A change of the UTC offset at one of the zone's own transitions is no
// jump: the instants go on evenly and the alarm knows its local readings.
bool TimeOfDayClock::detectJump(const QDateTime& now)
{
    const qint64 utcMs = now.toMSecsSinceEpoch();
    const qint64 monotonicMs = m_monotonic();
    const int offset = now.offsetFromUtc();
    const qint64 mismatch = (utcMs - m_lastUtcMs) - (monotonicMs - m_lastMonotonicMs);
    bool zoneChanged = false;
    if (offset != m_lastOffset) {
        const qint64 change = LocalTimeLine::nextTransitionAfter(std::min(m_lastUtcMs, utcMs) - 1);
        zoneChanged = change < 0 || change > std::max(m_lastUtcMs, utcMs);
    }
    const bool noticed = m_jumpNoticed;
    m_jumpNoticed = false;
    m_lastUtcMs = utcMs;
    m_lastMonotonicMs = monotonicMs;
    m_lastOffset = offset;
    const bool stepped = std::llabs(mismatch) > kJumpThresholdMs;
    if (noticed || zoneChanged || stepped)
        m_lastJumpMs = stepped ? mismatch : 0;
    return noticed || zoneChanged || stepped;
}

void TimeOfDayClock::watchWakeTimer()
{
#ifdef Q_OS_LINUX
    m_wakeFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_wakeFd < 0)
        return;
    m_wakeNotifier = new QSocketNotifier(m_wakeFd, QSocketNotifier::Read);
    connect(m_wakeNotifier, &QSocketNotifier::activated, this, [this] { onWakeTimer(); });
#endif
}

void TimeOfDayClock::onWakeTimer()
{
#ifdef Q_OS_LINUX
    std::uint64_t expirations = 0;
    if (::read(m_wakeFd, &expirations, sizeof expirations) < 0)
        return; // re-armed since it went off: nothing is due from it
    m_wakeDelayMs = -1;
#endif
    testNow();
}

void TimeOfDayClock::watchClockChanges()
{
#ifdef Q_OS_LINUX
    m_clockChangeFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_clockChangeFd < 0)
        return;
    if (!armClockChangeTimer()) {
        ::close(m_clockChangeFd);
        m_clockChangeFd = -1;
        return;
    }
    m_clockNotifier = new QSocketNotifier(m_clockChangeFd, QSocketNotifier::Read);
    connect(m_clockNotifier, &QSocketNotifier::activated, this, [this] { onClockChangeSignalled(); });
#endif
}

// The timer is only a listener: its deadline lies centuries ahead and is
// never meant to expire. What matters is that the kernel cancels it, and
// wakes us, whenever the realtime clock is set or the computer resumes.
bool TimeOfDayClock::armClockChangeTimer()
{
#ifdef Q_OS_LINUX
    itimerspec deadline{};
    deadline.it_value.tv_sec = time_t(8'000'000'000LL); // about the year 2223
    return ::timerfd_settime(m_clockChangeFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &deadline, nullptr) == 0;
#else
    return false;
#endif
}

void TimeOfDayClock::onClockChangeSignalled()
{
#ifdef Q_OS_LINUX
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(m_clockChangeFd, &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN)
        return;
    armClockChangeTimer();
#endif
    testNow();
}

#include "moc_TimeOfDayClock.cpp"
