#include "platform/LogindSessionControl.h"

#include "platform/DBusRefusal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QtDebug>

namespace {

// A desktop session manager's way to log out at once, without asking.
struct SessionManager {
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
    QVariantList args;
};

const std::vector<SessionManager>& sessionManagers()
{
    static const std::vector<SessionManager> managers{
        // Logout mode 1: no confirmation dialog, not forced.
        {"org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager", "Logout",
            {QVariant::fromValue(quint32(1))}},
        {"org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown", "logout", {}},
        // Logout(show_dialog, allow_save).
        {"org.xfce.SessionManager", "/org/xfce/SessionManager", "org.xfce.Session.Manager", "Logout", {false, true}},
    };
    return managers;
}

} // namespace

LogindSessionControl::LogindSessionControl(
    QDBusConnection systemBus, QDBusConnection sessionBus, QString sessionId, QObject* parent)
    : QObject(parent)
    , m_system(std::move(systemBus))
    , m_session(std::move(sessionBus))
    , m_sessionId(std::move(sessionId))
{
}

void LogindSessionControl::request(Request request)
{
    switch (request) {
    case Request::PowerOff:
        callLogind(QStringLiteral("PowerOff"), {false});
        break;
    case Request::Reboot:
        callLogind(QStringLiteral("Reboot"), {false});
        break;
    case Request::Logoff:
        logoff();
        break;
    }
}

void LogindSessionControl::callLogind(const QString& method, const QVariantList& args)
{
    if (!m_system.isConnected()) {
        qWarning("Cannot ask for %s: no system bus", qPrintable(method));
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"), method);
    message.setArguments(args);
    warnIfRefused(m_system.asyncCall(message), this, method + QStringLiteral(" refused"));
}

void LogindSessionControl::logoff()
{
    if (!m_session.isConnected()) {
        terminateSession();
        return;
    }
    // Which session managers run is asked first, so that one that runs and
    // refuses is never overridden by logind ending the session by force.
    askBus(QStringLiteral("ListNames"), [this](const QStringList& running) {
        if (logoffThroughFirst(running))
            return;
        // Some start only when called (Plasma's org.kde.Shutdown): one the
        // bus can start still saves the session, which logind would skip.
        // A running one of another desktop comes first, above.
        askBus(QStringLiteral("ListActivatableNames"), [this](const QStringList& activatable) {
            if (!logoffThroughFirst(activatable))
                terminateSession();
        });
    });
}

void LogindSessionControl::askBus(const QString& method, std::function<void(const QStringList&)> then)
{
    const QDBusPendingCall names = m_session.asyncCall(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), method));
    auto* watcher = new QDBusPendingCallWatcher(names, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [then = std::move(then)](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QStringList> reply = *finished;
        then(reply.isError() ? QStringList() : reply.value());
    });
}

bool LogindSessionControl::logoffThroughFirst(const QStringList& names)
{
    for (const SessionManager& manager : sessionManagers()) {
        const QString service = QString::fromLatin1(manager.service);
        if (!names.contains(service))
            continue;
        QDBusMessage message = QDBusMessage::createMethodCall(service, QString::fromLatin1(manager.path),
            QString::fromLatin1(manager.interface), QString::fromLatin1(manager.method));
        message.setArguments(manager.args);
        warnIfRefused(m_session.asyncCall(message), this, service + QStringLiteral(" logout refused"));
        return true;
    }
    return false;
}

void LogindSessionControl::terminateSession()
{
    if (m_sessionId.isEmpty()) {
        qWarning("Cannot log off: no session manager runs and XDG_SESSION_ID is not set");
        return;
    }
    callLogind(QStringLiteral("TerminateSession"), {m_sessionId});
}

#include "moc_LogindSessionControl.cpp"
