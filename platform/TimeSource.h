#pragma once

#include <QDateTime>

#include <ctime>

// "Now" for the whole program: the local date and time of day. Every
// operation reads it once at its start, so one operation sees one instant.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual QDateTime now() const = 0;
    // How far the clock is into its current millisecond, in nanoseconds:
    // what now() leaves out, for timers that must wake on an instant rather
    // than up to a millisecond after it. 0 where the source has no finer
    // reading.
    virtual int nanosIntoMillisecond() const { return 0; }
};

// The computer's own clock, in local time.
class SystemTimeSource final : public TimeSource {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // The clock QDateTime reads, so the two agree (also under a shifted
    // clock such as libfaketime's).
    int nanosIntoMillisecond() const override
    {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return int(now.tv_nsec % 1'000'000);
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
