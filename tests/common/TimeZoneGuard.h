#pragma once

#include "tests/common/EnvironmentGuard.h"

#include <ctime>

// Sets the process's TZ for one test and puts the old one back; the C
// library re-reads the zone both times.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone)
    {
        m_env.set("TZ", zone);
        tzset();
    }
    ~TimeZoneGuard()
    {
        m_env.restore();
        tzset();
    }

private:
    EnvironmentGuard m_env;
};
