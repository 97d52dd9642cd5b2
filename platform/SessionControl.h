#pragma once

// Asks the system to end the user's session: power off, restart, or log
// the user out. Each request returns at once; the system may refuse it (a
// policy, an application that holds it back) and nothing is forced. A
// refusal is not reported.
class SessionControl {
public:
    enum class Request { PowerOff, Reboot, Logoff };

    virtual ~SessionControl() = default;
    virtual void request(Request request) = 0;
};
