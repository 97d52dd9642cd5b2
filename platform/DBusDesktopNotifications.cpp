#include "platform/DBusDesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace {

const QString kNotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kAppName = QStringLiteral("Kalvex!");
const QString kIcon = QStringLiteral("org.kalvex.Kalvex");

QDBusMessage callOf(const QString& method)
{
    return QDBusMessage::createMethodCall(kNotificationsService, kPath, kInterface, method);
}

} // namespace

DBusDesktopNotifications::DBusDesktopNotifications(QDBusConnection bus, int timeoutMs, QObject* parent)
    : DesktopNotifications(parent)
    , m_bus(std::move(bus))
    , m_timeoutMs(timeoutMs)
{
    m_bus.connect(kNotificationsService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
        SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kNotificationsService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
        SLOT(onNotificationClosed(uint, uint)));
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), QStringList{kNotificationsService},
        QString(), this, SLOT(onOwnerChanged(QString, QString, QString)));
}

void DBusDesktopNotifications::getCapabilities(CapabilitiesDone done)
{
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(callOf(QStringLiteral("GetCapabilities")), m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        if (reply.isError())
            done(std::nullopt);
        else
            done(reply.value());
    });
}

void DBusDesktopNotifications::notify(const Request& request, NotifyDone done)
{
    QDBusMessage call = callOf(QStringLiteral("Notify"));
    QStringList actions;
    if (request.withActions) {
        actions << QStringLiteral("snooze") << QStringLiteral("Snooze 10 min") << QStringLiteral("dismiss")
                << QStringLiteral("Dismiss");
    }
    // No sound hint: the program plays the event's sound itself.
    const QVariantMap hints{
        { QStringLiteral("urgency"), QVariant::fromValue(uchar(request.critical ? 2 : 1)) },
        { QStringLiteral("desktop-entry"), QStringLiteral("org.kalvex.Kalvex") },
    };
    call << kAppName << request.replacesId << kIcon << request.summary << request.body << actions << hints
         << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<uint> reply = *call;
        if (reply.isError())
            done(std::nullopt);
        else
            done(quint32(reply.value()));
    });
}

void DBusDesktopNotifications::close(quint32 id)
{
    QDBusMessage call = callOf(QStringLiteral("CloseNotification"));
    call << id;
    m_bus.asyncCall(call, m_timeoutMs);
}

void DBusDesktopNotifications::onActionInvoked(uint id, const QString& actionKey)
{
    emit actionInvoked(id, actionKey);
}

void DBusDesktopNotifications::onNotificationClosed(uint id, [[maybe_unused]] uint reason)
{
    emit notificationClosed(id);
}

void DBusDesktopNotifications::onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    if (name == kNotificationsService && oldOwner != newOwner)
        emit serverChanged();
}

#include "moc_DBusDesktopNotifications.cpp"
