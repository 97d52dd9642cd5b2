#include "events/EventType.h"

QStringList EventTypes::captions()
{
    return {
        QStringLiteral("Notification"),
        QStringLiteral("Launch/Open"),
        QStringLiteral("Shutdown"),
        QStringLiteral("Check mailbox"),
        QStringLiteral("Startup message"),
        QStringLiteral("Time synchronization"),
        QStringLiteral("Mail message"),
        QStringLiteral("Open URL"),
    };
}

QString EventTypes::caption(int code)
{
    const QStringList all = captions();
    return code >= 0 && code < all.size() ? all.at(code) : QString();
}
