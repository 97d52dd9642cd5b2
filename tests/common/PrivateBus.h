#pragma once

#include <QDBusConnection>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

class QProcess;

// A D-Bus daemon of the test's own, listening in a temporary folder, with
// services stood up by python3-dbusmock: its templates (logind,
// networkmanager, timedated, ...) or a bare name whose methods the test adds.
// It stands in for the system bus and the session bus alike. Every process it
// starts is stopped when it goes.
//
// Typical use:
//     PrivateBus bus;
//     ASSERT_TRUE(bus.isValid()) << bus.error();
//     ASSERT_TRUE(bus.startTemplate("logind"));
//     ... code under test connects to bus.address() ...
//     auto calls = bus.waitForCalls(logind1, "/org/freedesktop/login1", "PowerOff");
class PrivateBus {
public:
    // One call a mock received, as org.freedesktop.DBus.Mock.GetCalls lists it.
    struct Call {
        QString method;
        QVariantList args;
    };

    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    QString address() const { return m_address; }
    // A connection of the test's own to the bus, for the calls below and for
    // code under test that takes a connection.
    QDBusConnection connection() const;
    // A fresh connection under a new name: code under test may own it.
    QDBusConnection newConnection() const;

    // Environment for a program under test: both bus addresses point here.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // Starts `python3 -m dbusmock --template NAME` and waits until its bus
    // name is owned. parameters go to the template as its JSON parameters.
    bool startTemplate(const QString& name, const QString& busName, const QString& parametersJson = QString());
    // Starts a bare mock owning busName with one object at path whose main
    // interface is interface; add methods with addMethod.
    bool startMock(const QString& busName, const QString& path, const QString& interface);
    // Stops the mock started last and waits until busName has no owner.
    bool stopLastMock(const QString& busName);

    // Mock control, through org.freedesktop.DBus.Mock on the object at path.
    bool addMethod(const QString& busName, const QString& path, const QString& interface, const QString& method,
        const QString& inSig, const QString& outSig, const QString& code);
    // Asks the mock object at mockPath to add an object at newPath with
    // properties on interface and no methods.
    bool addObject(const QString& busName, const QString& mockPath, const QString& newPath, const QString& interface,
        const QVariantMap& properties);
    // Sets a property through org.freedesktop.DBus.Properties.Set.
    bool setProperty(const QString& busName, const QString& path, const QString& interface, const QString& name,
        const QVariant& value);
    bool emitSignal(const QString& busName, const QString& path, const QString& interface, const QString& name,
        const QString& signature, const QVariantList& args);
    QList<Call> calls(const QString& busName, const QString& path) const;
    bool clearCalls(const QString& busName, const QString& path);
    // Waits (bounded, running the event loop) until the object has received
    // method at least `count` times; returns the calls of that method.
    QList<Call> waitForCalls(const QString& busName, const QString& path, const QString& method, int count = 1,
        int timeoutMs = 10000) const;

    bool hasOwner(const QString& busName) const;

    // GNOME Keyring as the bus's Secret Service (org.freedesktop.secrets),
    // with an unlocked default collection kept in a folder of the bus's own;
    // returns once the name is owned. Stopping it (or the bus going) takes
    // the secrets with it.
    bool startKeyring();
    bool stopKeyring();

    // Puts a service into the bus's service folder: the first call to
    // busName starts a mock there with one object at path whose interface
    // has the given methods (name, input signature), each recording its
    // calls. The mock goes when the bus does.
    bool addActivatableMock(const QString& busName, const QString& path, const QString& interface,
        const QList<QPair<QString, QString>>& methods);
    // Adds a property to a running mock's object (AddProperty).
    bool addProperty(const QString& busName, const QString& path, const QString& interface, const QString& name,
        const QVariant& value);

private:
    bool startDaemon();
    QString servicesFolder() const;
    bool startMockProcess(const QStringList& arguments, const QString& busName);
    bool callMock(const QString& busName, const QString& path, const QString& method, const QVariantList& args);

    QTemporaryDir m_dir;
    QString m_address;
    QString m_connectionName;
    QString m_error;
    bool m_valid = false;
    std::unique_ptr<QProcess> m_daemon;
    std::vector<std::unique_ptr<QProcess>> m_mocks;
    QStringList m_activatable;
    qint64 m_keyringPid = 0;
};
