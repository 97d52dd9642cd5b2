#pragma once

#include <QDBusPendingCall>
#include <QString>

class QObject;

// Reports on standard error, once the answer comes, that an asynchronous
// D-Bus call was refused: "<what>: <the service's error message>". Nothing
// waits for the answer; the watch ends with owner.
void warnIfRefused(const QDBusPendingCall& call, QObject* owner, const QString& what);
