#pragma once

#include "platform/SessionControl.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Ends the session through systemd-logind on the system bus: PowerOff and
// Reboot, never interactive (no password prompt) and never forced, so
// inhibitors and policy may refuse. A logoff asks the desktop's session
// manager on the session bus to log out without a confirmation dialog
// (GNOME, then KDE, then Xfce: the first one that is running); with none
// running, logind terminates the session named by XDG_SESSION_ID.
//
// Every call is asynchronous: a service that never answers holds nothing up.
class LogindSessionControl final : public QObject, public SessionControl {
    Q_OBJECT
public:
    LogindSessionControl(QDBusConnection systemBus = QDBusConnection::systemBus(),
        QDBusConnection sessionBus = QDBusConnection::sessionBus(),
        QString sessionId = qEnvironmentVariable("XDG_SESSION_ID"), QObject* parent = nullptr);

    void request(Request request) override;

private:
    void logoff();
    void logoffThroughFirstRunning(const QStringList& runningNames);
    void terminateSession();
    void callLogind(const QString& method, const QVariantList& args);

    QDBusConnection m_system;
    QDBusConnection m_session;
    QString m_sessionId;
};
