#include "app/KvxBusService.h"

#include "app/KvxBusHost.h"
#include "events/EvTable.h"
#include "events/EventEdits.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>
#include <QVariantMap>

namespace {

// A running copy answers at once; a copy that hangs must not keep the
// second start waiting for D-Bus's default 25 seconds.
constexpr int kAskTimeoutMs = 5000;

} // namespace

KvxBusService::KvxBusService(const QDBusConnection& bus, KvxBusHost& host, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_host(host)
{
    if (!m_bus.isConnected())
        return;
    m_registered = m_bus.registerObject(kPath, this,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties);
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
    QTimer::singleShot(0, this, [this] { m_host.showPropertiesOnRequest(); });
}

QString KvxBusService::ListEvents()
{
    return QString::fromUtf8(EventEdits::list(m_host.eventTable()));
}

qulonglong KvxBusService::AddEvent(const QString& json)
{
    quint64 id = 0;
    const bool done = change(
        [&](EvTable& table, QString* error) {
            const std::optional<quint64> added = EventEdits::add(table, json.toUtf8(), error);
            id = added.value_or(0);
            return added.has_value();
        },
        kInvalid);
    return done ? id : 0;
}

QList<qulonglong> KvxBusService::AddEvents(const QString& json)
{
    QList<qulonglong> ids;
    change(
        [&](EvTable& table, QString* error) {
            const std::optional<std::vector<quint64>> added = EventEdits::addAll(table, json.toUtf8(), error);
            if (added)
                ids = QList<qulonglong>(added->begin(), added->end());
            return added.has_value();
        },
        kInvalid);
    return ids;
}

void KvxBusService::UpdateEvent(qulonglong id, const QString& json)
{
    const bool known = m_host.eventTable().positionOf(id) >= 0;
    change([&](EvTable& table, QString* error) { return EventEdits::update(table, id, json.toUtf8(), error); },
        known ? kInvalid : kUnknown);
}

void KvxBusService::RemoveEvent(qulonglong id)
{
    change([&](EvTable& table, QString* error) { return EventEdits::remove(table, id, error); }, kUnknown);
}

void KvxBusService::SetEnabled(bool enabled)
{
    m_host.setEventsEnabled(enabled);
}

void KvxBusService::ShowClock(bool show)
{
    m_host.showClock(show);
}

bool KvxBusService::enabled() const
{
    return m_host.eventsEnabled();
}

bool KvxBusService::change(const std::function<bool(EvTable&, QString*)>& edit, const QString& editError)
{
    bool ran = false;
    bool editFailed = false;
    QString error;
    const bool done = m_host.applyOutsideChange(
        [&](EvTable& table, QString* why) {
            ran = true;
            editFailed = !edit(table, why);
            return !editFailed;
        },
        &error);
    if (!done)
        refuse(!ran ? kBusy : editFailed ? editError : kFailed, error);
    return done;
}

void KvxBusService::refuse(const QString& errorName, const QString& message)
{
    if (calledFromDBus())
        sendErrorReply(errorName, message);
}

void KvxBusService::eventFired(quint64 id, const QString& name, int type)
{
    emit EventFired(id, name, type);
}

void KvxBusService::eventsEnabledChanged(bool enabled)
{
    if (!m_registered)
        return;
    QDBusMessage changed = QDBusMessage::createSignal(
        kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    changed << kInterface << QVariantMap{{QStringLiteral("Enabled"), enabled}} << QStringList();
    m_bus.send(changed);
}

bool KvxBusService::askToShowProperties(const QDBusConnection& bus, const QString& service)
{
    if (!bus.isConnected() || service.isEmpty())
        return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(service, kPath, kInterface, QStringLiteral("ShowProperties"));
    return bus.call(call, QDBus::Block, kAskTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

#include "moc_KvxBusService.cpp"
