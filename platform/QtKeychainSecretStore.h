#pragma once

#include "platform/SecretStore.h"

// The secret store through QtKeychain, which speaks the Secret Service
// protocol (through libsecret) or to KWallet. QtKeychain shows an entry
// under its service name, so the label serves as the service; key and label
// together find the entry again. It never falls back to a plain file.
class QtKeychainSecretStore final : public SecretStore {
public:
    bool isAvailable() const override;
    void write(const Entry& entry, const QString& secret, QObject* context, Done done) override;
    void read(const Entry& entry, QObject* context, Done done) override;
    void remove(const Entry& entry, QObject* context, Done done) override;
};
