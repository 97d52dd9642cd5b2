// Measures the scheduler's passes over 100,000 events beside the time it
// takes to load the same table from its file, and the catch-up of single
// events that fell far behind.
//
// Goals: ScheduleNextEvent and CatchUpEvents each under 1% of LoadEvents;
// the catch-up of a one-minute event last due ten years ago under 1 ms.
//
// usage: bench_scheduler [EVENTS]   (default 100000)

#include "events/EvTable.h"
#include "events/EventStore.h"
#include "platform/TimeOfDayClock.h"
#include "platform/TimeSource.h"
#include "scheduler/EventActions.h"
#include "scheduler/Recurrence.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerHost.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "bench/BenchTiming.h"

namespace {

const QDateTime kNow(QDate(2025, 6, 15), QTime(12, 0));

// The scheduler's surroundings, doing nothing: only the scheduler is timed.
// Saving is left out; a pass that deletes events saves once, which costs
// one SaveEvents on top of the figures below.
class QuietHost final : public SchedulerHost {
public:
    Settings values;
    qint32 count = 0;
    const Settings& settings() const override { return values; }
    qint32 eventCount() const override { return count; }
    void setEventCount(qint32 c) override { count = c; }
    void SaveSettings() override { }
    void SaveEvents() override { }
    void SaveClockSettings() override { }
    void eventsPageChanged() override { }
    void showStartupMessage(const QString&, bool) override { }
    bool isBusy(BusyFlag) const override { return false; }
    void setBusy(BusyFlag, bool) override { }
};

class NoActions final : public EventActions {
public:
    bool hasAction(EventType) const override { return false; }
};

struct Rig {
    FakeTimeSource time { kNow };
    TimeOfDayClock clock { time };
    EvTable table;
    NoActions actions;
    QuietHost host;
    Scheduler scheduler { table, time, clock, actions, host };

    void load(const std::vector<EvRecord>& records)
    {
        table.replaceRecords(records);
        host.count = table.recordCount();
    }
};

// The median wall-clock time of `work`, with `prepare` (not timed) before
// each run.
double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    return median(runs, work, prepare).wall;
}

// A table like a heavy user's: mostly notifications, a quarter recurring
// with steps of days, hours or months, dates spread over ten years around
// now, some inactive, some ending or deleted when done.
std::vector<EvRecord> makeEvents(int count)
{
    QRandomGenerator rng(2025);
    std::vector<EvRecord> records(static_cast<size_t>(count));
    for (EvRecord& r : records) {
        const int roll = int(rng.bounded(100));
        const int type = roll < 55 ? 0 : roll < 70 ? 1 : roll < 80 ? 6 : roll < 90 ? 7 : int(rng.bounded(2, 6));
        r.setString(EvField::EvName, QStringLiteral("Event %1 check the weekly report").arg(rng.bounded(1000000)));
        r.setDate(EvField::EvDate, QDate(2020, 1, 1).addDays(rng.bounded(3650)));
        r.setTime(EvField::EvTime, QTime::fromMSecsSinceStartOfDay(int(rng.bounded(86400)) * 1000));
        r.setInteger(EvField::EvType, type);
        r.setBool(EvField::EvInactive, rng.bounded(10) == 0);
        r.setBool(EvField::EvDelete, rng.bounded(4) == 0);
        const bool recurs = rng.bounded(4) == 0;
        r.setBool(EvField::EvRec, recurs);
        if (recurs) {
            const int kind = int(rng.bounded(3));
            r.setInteger(kind == 0 ? EvField::EvRecDays : kind == 1 ? EvField::EvRecHours : EvField::EvRecMonths,
                rng.bounded(1, 31));
            if (rng.bounded(5) == 0) {
                r.setBool(EvField::EVRecUseFinDate, true);
                r.setDate(EvField::EvRecFinDate, QDate(2024, 1, 1).addDays(rng.bounded(1000)));
            }
        }
    }
    return records;
}

EvRecord recurringEvent(QDate date, EvField stepField)
{
    EvRecord r;
    r.setString(EvField::EvName, QStringLiteral("Behind"));
    r.setDate(EvField::EvDate, date);
    r.setTime(EvField::EvTime, QTime(8, 0));
    r.setBool(EvField::EvRec, true);
    r.setInteger(stepField, 1);
    return r;
}

void row(const char* what, double ms, double loadMs)
{
    std::printf("  %-46s %10.4f ms %8.3f%% of LoadEvents\n", what, ms, 100.0 * ms / loadMs);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench_scheduler: cannot create a temporary folder\n");
        return 1;
    }

    const std::vector<EvRecord> events = makeEvents(count);
    Rig rig;
    rig.load(events);
    EventStore(rig.table, folder.path()).SaveEvents();
    EvTable loaded;
    EventStore store(loaded, folder.path());
    const double loadMs = medianMs(5, [] {}, [&] { store.LoadEvents(); });
    std::printf("events: %d; LoadEvents: %.2f ms (1%% = %.3f ms)\n\n", loaded.recordCount(), loadMs, loadMs / 100);

    std::printf("over the whole table:\n");
    row("ScheduleNextEvent", medianMs(21, [] {}, [&] { rig.scheduler.ScheduleNextEvent(); }), loadMs);
    row("CatchUpEvents, nothing overdue (steady state)",
        medianMs(21, [&] { rig.load(events); rig.scheduler.CatchUpEvents(); }, [&] { rig.scheduler.CatchUpEvents(); }),
        loadMs);
    int deleted = 0;
    const double firstCatchUp = medianMs(5, [&] { rig.load(events); }, [&] {
        const int before = rig.table.recordCount();
        rig.scheduler.CatchUpEvents();
        deleted = before - rig.table.recordCount();
    });
    row("CatchUpEvents, first start (name index)", firstCatchUp, loadMs);
    int overdue = 0;
    for (const EvRecord& r : events) {
        const Occurrence due { r.asDate(EvField::EvDate), r.asTime(EvField::EvTime) };
        overdue += r.flag(EvField::EvRec) && Recurrence::IsOverdue(due, kNow) ? 1 : 0;
    }
    std::printf("    (%d recurring events overdue; %d of them deleted as ended)\n", overdue, deleted);
    rig.table.setActiveIndex(EvIndex::ADateIndex);
    row("CatchUpEvents, first start (date index)",
        medianMs(5, [&] { rig.load(events); }, [&] { rig.scheduler.CatchUpEvents(); }), loadMs);
    rig.table.setActiveIndex(EvIndex::ANameIndex);
    row("RunStartupEvents", medianMs(21, [] {}, [&] { rig.scheduler.RunStartupEvents(); }), loadMs);

    std::printf("\ncatch-up of one event that fell behind (goal for ten years of minutes: < 1 ms):\n");
    Rig one;
    const struct {
        const char* name;
        EvRecord record;
    } behind[] = {
        { "one-minute step, last due 10 years ago", recurringEvent(kNow.date().addYears(-10), EvField::EvRecMinutes) },
        { "daily, last due 30 years ago", recurringEvent(kNow.date().addYears(-30), EvField::EvRecDays) },
        { "monthly, last due 30 years ago", recurringEvent(QDate(1995, 1, 20), EvField::EvRecMonths) },
        { "monthly on the 31st since the year 1", recurringEvent(QDate(1, 1, 31), EvField::EvRecMonths) },
    };
    for (const auto& [name, record] : behind) {
        const double ms = medianMs(201, [&] { one.load({ record }); }, [&] { one.scheduler.CatchUpEvents(); });
        std::printf("  %-46s %10.4f ms\n", name, ms);
    }
    return 0;
}
