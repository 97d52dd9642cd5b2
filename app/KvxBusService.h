#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>

class EvTable;
class KvxBusHost;

// The running copy on the session bus: the name org.kalvex.Kalvex, and at
// /org/kalvex/Kalvex the interface org.kalvex.Kalvex1 (docs/org.kalvex.Kalvex1.xml):
// the events as JSON and changes to them, the tray's Disable, the clock,
// the Properties dialog (a second start asks for it), and a signal for each
// event that fires. A call that cannot be done gets an error reply with a
// message and changes nothing.
class KvxBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kalvex.Kalvex1")
    Q_PROPERTY(bool Enabled READ enabled WRITE setEnabledProperty)
public:
    static inline const QString kName = QStringLiteral("org.kalvex.Kalvex");
    static inline const QString kPath = QStringLiteral("/org/kalvex/Kalvex");
    static inline const QString kInterface = QStringLiteral("org.kalvex.Kalvex1");
    // The error replies.
    static inline const QString kInvalid = QStringLiteral("org.kalvex.Kalvex1.Error.InvalidEvent");
    static inline const QString kUnknown = QStringLiteral("org.kalvex.Kalvex1.Error.UnknownEvent");
    static inline const QString kBusy = QStringLiteral("org.kalvex.Kalvex1.Error.EditorOpen");
    static inline const QString kFailed = QStringLiteral("org.kalvex.Kalvex1.Error.Failed");

    KvxBusService(const QDBusConnection& bus, KvxBusHost& host, QObject* parent = nullptr);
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

    bool enabled() const;
    void setEnabledProperty(bool enabled) { SetEnabled(enabled); }

public slots:
    // The dialog runs from the event loop, after the call has been
    // answered: it is modal and would keep the caller waiting.
    void ShowProperties();
    QString ListEvents();
    qulonglong AddEvent(const QString& json);
    // A JSON array of events, all or none; events whose EvUID the table
    // has already are left out. The identities of the events added.
    QList<qulonglong> AddEvents(const QString& json);
    void UpdateEvent(qulonglong id, const QString& json);
    void RemoveEvent(qulonglong id);
    void SetEnabled(bool enabled);
    void ShowClock(bool show);

public:
    // Told by the program: the signal EventFired, and the change of the
    // Enabled property.
    void eventFired(quint64 id, const QString& name, int type);
    void eventsEnabledChanged(bool enabled);

signals:
    void EventFired(qulonglong id, const QString& name, int type);

private:
    // Runs edit through the host; on failure sends the error reply, with
    // editError as its name when edit itself refused.
    bool change(const std::function<bool(EvTable&, QString*)>& edit, const QString& editError);
    void refuse(const QString& errorName, const QString& message);

    QDBusConnection m_bus;
    KvxBusHost& m_host;
    bool m_registered = false;
};
