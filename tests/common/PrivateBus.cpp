#include "tests/common/PrivateBus.h"
#include "tests/common/WaitUntil.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUuid>

#include <csignal>

namespace {

// One method of org.freedesktop.DBus.Mock.AddObject's method list (a(ssss)).
struct MockMethod {
    QString name, inSig, outSig, code;
};

QDBusArgument& operator<<(QDBusArgument& arg, const MockMethod& m)
{
    arg.beginStructure();
    arg << m.name << m.inSig << m.outSig << m.code;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MockMethod& m)
{
    arg.beginStructure();
    arg >> m.name >> m.inSig >> m.outSig >> m.code;
    arg.endStructure();
    return arg;
}

} // namespace

Q_DECLARE_METATYPE(MockMethod)

namespace {

const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString kPython = QStringLiteral("/usr/bin/python3"); // Debian's, which has dbusmock

// A bus of our own: anything may be sent and owned, and only the services
// that a test puts into its service folder are started on demand.
const char kConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <servicedir>%2</servicedir>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

PrivateBus::PrivateBus()
    : m_connectionName(QStringLiteral("kvx-private-bus-") + QUuid::createUuid().toString(QUuid::Id128))
{
    qDBusRegisterMetaType<MockMethod>();
    qDBusRegisterMetaType<QList<MockMethod>>();
    m_valid = m_dir.isValid() && startDaemon();
}

PrivateBus::~PrivateBus()
{
    stopKeyring();
    // What the bus started on demand is not ours to wait for: it is told
    // to go by its process id.
    for (const QString& name : m_activatable) {
        QDBusConnectionInterface* bus = connection().interface();
        const uint pid = bus ? bus->servicePid(name).value() : 0;
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    for (auto& mock : m_mocks)
        stopProcess(*mock);
    if (m_daemon)
        stopProcess(*m_daemon);
}

bool PrivateBus::startDaemon()
{
    const QString socket = m_dir.path() + QStringLiteral("/bus");
    const QString configPath = m_dir.path() + QStringLiteral("/bus.conf");
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write ") + configPath;
        return false;
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("services"));
    config.write(QString::fromLatin1(kConfig).arg(socket, servicesFolder()).toUtf8());
    config.close();

    m_daemon = std::make_unique<QProcess>();
    m_daemon->setStandardErrorFile(m_dir.path() + QStringLiteral("/daemon.log"));
    m_daemon->start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon->waitForStarted(5000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon->errorString();
        return false;
    }
    // The daemon prints its address once it listens.
    QByteArray printed;
    QDeadlineTimer deadline(10000);
    while (!printed.contains('\n') && !deadline.hasExpired()) {
        m_daemon->waitForReadyRead(100);
        printed += m_daemon->readAllStandardOutput();
    }
    if (!printed.contains('\n')) {
        m_error = QStringLiteral("dbus-daemon printed no address");
        return false;
    }
    m_address = QString::fromUtf8(printed.left(printed.indexOf('\n'))).trimmed();
    if (!connection().isConnected()) {
        m_error = QStringLiteral("cannot connect to ") + m_address;
        return false;
    }
    return true;
}

QDBusConnection PrivateBus::connection() const
{
    QDBusConnection existing(m_connectionName);
    if (existing.isConnected())
        return existing;
    return QDBusConnection::connectToBus(m_address, m_connectionName);
}

QDBusConnection PrivateBus::newConnection() const
{
    return QDBusConnection::connectToBus(m_address, QStringLiteral("kvx-test-") + QUuid::createUuid().toString(QUuid::Id128));
}

QProcessEnvironment PrivateBus::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return base;
}

bool PrivateBus::hasOwner(const QString& busName) const
{
    QDBusConnectionInterface* bus = connection().interface();
    return bus && bus->isServiceRegistered(busName).value();
}

bool PrivateBus::startKeyring()
{
    const QString secrets = QStringLiteral("org.freedesktop.secrets");
    const QString home = m_dir.path() + QStringLiteral("/keyring/home");
    const QString runtime = m_dir.path() + QStringLiteral("/keyring/run");
    if (!QDir().mkpath(home) || !QDir().mkpath(runtime)
        || !QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        m_error = QStringLiteral("cannot make the keyring's folders");
        return false;
    }
    // --unlock reads the login password from standard input; the daemon
    // forks, and the process started here leaves once it is up.
    QProcess launcher;
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    launcher.setProcessEnvironment(env);
    launcher.setStandardOutputFile(m_dir.path() + QStringLiteral("/keyring/env"));
    launcher.setStandardErrorFile(m_dir.path() + QStringLiteral("/keyring/log"));
    launcher.start(QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!launcher.waitForStarted(5000)) {
        m_error = QStringLiteral("gnome-keyring-daemon did not start: ") + launcher.errorString();
        return false;
    }
    launcher.write("test");
    launcher.closeWriteChannel();
    launcher.waitForFinished(10000);
    if (!waitUntil([&] { return hasOwner(secrets); }, 10000)) {
        m_error = QStringLiteral("no Secret Service on the bus");
        return false;
    }
    m_keyringPid = connection().interface()->servicePid(secrets).value();
    return m_keyringPid > 0;
}

bool PrivateBus::stopKeyring()
{
    if (m_keyringPid <= 0)
        return true;
    ::kill(pid_t(m_keyringPid), SIGTERM);
    m_keyringPid = 0;
    return waitUntil([&] { return !hasOwner(QStringLiteral("org.freedesktop.secrets")); }, 10000);
}

bool PrivateBus::startMockProcess(const QStringList& arguments, const QString& busName)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(kPython, QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
    const bool started = process->waitForStarted(5000);
    QProcess* raw = process.get();
    m_mocks.push_back(std::move(process));
    if (!started) {
        m_error = QStringLiteral("dbusmock did not start: ") + raw->errorString();
        return false;
    }
    if (!waitUntil([&] { return hasOwner(busName) || raw->state() == QProcess::NotRunning; }, 15000)
        || !hasOwner(busName)) {
        m_error = QStringLiteral("dbusmock never took ") + busName;
        return false;
    }
    return true;
}

bool PrivateBus::startTemplate(const QString& name, const QString& busName, const QString& parametersJson)
{
    QStringList arguments{QStringLiteral("--template"), name};
    if (!parametersJson.isEmpty())
        arguments << QStringLiteral("--parameters") << parametersJson;
    return startMockProcess(arguments, busName);
}

bool PrivateBus::startMock(const QString& busName, const QString& path, const QString& interface)
{
    return startMockProcess({QStringLiteral("--session"), busName, path, interface}, busName);
}

bool PrivateBus::stopLastMock(const QString& busName)
{
    if (m_mocks.empty())
        return false;
    stopProcess(*m_mocks.back());
    m_mocks.pop_back();
    return waitUntil([&] { return !hasOwner(busName); }, 10000);
}

bool PrivateBus::callMock(const QString& busName, const QString& path, const QString& method, const QVariantList& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(busName, path, kMockInterface, method);
    message.setArguments(args);
    const QDBusMessage reply = connection().call(message, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_error = method + QStringLiteral(": ") + reply.errorMessage();
        return false;
    }
    return true;
}

bool PrivateBus::addMethod(const QString& busName, const QString& path, const QString& interface,
    const QString& method, const QString& inSig, const QString& outSig, const QString& code)
{
    return callMock(busName, path, QStringLiteral("AddMethod"), {interface, method, inSig, outSig, code});
}

bool PrivateBus::addObject(const QString& busName, const QString& mockPath, const QString& newPath,
    const QString& interface, const QVariantMap& properties)
{
    return callMock(busName, mockPath, QStringLiteral("AddObject"),
        {newPath, interface, properties, QVariant::fromValue(QList<MockMethod>())});
}

bool PrivateBus::setProperty(const QString& busName, const QString& path, const QString& interface,
    const QString& name, const QVariant& value)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        busName, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    message.setArguments({interface, name, QVariant::fromValue(QDBusVariant(value))});
    const QDBusMessage reply = connection().call(message, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_error = QStringLiteral("Set: ") + reply.errorMessage();
        return false;
    }
    return true;
}

bool PrivateBus::emitSignal(const QString& busName, const QString& path, const QString& interface,
    const QString& name, const QString& signature, const QVariantList& args)
{
    return callMock(busName, path, QStringLiteral("EmitSignal"), {interface, name, signature, args});
}

bool PrivateBus::clearCalls(const QString& busName, const QString& path)
{
    return callMock(busName, path, QStringLiteral("ClearCalls"), {});
}

QList<PrivateBus::Call> PrivateBus::calls(const QString& busName, const QString& path) const
{
    const QDBusMessage reply = connection().call(
        QDBusMessage::createMethodCall(busName, path, kMockInterface, QStringLiteral("GetCalls")), QDBus::Block, 10000);
    QList<Call> calls;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return calls;
    // a(tsav): time stamp, method name, arguments.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Call call;
        quint64 stamp = 0;
        list.beginStructure();
        list >> stamp >> call.method >> call.args;
        list.endStructure();
        calls.append(call);
    }
    list.endArray();
    return calls;
}

QList<PrivateBus::Call> PrivateBus::waitForCalls(
    const QString& busName, const QString& path, const QString& method, int count, int timeoutMs) const
{
    QList<Call> matching;
    waitUntil(
        [&] {
            matching.clear();
            for (const Call& call : calls(busName, path)) {
                if (call.method == method)
                    matching.append(call);
            }
            return matching.size() >= count;
        },
        timeoutMs);
    return matching;
}

QString PrivateBus::servicesFolder() const
{
    return m_dir.path() + QStringLiteral("/services");
}

// A dbusmock template of the test's own, loaded by the process the bus
// starts: the name, the object and its methods, each recording its calls.
bool PrivateBus::addActivatableMock(
    const QString& busName, const QString& path, const QString& interface, const QList<QPair<QString, QString>>& methods)
{
    const QString stem = QString(busName).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString templatePath = m_dir.path() + QLatin1Char('/') + stem + QStringLiteral(".py");
    QString code = QStringLiteral("BUS_NAME = '%1'\nMAIN_OBJ = '%2'\nMAIN_IFACE = '%3'\nSYSTEM_BUS = False\n"
                                  "def load(mock, parameters):\n    pass\n")
                       .arg(busName, path, interface);
    for (const auto& [method, inSig] : methods)
        code += QStringLiteral("    mock.AddMethod(MAIN_IFACE, '%1', '%2', '', '')\n").arg(method, inSig);
    const QString service = QStringLiteral("[D-BUS Service]\nName=%1\nExec=/usr/bin/env DBUS_SESSION_BUS_ADDRESS=%2 "
                                           "%3 -m dbusmock --session --template %4\n")
                                .arg(busName, m_address, kPython, templatePath);
    QFile py(templatePath);
    QFile entry(servicesFolder() + QLatin1Char('/') + busName + QStringLiteral(".service"));
    if (!py.open(QIODevice::WriteOnly) || py.write(code.toUtf8()) < 0 || !entry.open(QIODevice::WriteOnly)
        || entry.write(service.toUtf8()) < 0) {
        m_error = QStringLiteral("cannot write the service files for ") + busName;
        return false;
    }
    py.close();
    entry.close();
    m_activatable.append(busName);
    // The daemon reads its service folder again when told to.
    const QDBusMessage reply = connection().call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")),
        QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_error = QStringLiteral("ReloadConfig: ") + reply.errorMessage();
        return false;
    }
    return true;
}

bool PrivateBus::addProperty(const QString& busName, const QString& path, const QString& interface,
    const QString& name, const QVariant& value)
{
    return callMock(busName, path, QStringLiteral("AddProperty"), {interface, name, QVariant::fromValue(QDBusVariant(value))});
}
