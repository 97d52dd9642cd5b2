#pragma once

#include "platform/SecretStore.h"

#include <memory>

// The secret store through QtKeychain, which speaks the Secret Service
// protocol (through libsecret) or to KWallet. QtKeychain shows an entry
// under its service name, so the label serves as the service; key and label
// together find the entry again. It never falls back to a plain file.
//
// QtKeychain lives in a module of its own, loaded with the first job: most
// starts never touch a password, and the library's relocations and pages
// are paid at every start when the program is linked with it. The module is
// built into the program, so that a program file copied alone still reaches
// the store. When it cannot be loaded, every job fails and says why.
class QtKeychainSecretStore final : public SecretStore {
public:
    QtKeychainSecretStore();
    ~QtKeychainSecretStore() override;

    bool isAvailable() const override;
    void write(const Entry& entry, const QString& secret, QObject* context, Done done) override;
    void read(const Entry& entry, QObject* context, Done done) override;
    void remove(const Entry& entry, QObject* context, Done done) override;

private:
    // The module's jobs, made on first use; null when the module cannot be
    // loaded, and then done is told so from the event loop.
    SecretStore* jobs(QObject* context, const Done& done);

    std::unique_ptr<SecretStore> m_jobs;
};
