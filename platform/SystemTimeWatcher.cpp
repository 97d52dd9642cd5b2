#include "platform/SystemTimeWatcher.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <ctime>

SystemTimeWatcher::SystemTimeWatcher(const QDBusConnection& bus, QString localtimePath, QObject* parent)
    : QObject(parent)
    , m_localtimePath(std::move(localtimePath))
{
    QDBusConnection connection = bus;
    if (connection.isConnected()) {
        connection.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
            SLOT(onPrepareForSleep(bool)));
        connection.connect(QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
            SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    }
    // The file is usually replaced rather than written, so its folder is
    // watched too.
    m_localtime = localtimeIdentity();
    m_files.addPath(QFileInfo(m_localtimePath).absolutePath());
    if (QFileInfo::exists(m_localtimePath))
        m_files.addPath(m_localtimePath);
    connect(&m_files, &QFileSystemWatcher::fileChanged, this, &SystemTimeWatcher::checkLocaltime);
    connect(&m_files, &QFileSystemWatcher::directoryChanged, this, &SystemTimeWatcher::checkLocaltime);
}

void SystemTimeWatcher::onPrepareForSleep(bool sleeping)
{
    if (!sleeping)
        emit resumed();
}

void SystemTimeWatcher::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
    const QStringList& invalidated)
{
    const QString timezone = QStringLiteral("Timezone");
    if (interface == QLatin1String("org.freedesktop.timedate1")
        && (changed.contains(timezone) || invalidated.contains(timezone)))
        reportZoneChange();
}

void SystemTimeWatcher::checkLocaltime()
{
    if (QFileInfo::exists(m_localtimePath) && !m_files.files().contains(m_localtimePath))
        m_files.addPath(m_localtimePath);
    const QByteArray now = localtimeIdentity();
    if (now == m_localtime)
        return;
    m_localtime = now;
    reportZoneChange();
}

// The C library reads the zone again only when TZ changes; a TZ set by the
// user stays as it is.
void SystemTimeWatcher::reportZoneChange()
{
    m_localtime = localtimeIdentity();
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", QByteArray(":") + QFile::encodeName(m_localtimePath));
        tzset();
        qunsetenv("TZ");
        tzset();
    }
    emit zoneChanged();
}

// Where the link points and what the file holds.
QByteArray SystemTimeWatcher::localtimeIdentity() const
{
    QFile file(m_localtimePath);
    QByteArray identity = QFile::encodeName(QFileInfo(m_localtimePath).symLinkTarget());
    if (file.open(QIODevice::ReadOnly))
        identity += file.readAll();
    return identity;
}

#include "moc_SystemTimeWatcher.cpp"
