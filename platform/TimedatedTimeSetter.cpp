#include "platform/TimedatedTimeSetter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>

TimedatedTimeSetter::TimedatedTimeSetter(QObject* parent)
    : QObject(parent)
{
}

TimedatedTimeSetter::TimedatedTimeSetter(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
}

void TimedatedTimeSetter::setTime(const QDateTime& instant)
{
    if (!instant.isValid())
        return;
    if (!m_bus)
        m_bus = QDBusConnection::systemBus();
    QDBusConnection& bus = *m_bus;
    if (!bus.isConnected()) {
        qWarning("Kalvex!: no system bus, the clock was not set");
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.timedate1"),
        QStringLiteral("/org/freedesktop/timedate1"), QStringLiteral("org.freedesktop.timedate1"),
        QStringLiteral("SetTime"));
    const qint64 usec = instant.toMSecsSinceEpoch() * 1000;
    call << QVariant::fromValue(usec) << false << false; // absolute, not interactive
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<> reply = *finished;
        if (reply.isError())
            qWarning().noquote() << "Kalvex!: the clock was not set:" << reply.error().message();
        finished->deleteLater();
    });
}
