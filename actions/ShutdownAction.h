#pragma once

#include "platform/SessionControl.h"

#include <optional>

// A Shutdown event's request, by its EvShutType: Shutdown (0) and Power off
// (2) power the computer off, Reboot (3) restarts it, Logoff (1) logs the
// user out; any other value makes no request.
class ShutdownAction {
public:
    static std::optional<SessionControl::Request> requestFor(int EvShutType);
    static void run(SessionControl& session, int EvShutType);
};
