#pragma once

#include "platform/SecretStore.h"
#include "settings/Settings.h"

#include <QObject>
#include <QString>

#include <functional>

class RegistryHive;

// Where the two mail passwords live. In memory Pas and SmtpPas hold a
// password the hive still keeps scrambled (a hive from before the secret
// store, or a password typed since); empty, the password is in the secret
// store, under an entry for its user, server and port.
class MailPasswords {
public:
    enum class Which { Pop3, Smtp };

    // "pop3:alice@mail.example:995", shown as "Kalvex! POP3 password for
    // alice@mail.example:995".
    static SecretStore::Entry entry(Which which, const Settings& settings);
    // "alice@mail.example", for the failure line.
    static QString account(Which which, const Settings& settings);

    // After a save: writes each password held in memory into the store and,
    // once the store has confirmed it, empties its hive value and the
    // memory. A value that changed in the meantime stays as it is. Without
    // a store, or when the store refuses, nothing changes: the scrambled
    // value stays in use. done (optional) follows each attempt with whether
    // the password moved.
    static void moveToStore(Settings& settings, SecretStore& store, RegistryHive& hive, QObject* context,
        std::function<void(Which, bool moved)> done = {});

    // The password an action needs: from memory when held there (or not
    // needed), else from the store, asynchronously and for at most
    // timeoutMs. failure is empty on success, else the failure line's text.
    using Fetched = std::function<void(const QString& password, const QString& failure)>;
    static void fetch(Which which, const Settings& settings, SecretStore* store, QObject* context, int timeoutMs,
        Fetched done);
};
