#include "platform/QtKeychainSecretStore.h"

#include "platform/EmbeddedModule.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QtDebug>


// The module's file, put into the program by the build (platform/CMakeLists.txt).
extern "C" const char _binary_kvx_keychain_module_so_start[];
extern "C" const char _binary_kvx_keychain_module_so_end[];

namespace {

using MakeJobs = SecretStore* (*)();

const EmbeddedModule::Entry<MakeJobs>& jobsMaker()
{
    static const auto maker = EmbeddedModule::load<MakeJobs>("kalvex-keychain", _binary_kvx_keychain_module_so_start,
        _binary_kvx_keychain_module_so_end, "kvx_make_keychain_jobs", "no secret store");
    return maker;
}

} // namespace

QtKeychainSecretStore::QtKeychainSecretStore() = default;
QtKeychainSecretStore::~QtKeychainSecretStore() = default;

bool QtKeychainSecretStore::isAvailable() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    if (bus.interface()->isServiceRegistered(name))
        return true;
    // A desktop may start its keyring on the first call.
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

SecretStore* QtKeychainSecretStore::jobs(QObject* context, const Done& done)
{
    if (!m_jobs && jobsMaker().call)
        m_jobs.reset(jobsMaker().call());
    if (!m_jobs) {
        Answer answer;
        answer.error = QStringLiteral("the store cannot be reached: ") + jobsMaker().error;
        QMetaObject::invokeMethod(context, [done, answer] { done(answer); }, Qt::QueuedConnection);
    }
    return m_jobs.get();
}

void QtKeychainSecretStore::write(const Entry& entry, const QString& secret, QObject* context, Done done)
{
    if (SecretStore* store = jobs(context, done))
        store->write(entry, secret, context, std::move(done));
}

void QtKeychainSecretStore::read(const Entry& entry, QObject* context, Done done)
{
    if (SecretStore* store = jobs(context, done))
        store->read(entry, context, std::move(done));
}

void QtKeychainSecretStore::remove(const Entry& entry, QObject* context, Done done)
{
    if (SecretStore* store = jobs(context, done))
        store->remove(entry, context, std::move(done));
}
