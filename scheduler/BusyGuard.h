#pragma once

#include "scheduler/SchedulerHost.h"

// Holds a network action's busy flag for the action's whole run, so that a
// firing let in by the action's wait for its server skips the same action.
class BusyGuard {
public:
    BusyGuard(SchedulerHost& host, SchedulerHost::BusyFlag flag)
        : m_host(host)
        , m_flag(flag)
    {
        m_host.setBusy(m_flag, true);
    }
    ~BusyGuard() { m_host.setBusy(m_flag, false); }

    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    SchedulerHost& m_host;
    SchedulerHost::BusyFlag m_flag;
};
