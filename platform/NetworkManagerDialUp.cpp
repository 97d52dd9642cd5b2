#include "platform/NetworkManagerDialUp.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QtDebug>

namespace {

const QString kNetworkManagerService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kActiveInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");

// Each question to NetworkManager is answered at once when it runs; a hung
// service must not hold the user interface for long.
constexpr int kReplyTimeoutMs = 1000;

QDBusMessage getProperty(const QDBusConnection& bus, const QString& path, const QString& interface, const QString& name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        kNetworkManagerService, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments({interface, name});
    // A system without NetworkManager has nothing to hang up: never start it.
    message.setAutoStartService(false);
    return bus.call(message, QDBus::Block, kReplyTimeoutMs);
}

QVariant replyValue(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

bool isTimeout(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ErrorMessage
        && (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply")
            || reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.Timeout"));
}

} // namespace

NetworkManagerDialUp::NetworkManagerDialUp(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

bool NetworkManagerDialUp::isDialUpType(const QString& type)
{
    static const QStringList kinds{QStringLiteral("gsm"), QStringLiteral("cdma"), QStringLiteral("pppoe"),
        QStringLiteral("bluetooth"), QStringLiteral("adsl"), QStringLiteral("ppp")};
    return kinds.contains(type);
}

bool NetworkManagerDialUp::enumerateConnections(QList<Connection>& connections)
{
    connections.clear();
    if (!m_bus.isConnected())
        return false;
    const QDBusMessage reply =
        getProperty(m_bus, kManagerPath, QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("ActiveConnections"));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning("Dial-up connections cannot be listed: %s", qPrintable(reply.errorMessage()));
        return false;
    }
    const QList<QDBusObjectPath> paths = qdbus_cast<QList<QDBusObjectPath>>(replyValue(reply));
    for (const QDBusObjectPath& path : paths) {
        const QDBusMessage typeReply = getProperty(m_bus, path.path(), kActiveInterface, QStringLiteral("Type"));
        // A connection that closed since the list was read is simply not up
        // any more; a service that stops answering ends the listing.
        if (isTimeout(typeReply)) {
            connections.clear();
            return false;
        }
        const QString type = replyValue(typeReply).toString();
        if (isDialUpType(type))
            connections.append({path.path(), type});
    }
    return true;
}

void NetworkManagerDialUp::hangUp(const QString& handle)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        kNetworkManagerService, kManagerPath, QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("DeactivateConnection"));
    message.setArguments({QVariant::fromValue(QDBusObjectPath(handle))});
    message.setAutoStartService(false);
    // The answer is of no use: a refusal or a connection gone already is
    // not reported.
    if (!m_bus.send(message))
        qWarning("Dial-up connection %s cannot be hung up: no system bus", qPrintable(handle));
}
