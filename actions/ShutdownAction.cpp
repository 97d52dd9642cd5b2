#include "actions/ShutdownAction.h"

#include "events/ShutdownType.h"

#include <QtDebug>

std::optional<SessionControl::Request> ShutdownAction::requestFor(int EvShutType)
{
    using R = SessionControl::Request;
    switch (EvShutType) {
    case int(ShutdownType::Shutdown): // a computer that is shut down is off
    case int(ShutdownType::PowerOff):
        return R::PowerOff;
    case int(ShutdownType::Reboot):
        return R::Reboot;
    case int(ShutdownType::Logoff):
        return R::Logoff;
    default:
        return std::nullopt;
    }
}

void ShutdownAction::run(SessionControl& session, int EvShutType)
{
    if (const auto request = requestFor(EvShutType))
        session.request(*request);
    else
        qWarning("No shutdown request for the unknown kind %d", EvShutType);
}
