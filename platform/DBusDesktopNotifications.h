#pragma once

#include "platform/DesktopNotifications.h"

#include <QDBusConnection>

// The notification server on the session bus. Each call waits at most
// timeoutMs for its answer; a server that never answers counts as absent.
class DBusDesktopNotifications final : public DesktopNotifications {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 3000;

    explicit DBusDesktopNotifications(QDBusConnection bus, int timeoutMs = kDefaultTimeoutMs, QObject* parent = nullptr);

    void getCapabilities(CapabilitiesDone done) override;
    void notify(const Request& request, NotifyDone done) override;
    void close(quint32 id) override;

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);
    void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
};
