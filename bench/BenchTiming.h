#pragma once

// Timing for the benchmark programs: wall-clock and CPU time of a piece of
// work, in milliseconds, and the median of several runs. On a busy machine
// the CPU time is the steadier figure.
#include <algorithm>
#include <chrono>
#include <functional>
#include <time.h>
#include <vector>

struct Timing {
    double wall = 0;
    double cpu = 0;
};

inline double cpuNowMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline Timing timeOnce(const std::function<void()>& work)
{
    const double cpuStart = cpuNowMs();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        cpuNowMs() - cpuStart};
}

// The median of runs runs, wall and CPU apart; prepare runs untimed before
// each.
inline Timing median(int runs, const std::function<void()>& work, const std::function<void()>& prepare = {})
{
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        const Timing t = timeOnce(work);
        walls.push_back(t.wall);
        cpus.push_back(t.cpu);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}
