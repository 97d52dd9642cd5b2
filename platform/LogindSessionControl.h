#pragma once

#include "platform/SessionControl.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Ends the session through systemd-logind on the system bus: PowerOff and
// Reboot, never interactive (no password prompt) and never forced, so
// inhibitors and policy may refuse. A logoff asks the desktop's session
// manager on the session bus to log out without a confirmation dialog
// (GNOME, then KDE, then Xfce: the first one that is running, else the
// first one the bus can start on demand); with neither, logind terminates
// the session named by XDG_SESSION_ID.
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
    // Calls method of the bus (ListNames, ListActivatableNames), then
    // then with its answer; an error is an empty answer.
    void askBus(const QString& method, std::function<void(const QStringList&)> then);
    // Asks the first session manager among names to log out; false when
    // none of them is one.
    bool logoffThroughFirst(const QStringList& names);
    void terminateSession();
    void callLogind(const QString& method, const QVariantList& args);

    QDBusConnection m_system;
    QDBusConnection m_session;
    QString m_sessionId;
};
