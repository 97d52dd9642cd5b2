/*
 * Moves the POP3 and SMTP mail passwords out of the settings into a secret store, and reads them
 * back when a mail action needs one. moveToStore writes each non-empty password to the store. When
 * the store accepts it, the scrambled registry copy and the in-memory copy are cleared, but only
 * while both still hold what was written. fetch returns the in-memory password when there is one.
 * Otherwise it asks the store and ends with whichever comes first, the answer or a time-out, so
 * its callback runs at most once.
 */
#include "settings/MailPasswords.h"

#include "platform/Registry.h"
#include "settings/Encryptit.h"
#include "settings/SettingsStore.h"

#include <QDebug>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

QString& memoryValue(MailPasswords::Which which, Settings& settings)
{
    return which == MailPasswords::Which::Pop3 ? settings.Pas : settings.SmtpPas;
}

const QString& memoryValue(MailPasswords::Which which, const Settings& settings)
{
    return which == MailPasswords::Which::Pop3 ? settings.Pas : settings.SmtpPas;
}

QString hiveName(MailPasswords::Which which)
{
    return which == MailPasswords::Which::Pop3 ? QStringLiteral("Pas") : QStringLiteral("SmtpPas");
}

// Empties the hive value only while it still holds what was moved.
bool clearHiveValue(RegistryHive& hive, const QString& name, const QByteArray& moved)
{
    Registry registry(hive);
    if (!registry.openKey(SettingsStore::KeyPath, false))
        return false;
    const auto stored = registry.readStringData(name);
    // The value is emptied only after the stored bytes match, so a password saved again during the
    // store's wait is kept; a failed close also reports failure.
    const bool cleared = stored && *stored == moved && registry.writeStringData(name, QByteArray());
    return registry.closeKey() && cleared;
}

} // namespace

QString MailPasswords::account(Which which, const Settings& settings)
{
    return which == Which::Pop3 ? settings.User + u'@' + settings.Server
                                : settings.SmtpUser + u'@' + settings.SMTPServer;
}

SecretStore::Entry MailPasswords::entry(Which which, const Settings& settings)
{
    const bool pop3 = which == Which::Pop3;
    // The port is part of the key, so the same account on another port is a separate store entry.
    const QString where = account(which, settings) + u':' + QString::number(pop3 ? settings.Port : settings.SMTPPort);
    return {(pop3 ? QStringLiteral("pop3:") : QStringLiteral("smtp:")) + where,
        (pop3 ? QStringLiteral("Kalvex! POP3 password for ") : QStringLiteral("Kalvex! SMTP password for ")) + where};
}

void MailPasswords::moveToStore(Settings& settings, SecretStore& store, RegistryHive& hive, QObject* context,
    std::function<void(Which, bool moved)> done)
{
    for (Which which : {Which::Pop3, Which::Smtp}) {
        const QString password = memoryValue(which, settings);
        if (password.isEmpty())
            continue;
        if (!store.isAvailable()) {
            if (done)
                done(which, false);
            continue;
        }
        // The registry holds the Encrypt form, so this is what the answer compares against to see
        // whether the hive still holds this password.
        const QByteArray scrambled = Encrypt(password.toUtf8(), PasswordKey);
        store.write(entry(which, settings), password, context,
            [&settings, &hive, which, password, scrambled, done](const SecretStore::Answer& answer) {
                bool moved = false;
                if (!answer.ok) {
                    qWarning().noquote() << "The" << hiveName(which)
                                         << "password stays in the settings: the secret store refused it:"
                                         << answer.error;
                } else if (memoryValue(which, settings) == password
                    && clearHiveValue(hive, hiveName(which), scrambled)) {
                    memoryValue(which, settings).clear();
                    moved = true;
                }
                if (done)
                    done(which, moved);
            });
    }
}

void MailPasswords::fetch(
    Which which, const Settings& settings, SecretStore* store, QObject* context, int timeoutMs, Fetched done)
{
    const QString& inMemory = memoryValue(which, settings);
    // POP3 needs a password only when a user is set, SMTP only with SmtpAuth; otherwise the
    // in-memory value, possibly empty, goes back with no error.
    const bool needed = which == Which::Pop3 ? !settings.User.isEmpty() : settings.SmtpAuth;
    if (!inMemory.isEmpty() || !needed || !store) {
        done(inMemory, QString());
        return;
    }
    // Only %1 is filled here; each failure path fills the remaining %2 with its reason.
    const QString failure = QStringLiteral("The password for %1 could not be read from the secret store: %2")
                                .arg(account(which, settings));
    if (!store->isAvailable()) {
        done(QString(), failure.arg(QStringLiteral("no secret store answers")));
        return;
    }
    // Whichever comes first, the answer or the time-out, ends the wait.
    auto pending = std::make_shared<Fetched>(std::move(done));
    QTimer::singleShot(timeoutMs, context, [pending, failure] {
        if (auto waiting = std::exchange(*pending, nullptr))
            waiting(QString(), failure.arg(QStringLiteral("it did not answer in time")));
    });
    store->read(entry(which, settings), context, [pending, failure](const SecretStore::Answer& answer) {
        auto waiting = std::exchange(*pending, nullptr);
        if (!waiting)
            return;
        if (answer.ok)
            waiting(answer.secret, QString());
        else
            waiting(QString(), failure.arg(answer.error));
    });
}
