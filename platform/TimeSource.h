#pragma once

#include <QDateTime>

#include <ctime>

// "Now" for the whole program: the local date and time of day. Every
// operation reads it once at its start, so one operation sees one instant.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual QDateTime now() const = 0;
    // Nanoseconds from this moment until the instant utcMs (milliseconds
    // since the epoch), read when asked: for timers that must wake on an
    // instant rather than up to a millisecond after it. Negative once the
    // instant has passed.
    virtual qint64 nanosUntil(qint64 utcMs) const { return (utcMs - now().toMSecsSinceEpoch()) * 1'000'000; }
};

// The computer's own clock, in local time.
class SystemTimeSource final : public TimeSource {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // The clock QDateTime reads, so the two agree (also under a shifted
    // clock such as libfaketime's).
    qint64 nanosUntil(qint64 utcMs) const override
    {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return utcMs * 1'000'000 - (qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
    }
};

// A clock that tests set and move by hand.
class FakeTimeSource final : public TimeSource {
public:
    explicit FakeTimeSource(QDateTime start = QDateTime(QDate(2027, 1, 31), QTime(9, 0)))
        : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};
