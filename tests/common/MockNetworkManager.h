#pragma once

#include "tests/common/PrivateBus.h"

#include <QDBusObjectPath>
#include <QList>
#include <QString>
#include <QStringList>

// NetworkManager stood up by python3-dbusmock's template on a private bus,
// with active connections that the test adds and removes. Hang-ups arrive
// as DeactivateConnection calls on the manager object.
class MockNetworkManager {
public:
    static constexpr const char* kService = "org.freedesktop.NetworkManager";
    static constexpr const char* kManagerPath = "/org/freedesktop/NetworkManager";

    explicit MockNetworkManager(PrivateBus& bus)
        : m_bus(bus)
    {
        m_valid = m_bus.startTemplate(QStringLiteral("networkmanager"), service());
    }

    bool isValid() const { return m_valid; }
    static QString service() { return QString::fromLatin1(kService); }
    static QString managerPath() { return QString::fromLatin1(kManagerPath); }

    // Adds an active connection of the given type at the end of the list and
    // returns its object path.
    QString addActive(const QString& type)
    {
        const QString path = QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/%1").arg(m_next++);
        if (!m_bus.addObject(service(), managerPath(), path,
                QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"),
                {{QStringLiteral("Type"), type}, {QStringLiteral("Id"), type + QStringLiteral(" line")},
                    {QStringLiteral("State"), quint32(2)}}))
            return {}; // the test's comparison shows it; bus.error() says why
        m_active.append(path);
        return publish() ? path : QString();
    }

    // Lists a path whose object does not exist: a connection that closed
    // between the listing and the question about it.
    bool addVanished()
    {
        m_active.append(QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/%1").arg(m_next++));
        return publish();
    }

    bool removeActive(const QString& path)
    {
        m_active.removeAll(path);
        return publish();
    }

    QStringList deactivated() const
    {
        QStringList paths;
        for (const PrivateBus::Call& call : m_bus.calls(service(), managerPath())) {
            if (call.method == QStringLiteral("DeactivateConnection"))
                paths.append(call.args.value(0).value<QDBusObjectPath>().path());
        }
        return paths;
    }

private:
    bool publish()
    {
        QList<QDBusObjectPath> paths;
        for (const QString& path : m_active)
            paths.append(QDBusObjectPath(path));
        return m_bus.setProperty(service(), managerPath(), QStringLiteral("org.freedesktop.NetworkManager"),
            QStringLiteral("ActiveConnections"), QVariant::fromValue(paths));
    }

    PrivateBus& m_bus;
    bool m_valid = false;
    int m_next = 100;
    QStringList m_active;
};
