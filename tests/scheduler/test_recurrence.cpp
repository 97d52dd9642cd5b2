#include "SchedulerFixture.h"

#include "scheduler/Recurrence.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }
QTime t(int h, int m, int s = 0, int ms = 0) { return QTime(h, m, s, ms); }

struct AddMonthsRow {
    const char* name;
    QDate from;
    qint64 months;
    QDate expected; // invalid: past the last date a record can hold
};

TEST(AddMonths, Table)
{
    const AddMonthsRow rows[] = {
        { "month-end", d(2001, 1, 31), 1, d(2001, 2, 28) },
        { "month-end twice", d(2001, 2, 28), 1, d(2001, 3, 28) },
        { "month-end to 30 days", d(2001, 3, 31), 1, d(2001, 4, 30) },
        { "leap-year", d(2000, 1, 31), 1, d(2000, 2, 29) },
        { "leap-day plus a year", d(2000, 2, 29), 12, d(2001, 2, 28) },
        { "century not leap", d(2100, 1, 29), 1, d(2100, 2, 28) },
        { "four centuries leap", d(2400, 1, 30), 1, d(2400, 2, 29) },
        { "year-boundary 13 months", d(2001, 11, 15), 13, d(2002, 12, 15) },
        { "year-boundary december", d(2024, 12, 15), 1, d(2025, 1, 15) },
        { "ten years", d(2024, 5, 31), 120, d(2034, 5, 31) },
        { "zero months", d(2024, 5, 31), 0, d(2024, 5, 31) },
        { "day zero", d(1899, 12, 30), 2, d(1900, 2, 28) },
        { "backwards", d(2024, 3, 31), -1, d(2024, 2, 29) },
        { "last month", d(9999, 11, 30), 1, d(9999, 12, 30) },
        { "past the last year", d(9999, 12, 1), 1, QDate() },
        { "largest step", d(2024, 1, 1), 2147483647, QDate() },
        { "invalid date", QDate(), 1, QDate() },
    };
    for (const AddMonthsRow& row : rows)
        EXPECT_EQ(Recurrence::AddMonths(row.from, row.months), row.expected) << row.name;
}

struct AdvanceRow {
    const char* name;
    Occurrence from;
    RecurrenceStep step;
    Occurrence expected;
};

TEST(AdvanceOccurrence, Table)
{
    const AdvanceRow rows[] = {
        { "month-end then a day", { d(2001, 1, 31), t(10, 0) }, { 1, 1, 0, 0 }, { d(2001, 3, 1), t(10, 0) } },
        { "13 months", { d(2001, 11, 15), t(8, 0) }, { 13, 0, 0, 0 }, { d(2002, 12, 15), t(8, 0) } },
        { "midnight hour", { d(2024, 5, 10), t(23, 30) }, { 0, 0, 1, 0 }, { d(2024, 5, 11), t(0, 30) } },
        { "25 hours", { d(2024, 5, 10), t(23, 0) }, { 0, 0, 25, 0 }, { d(2024, 5, 12), t(0, 0) } },
        { "90 minutes over midnight", { d(2024, 5, 10), t(23, 0) }, { 0, 0, 0, 90 }, { d(2024, 5, 11), t(0, 30) } },
        { "year-boundary minute", { d(2024, 12, 31), t(23, 59) }, { 0, 0, 0, 1 }, { d(2025, 1, 1), t(0, 0) } },
        { "leap-year day", { d(2024, 2, 28), t(12, 0) }, { 0, 1, 0, 0 }, { d(2024, 2, 29), t(12, 0) } },
        { "whole day of hours", { d(2024, 2, 29), t(6, 0) }, { 0, 0, 24, 0 }, { d(2024, 3, 1), t(6, 0) } },
        { "months before days", { d(2024, 1, 31), t(9, 0) }, { 1, 30, 0, 0 }, { d(2024, 3, 30), t(9, 0) } },
        { "every part 999", { d(2024, 1, 1), t(0, 0) }, { 999, 999, 999, 999 }, { d(2110, 2, 5), t(7, 39) } },
        { "milliseconds kept", { d(2024, 1, 1), t(10, 0, 5, 250) }, { 0, 0, 0, 30 }, { d(2024, 1, 1), t(10, 30, 5, 250) } },
        { "day zero", { d(1899, 12, 30), t(0, 0) }, { 0, 1, 0, 0 }, { d(1899, 12, 31), t(0, 0) } },
        { "zero step", { d(2024, 1, 1), t(10, 0) }, { 0, 0, 0, 0 }, { d(2024, 1, 1), t(10, 0) } },
        { "past the last date", { d(9999, 12, 31), t(12, 0) }, { 0, 0, 12, 0 }, { QDate(), t(0, 0) } },
    };
    for (const AdvanceRow& row : rows) {
        const Occurrence next = Recurrence::AdvanceOccurrence(row.from, row.step);
        EXPECT_EQ(next.date, row.expected.date) << row.name;
        if (row.expected.date.isValid()) {
            EXPECT_EQ(next.time, row.expected.time) << row.name;
        }
    }
}

TEST(AddClock, DayCarryCountsTheMidnightsCrossed)
{
    struct Row {
        const char* name;
        QTime from;
        qint64 hours, minutes;
        QTime time;
        qint64 carry;
    } const rows[] = {
        { "same day", t(10, 0), 1, 30, t(11, 30), 0 },
        { "midnight exactly", t(23, 0), 1, 0, t(0, 0), 1 },
        { "two midnights", t(23, 0), 25, 0, t(0, 0), 2 },
        { "minutes only", t(0, 0), 0, 1440 * 3 + 1, t(0, 1), 3 },
        { "largest dialog step", t(0, 0), 999, 999, t(7, 39), 42 },
    };
    for (const Row& row : rows) {
        const Recurrence::ClockSum sum = Recurrence::addClock(row.from, row.hours, row.minutes);
        EXPECT_EQ(sum.time, row.time) << row.name;
        EXPECT_EQ(sum.dayCarry, row.carry) << row.name;
    }
}

TEST(OverdueAndFuture, StrictOnBothSides)
{
    const QDateTime now(d(2024, 3, 15), t(12, 0, 0, 500));
    struct Row {
        const char* name;
        Occurrence event;
        bool overdue, future;
    } const rows[] = {
        { "earlier day, later time", { d(2024, 3, 14), t(23, 0) }, true, false },
        { "later day, earlier time", { d(2024, 3, 16), t(1, 0) }, false, true },
        { "today earlier", { d(2024, 3, 15), t(11, 59) }, true, false },
        { "today later", { d(2024, 3, 15), t(12, 1) }, false, true },
        { "same second, earlier millisecond", { d(2024, 3, 15), t(12, 0, 0) }, true, false },
        { "exactly now", { d(2024, 3, 15), t(12, 0, 0, 500) }, false, false },
        { "year-boundary", { d(2023, 12, 31), t(23, 59, 59) }, true, false },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Recurrence::IsOverdue(row.event, now), row.overdue) << row.name;
        EXPECT_EQ(Recurrence::IsFuture(row.event, now), row.future) << row.name;
    }
    const QDateTime midnight(d(2024, 3, 15), t(0, 0));
    EXPECT_FALSE(Recurrence::IsOverdue({ d(2024, 3, 15), t(0, 0) }, midnight)) << "midnight";
    EXPECT_FALSE(Recurrence::IsFuture({ d(2024, 3, 15), t(0, 0) }, midnight)) << "midnight";
}

struct NextRow {
    const char* name;
    Occurrence from;
    RecurrenceStep step;
    QDateTime now;
    Occurrence expected;
};

TEST(NextFutureOccurrence, Table)
{
    const NextRow rows[] = {
        { "daily, started after its time", { d(2024, 3, 5), t(8, 0) }, { 0, 1, 0, 0 }, { d(2024, 3, 15), t(9, 0) },
            { d(2024, 3, 16), t(8, 0) } },
        { "daily, started before its time", { d(2024, 3, 5), t(8, 0) }, { 0, 1, 0, 0 }, { d(2024, 3, 15), t(7, 0) },
            { d(2024, 3, 15), t(8, 0) } },
        { "hourly over five days", { d(2024, 3, 10), t(10, 0) }, { 0, 0, 1, 0 }, { d(2024, 3, 15), t(12, 30) },
            { d(2024, 3, 15), t(13, 0) } },
        // Stepping through the days that the hours cross keeps the event on
        // its own grid: 00:30 plus multiples of 7 hours.
        { "7 hours keeps its grid", { d(2024, 3, 1), t(0, 30) }, { 0, 0, 7, 0 }, { d(2024, 3, 10), t(12, 0) },
            { d(2024, 3, 10), t(15, 30) } },
        { "minutes, ten years back", { d(2014, 1, 1), t(0, 0) }, { 0, 0, 0, 1 }, { d(2024, 1, 1), t(12, 0, 30) },
            { d(2024, 1, 1), t(12, 1) } },
        { "due exactly now is passed over", { d(2024, 3, 14), t(12, 0) }, { 0, 1, 0, 0 }, { d(2024, 3, 15), t(12, 0) },
            { d(2024, 3, 16), t(12, 0) } },
        { "midnight", { d(2024, 3, 1), t(0, 0) }, { 0, 1, 0, 0 }, { d(2024, 3, 15), t(0, 0) },
            { d(2024, 3, 16), t(0, 0) } },
        { "month-end cut once", { d(2001, 1, 31), t(10, 0) }, { 1, 0, 0, 0 }, { d(2001, 4, 15), t(0, 0) },
            { d(2001, 4, 28), t(10, 0) } },
        { "30th kept by two-month steps", { d(2001, 1, 31), t(10, 0) }, { 2, 0, 0, 0 }, { d(2003, 6, 1), t(0, 0) },
            { d(2003, 7, 30), t(10, 0) } },
        { "leap-year day yearly", { d(2000, 2, 29), t(9, 0) }, { 12, 0, 0, 0 }, { d(2010, 6, 1), t(0, 0) },
            { d(2011, 2, 28), t(9, 0) } },
        { "month and a day", { d(2001, 1, 31), t(10, 0) }, { 1, 1, 0, 0 }, { d(2001, 3, 5), t(0, 0) },
            { d(2001, 4, 2), t(10, 0) } },
        { "monthly, this month's day still ahead", { d(2020, 1, 20), t(10, 0) }, { 1, 0, 0, 0 },
            { d(2024, 3, 20), t(9, 0) }, { d(2024, 3, 20), t(10, 0) } },
        { "monthly, this month's day passed", { d(2020, 1, 20), t(10, 0) }, { 1, 0, 0, 0 },
            { d(2024, 3, 20), t(11, 0) }, { d(2024, 4, 20), t(10, 0) } },
        { "year-boundary", { d(2023, 12, 31), t(23, 0) }, { 0, 0, 0, 90 }, { d(2024, 1, 1), t(0, 10) },
            { d(2024, 1, 1), t(0, 30) } },
        { "day zero, daily", { d(1899, 12, 30), t(6, 0) }, { 0, 1, 0, 0 }, { d(2024, 3, 15), t(12, 0) },
            { d(2024, 3, 16), t(6, 0) } },
        // 738,959 days and 720 minutes later: 5 minutes past a step.
        { "first year, minutes", { d(1, 1, 1), t(0, 0) }, { 0, 0, 0, 7 }, { d(2024, 3, 15), t(12, 0) },
            { d(2024, 3, 15), t(12, 2) } },
        { "first year, monthly on the 31st", { d(1, 1, 31), t(0, 0) }, { 1, 0, 0, 0 }, { d(2024, 3, 15), t(12, 0) },
            { d(2024, 3, 28), t(0, 0) } },
        { "step past the last date", { d(2024, 1, 1), t(0, 0) }, { 0, 2147483647, 0, 0 }, { d(2024, 3, 15), t(0, 0) },
            { QDate(), t(0, 0) } },
        { "zero step", { d(2024, 1, 1), t(0, 0) }, { 0, 0, 0, 0 }, { d(2024, 3, 15), t(0, 0) }, { QDate(), t(0, 0) } },
    };
    for (const NextRow& row : rows) {
        const Occurrence next = Recurrence::nextFutureOccurrence(row.from, row.step, row.now);
        EXPECT_EQ(next.date, row.expected.date) << row.name;
        if (row.expected.date.isValid()) {
            EXPECT_EQ(next.time, row.expected.time) << row.name;
        }
    }
}

// The direct computations must give exactly what walking one step at a time
// gives, for every kind of step: mixed parts, long-month days, leap days.
TEST(NextFutureOccurrence, AgreesWithSteppingOneAtATime)
{
    QRandomGenerator rng(20240315);
    const int small[] = { 0, 0, 1, 1, 2, 3, 5, 7, 12, 13, 25, 59, 90, 999 };
    const auto pick = [&] { return small[rng.bounded(int(std::size(small)))]; };
    for (int i = 0; i < 3000; ++i) {
        RecurrenceStep step = RecurrenceStep::of(pick(), pick(), pick(), pick());
        if (step.isZero())
            step.minutes = 1;
        const Occurrence from { d(2000, 1, 1).addDays(rng.bounded(3650)),
            QTime::fromMSecsSinceStartOfDay(int(rng.bounded(86400)) * 1000) };
        const QDateTime now(from.date.addDays(rng.bounded(1, 800)),
            QTime::fromMSecsSinceStartOfDay(int(rng.bounded(86400000))));

        Occurrence walked = from;
        do
            walked = Recurrence::AdvanceOccurrence(walked, step);
        while (!Recurrence::IsFuture(walked, now));

        const Occurrence direct = Recurrence::nextFutureOccurrence(from, step, now);
        ASSERT_EQ(direct, walked) << "from " << from.date.toString(Qt::ISODate).toStdString() << ' '
                                  << from.time.toString().toStdString() << " step " << step.months << '/'
                                  << step.days << '/' << step.hours << '/' << step.minutes;
    }
}

TEST(RecurrenceStep, NegativePartsCountAsZero)
{
    EXPECT_EQ(RecurrenceStep::of(-1, 2, -3, 4), (RecurrenceStep { 0, 2, 0, 4 }));
    EXPECT_TRUE(RecurrenceStep::of(-5, -5, -5, -5).isZero());
}

} // namespace
