#include "platform/TimedatedTimeSetter.h"

#include "platform/DBusRefusal.h"

#include <QDBusMessage>
#include <QtDebug>

TimedatedTimeSetter::TimedatedTimeSetter(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

void TimedatedTimeSetter::setTime(const QDateTime& instant)
{
    if (!instant.isValid())
        return;
    if (!m_bus.isConnected()) {
        qWarning("Kalvex!: no system bus, the clock was not set");
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.timedate1"),
        QStringLiteral("/org/freedesktop/timedate1"), QStringLiteral("org.freedesktop.timedate1"),
        QStringLiteral("SetTime"));
    const qint64 usec = instant.toMSecsSinceEpoch() * 1000;
    call << QVariant::fromValue(usec) << false << false; // absolute, not interactive
    warnIfRefused(m_bus.asyncCall(call), this, QStringLiteral("Kalvex!: the clock was not set"));
}

#include "moc_TimedatedTimeSetter.cpp"
