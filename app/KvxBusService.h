#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

// The running copy on the session bus: the name org.kalvex.Kalvex, and at
// /org/kalvex/Kalvex the interface org.kalvex.Kalvex1, through which a
// second start asks for the Properties dialog instead of leaving unseen.
class KvxBusService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kalvex.Kalvex1")
public:
    static inline const QString kName = QStringLiteral("org.kalvex.Kalvex");
    static inline const QString kPath = QStringLiteral("/org/kalvex/Kalvex");
    static inline const QString kInterface = QStringLiteral("org.kalvex.Kalvex1");

    // showProperties runs from the event loop, after the call has been
    // answered: the dialog is modal and would keep the caller waiting.
    KvxBusService(const QDBusConnection& bus, std::function<void()> showProperties, QObject* parent = nullptr);
    ~KvxBusService() override;

    // Whether the object is on the bus (with or without the name: another
    // copy with files of its own may hold it).
    bool isRegistered() const { return m_registered; }
    // This connection's unique name, by which a later copy of the same
    // files reaches this one even when another copy owns the name.
    QString uniqueName() const;

    // A second start: asks the copy at service (a unique name, or kName) to
    // show its Properties dialog. False when nobody answered.
    static bool askToShowProperties(const QDBusConnection& bus, const QString& service);

public slots:
    void ShowProperties();

private:
    QDBusConnection m_bus;
    std::function<void()> m_showProperties;
    bool m_registered = false;
};
