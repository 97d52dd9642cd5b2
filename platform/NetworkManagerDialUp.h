#pragma once

#include "platform/DialUp.h"

#include <QDBusConnection>

// Dial-up connections as NetworkManager sees them, over the system bus: its
// active connections of the dial-up kinds, listed in its own order; a
// hang-up deactivates the active connection. Without NetworkManager or
// without a system bus nothing can be listed, so nothing is hung up.
class NetworkManagerDialUp final : public DialUp {
public:
    // bus: the system bus, or a private one in tests.
    explicit NetworkManagerDialUp(QDBusConnection bus = QDBusConnection::systemBus());

    bool enumerateConnections(QList<Connection>& connections) override;
    void hangUp(const QString& handle) override;

    // Active-connection types that are a dial-up line.
    static bool isDialUpType(const QString& type);

private:
    QDBusConnection m_bus;
};
