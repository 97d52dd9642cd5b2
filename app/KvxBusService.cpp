#include "app/KvxBusService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>

namespace {

// A running copy answers at once; a copy that hangs must not keep the
// second start waiting for D-Bus's default 25 seconds.
constexpr int kAskTimeoutMs = 5000;

} // namespace

KvxBusService::KvxBusService(const QDBusConnection& bus, std::function<void()> showProperties, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_showProperties(std::move(showProperties))
{
    if (!m_bus.isConnected())
        return;
    m_registered = m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots);
    if (m_registered)
        m_bus.registerService(kName);
}

KvxBusService::~KvxBusService()
{
    if (!m_registered)
        return;
    m_bus.unregisterObject(kPath);
    m_bus.unregisterService(kName);
}

QString KvxBusService::uniqueName() const
{
    return m_bus.isConnected() ? m_bus.baseService() : QString();
}

void KvxBusService::ShowProperties()
{
    QTimer::singleShot(0, this, [this] {
        if (m_showProperties)
            m_showProperties();
    });
}

bool KvxBusService::askToShowProperties(const QDBusConnection& bus, const QString& service)
{
    if (!bus.isConnected() || service.isEmpty())
        return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(service, kPath, kInterface, QStringLiteral("ShowProperties"));
    return bus.call(call, QDBus::Block, kAskTimeoutMs).type() == QDBusMessage::ReplyMessage;
}
