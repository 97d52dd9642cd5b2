#pragma once

#include <QDateTime>

// Sets the computer's clock. Setting the clock is a privilege that the
// system may refuse (automatic synchronisation on, the user not allowed); a
// refusal is silent, and the call never waits for the system's answer.
class SystemTimeSetter {
public:
    virtual ~SystemTimeSetter() = default;
    virtual void setTime(const QDateTime& instant) = 0;
};
