#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The desktop's secret store (a Secret Service on the session bus: GNOME
// Keyring, KWallet, KeePassXC), holding one password per key. Every call is
// asynchronous: done follows once, never from inside the call, and not at
// all once `context` is gone.
class SecretStore {
public:
    struct Answer {
        bool ok = false;
        bool notFound = false; // the store answered: no entry for the key
        QString secret; // read: the password
        QString error; // why it failed, for the user
    };
    using Done = std::function<void(const Answer&)>;
    // key: what finds the entry; label: what the user sees in the store's
    // own tool. Both belong to the entry: a read needs the label it was
    // written with.
    struct Entry {
        QString key;
        QString label;
    };

    virtual ~SecretStore() = default;

    // Whether a Secret Service answers on the session bus now. Asks the bus,
    // never the store itself, so it returns at once.
    virtual bool isAvailable() const = 0;
    virtual void write(const Entry& entry, const QString& secret, QObject* context, Done done) = 0;
    virtual void read(const Entry& entry, QObject* context, Done done) = 0;
    virtual void remove(const Entry& entry, QObject* context, Done done) = 0;
};
