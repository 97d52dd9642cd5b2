#include "platform/TimeOfDayClock.h"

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

namespace {

constexpr qint64 kMsPerDay = 24 * 60 * 60 * 1000;

// The local time of day as a count of milliseconds, so that a change of
// the UTC offset moves it just as a change of the clock does.
qint64 localWallMs(const QDateTime& now)
{
    return now.toMSecsSinceEpoch() + qint64(now.offsetFromUtc()) * 1000;
}

} // namespace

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
    m_lastWallMs = localWallMs(m_time.now());
    m_lastMonotonicMs = m_monotonic();

    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { testNow(); });
    watchClockChanges();
    scheduleNextWake();
}

TimeOfDayClock::~TimeOfDayClock()
{
    delete m_clockNotifier;
#ifdef Q_OS_LINUX
    if (m_clockChangeFd >= 0)
        ::close(m_clockChangeFd);
#endif
}

bool TimeOfDayClock::setHour(int hour)
{
    const bool ok = m_alarm.setHour(hour, m_time.now().time());
    testSoon();
    return ok;
}

bool TimeOfDayClock::setMinute(int minute)
{
    const bool ok = m_alarm.setMinute(minute, m_time.now().time());
    testSoon();
    return ok;
}

bool TimeOfDayClock::setSecond(int second)
{
    const bool ok = m_alarm.setSecond(second, m_time.now().time());
    testSoon();
    return ok;
}

void TimeOfDayClock::setEnabled(bool enabled)
{
    m_alarm.setEnabled(enabled);
    testSoon();
}

void TimeOfDayClock::setPolling(bool polling)
{
    m_polling = polling;
    testSoon();
}

bool TimeOfDayClock::testNow()
{
    const QDateTime now = m_time.now();
    const bool jumped = detectJump(now);
    const bool fired = m_alarm.check(now.time());
    // Re-armed before anything is emitted: a handler that spins a nested
    // event loop (a network wait, a modal dialog) keeps the clock running.
    scheduleNextWake();
    if (m_polling)
        emit tick(now.time());
    if (fired)
        emit alarm();
    if (jumped)
        emit timeJumped();
    return fired;
}

qint64 TimeOfDayClock::nextWakeDelayMs() const
{
    const QDateTime now = m_time.now();
    qint64 delay = delayUntil(now, m_alarm.nextChange(now.time()));
    if (m_polling)
        delay = std::min(delay, kPollingIntervalMs - now.time().msec() % kPollingIntervalMs);
    return std::clamp<qint64>(delay, 1, kMaxSleepMs);
}

qint64 TimeOfDayClock::delayUntil(const QDateTime& now, QTime next)
{
    const QTime today = now.time();
    QDateTime target = now;
    target.setTime(next);
    if (next <= today)
        target = target.addDays(1);
    const qint64 delay = now.msecsTo(target);
    if (target.isValid() && delay > 0)
        return delay;
    // A time that the local clock skips (a gap at a change of the UTC
    // offset) has no instant of its own; fall back to the dial distance.
    const qint64 gap = next.msecsSinceStartOfDay() - today.msecsSinceStartOfDay();
    return gap > 0 ? gap : gap + kMsPerDay;
}

int TimeOfDayClock::pendingWakeDelayMs() const
{
    return m_timer.isActive() ? m_timer.interval() : -1;
}

// A change of the alarm is tested on the next pass of the event loop, as a
// ticking clock would at its next tick.
void TimeOfDayClock::testSoon()
{
    m_timer.start(0);
}

void TimeOfDayClock::scheduleNextWake()
{
    m_timer.start(int(nextWakeDelayMs()));
}

bool TimeOfDayClock::detectJump(const QDateTime& now)
{
    const qint64 wallMs = localWallMs(now);
    const qint64 monotonicMs = m_monotonic();
    const qint64 mismatch = (wallMs - m_lastWallMs) - (monotonicMs - m_lastMonotonicMs);
    m_lastWallMs = wallMs;
    m_lastMonotonicMs = monotonicMs;
    return std::llabs(mismatch) > kJumpThresholdMs;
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
