#pragma once

#include "platform/SecretStore.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/WaitUntil.h"

#include <QObject>

#include <functional>
#include <optional>

// A private session bus for this test process, with GNOME Keyring as its
// Secret Service when asked. Qt and libsecret each find the session bus once
// per process, by DBUS_SESSION_BUS_ADDRESS, so it must come before either is
// used, and one process serves one test (as ctest runs them).
class KeyringBus {
public:
    explicit KeyringBus(bool withKeyring = true)
    {
        m_valid = m_bus.isValid() && (!withKeyring || m_bus.startKeyring());
        if (m_valid)
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
    }

    bool isValid() const { return m_valid; }
    QString error() const { return m_bus.error(); }
    PrivateBus& bus() { return m_bus; }

private:
    PrivateBus m_bus;
    bool m_valid = false;
};

// Waits (bounded) for one answer of the store.
inline SecretStore::Answer answerOf(const std::function<void(QObject*, SecretStore::Done)>& call)
{
    QObject context;
    std::optional<SecretStore::Answer> got;
    call(&context, [&](const SecretStore::Answer& answer) { got = answer; });
    waitUntil([&] { return got.has_value(); }, 15000);
    return got.value_or(SecretStore::Answer{false, false, {}, QStringLiteral("no answer in 15 s")});
}
