#include "platform/DBusRefusal.h"

#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QtDebug>

void warnIfRefused(const QDBusPendingCall& call, QObject* owner, const QString& what)
{
    auto* watcher = new QDBusPendingCallWatcher(call, owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner, [what](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (finished->isError())
            qWarning("%s: %s", qPrintable(what), qPrintable(finished->error().message()));
    });
}
