#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Tells the program when the local clock changed in a way that its clocks
// cannot see by reading the time: the computer resumed from suspend
// (logind's PrepareForSleep(false) on the system bus) or the system's time
// zone changed (timedated's Timezone property, or /etc/localtime replaced).
// Before reporting a zone change it makes the C library and Qt read the
// zone again. Without a system bus only the file is watched.
class SystemTimeWatcher : public QObject {
    Q_OBJECT
public:
    explicit SystemTimeWatcher(const QDBusConnection& bus, QString localtimePath = QStringLiteral("/etc/localtime"),
        QObject* parent = nullptr);

signals:
    void resumed();
    void zoneChanged();

private slots:
    void onPrepareForSleep(bool sleeping);
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void checkLocaltime();
    void reportZoneChange();
    QByteArray localtimeIdentity() const;

    QString m_localtimePath;
    QFileSystemWatcher m_files;
    QByteArray m_localtime;
};
