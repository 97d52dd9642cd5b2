// How late the time-of-day alarm clock goes off on the real clock, and what
// one wake-up of it costs. The alarm is set two seconds ahead, again and
// again from its own handler as the scheduler does, and each alarm() signal
// is timed against the start of its due second.

#include "platform/TimeOfDayClock.h"
#include "platform/TimeSource.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kAlarms = 20;
constexpr int kSpacingSeconds = 2;

qint64 wallMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Arms the clock for the whole second `seconds` after the current one and
// returns that second's start in microseconds since the epoch.
qint64 armAhead(TimeOfDayClock& clock, int seconds)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime due = now.addMSecs(-now.time().msec()).addSecs(seconds);
    clock.setHour(due.time().hour());
    clock.setMinute(due.time().minute());
    clock.setSecond(due.time().second());
    return due.toMSecsSinceEpoch() * 1000;
}

std::vector<double> measureLateness(int alarms)
{
    SystemTimeSource time;
    TimeOfDayClock clock(time);
    QEventLoop loop;
    std::vector<double> lateMs;
    qint64 dueUs = 0;
    QObject::connect(&clock, &TimeOfDayClock::alarm, &loop, [&] {
        lateMs.push_back(double(wallMicroseconds() - dueUs) / 1000.0);
        if (int(lateMs.size()) == alarms)
            loop.quit();
        else
            dueUs = armAhead(clock, kSpacingSeconds);
    });
    clock.setEnabled(true);
    dueUs = armAhead(clock, kSpacingSeconds);
    // A safety net only: the run ends with the last alarm.
    QTimer::singleShot((alarms + 2) * kSpacingSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return lateMs;
}

void BM_AlarmLateness(benchmark::State& state)
{
    std::vector<double> lateMs;
    for (auto _ : state)
        lateMs = measureLateness(kAlarms);
    if (lateMs.empty()) {
        state.SkipWithError("no alarm went off");
        return;
    }
    std::sort(lateMs.begin(), lateMs.end());
    const double median = lateMs[lateMs.size() / 2];
    const double worst = lateMs.back();
    state.counters["alarms"] = double(lateMs.size());
    state.counters["best_ms"] = lateMs.front();
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = worst;
    std::printf("alarm lateness over %zu alarms: best %.3f ms, median %.3f ms, worst %.3f ms (goal: under 20 ms)\n",
        lateMs.size(), lateMs.front(), median, worst);
}
BENCHMARK(BM_AlarmLateness)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One wake-up: read the clock, test the alarm, compute and start the next sleep.
void BM_WakeUp(benchmark::State& state)
{
    SystemTimeSource time;
    TimeOfDayClock clock(time);
    clock.setEnabled(true);
    clock.setHour(12);
    for (auto _ : state)
        benchmark::DoNotOptimize(clock.testNow());
}
BENCHMARK(BM_WakeUp);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
