#include "events/ShutdownType.h"

QStringList ShutdownTypes::captions()
{
    return {
        QStringLiteral("Shutdown"),
        QStringLiteral("Logoff"),
        QStringLiteral("Power off"),
        QStringLiteral("Reboot"),
    };
}

QString ShutdownTypes::caption(int code)
{
    const QStringList all = captions();
    return code >= 0 && code < all.size() ? all.at(code) : QString();
}
