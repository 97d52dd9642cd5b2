#pragma once

#include "platform/SecretStore.h"

#include <QMap>
#include <QStringList>

// A secret store under the test's control: entries in memory by key, answers
// queued to the event loop, or held back for as long as the test wants.
class FakeSecretStore final : public SecretStore {
public:
    bool available = true;
    // Calls never answer (a store that hangs).
    bool holdAnswers = false;
    // Non-empty: every call fails with this error.
    QString failWith;
    QMap<QString, QString> entries;
    QMap<QString, QString> labels;
    QStringList calls; // "read KEY", "write KEY", "remove KEY"

    bool isAvailable() const override { return available; }

    void write(const Entry& entry, const QString& secret, QObject* context, Done done) override
    {
        calls.append(QStringLiteral("write ") + entry.key);
        answer(context, std::move(done), [this, entry, secret] {
            entries.insert(entry.key, secret);
            labels.insert(entry.key, entry.label);
            return Answer{true, false, {}, {}};
        });
    }

    void read(const Entry& entry, QObject* context, Done done) override
    {
        calls.append(QStringLiteral("read ") + entry.key);
        answer(context, std::move(done), [this, entry] {
            if (!entries.contains(entry.key))
                return Answer{false, true, {}, QStringLiteral("the store holds no entry for it")};
            return Answer{true, false, entries.value(entry.key), {}};
        });
    }

    void remove(const Entry& entry, QObject* context, Done done) override
    {
        calls.append(QStringLiteral("remove ") + entry.key);
        answer(context, std::move(done), [this, entry] {
            entries.remove(entry.key);
            labels.remove(entry.key);
            return Answer{true, false, {}, {}};
        });
    }

private:
    template <typename Act>
    void answer(QObject* context, Done done, Act act)
    {
        if (holdAnswers)
            return;
        QMetaObject::invokeMethod(
            context,
            [this, done = std::move(done), act] {
                if (!available || !failWith.isEmpty()) {
                    done(Answer{false, false, {}, available ? failWith : QStringLiteral("no secret store answers")});
                    return;
                }
                done(act());
            },
            Qt::QueuedConnection);
    }
};
