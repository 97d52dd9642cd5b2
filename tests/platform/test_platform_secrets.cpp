// The secret store through QtKeychain against a real GNOME Keyring on a
// private session bus, and without any Secret Service.
#include "platform/QtKeychainSecretStore.h"
#include "tests/common/KeyringBus.h"
#include "tests/common/TestApplication.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// One entry with a key and a readable label. Its key is the attribute value the listing searches
// for, and its label is the text the user sees.
const SecretStore::Entry kEntry{QStringLiteral("pop3:alice@mail.example:995"),
    QStringLiteral("Kalvex! POP3 password for alice@mail.example:995")};

// What the keyring's own tools show: every item's label and secret.
QString keyringListing(const PrivateBus& bus)
{
    QProcess tool;
    // The tool gets the private bus's environment, so it sees only the test keyring.
    tool.setProcessEnvironment(bus.environment());
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("search"), QStringLiteral("--all"),
                                                   QStringLiteral("user"), kEntry.key});
    // Both output streams are joined so that whatever the tool prints can be matched as plain
    // text.
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
}

} // namespace

TEST(SecretStore, WritesReadsAndRemovesAnEntryInTheRealKeyring)
{
    ensureTestApplication<QCoreApplication>();
    KeyringBus keyring;
    ASSERT_TRUE(keyring.isValid()) << qPrintable(keyring.error());
    QtKeychainSecretStore store;
    EXPECT_TRUE(store.isAvailable());

    // Before any write, the entry must come back as not found rather than as a plain failure.
    const auto missing = answerOf([&](QObject* c, SecretStore::Done d) { store.read(kEntry, c, d); });
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.notFound) << qPrintable(missing.error);

    // The password mixes a non-ASCII letter, a space, a quote and a backslash, so the round trip
    // shows that nothing is escaped or re-encoded on the way.
    const QString password = QStringLiteral("pä ss\"word\\1");
    const auto written = answerOf([&](QObject* c, SecretStore::Done d) { store.write(kEntry, password, c, d); });
    ASSERT_TRUE(written.ok) << qPrintable(written.error);
    const auto read = answerOf([&](QObject* c, SecretStore::Done d) { store.read(kEntry, c, d); });
    ASSERT_TRUE(read.ok) << qPrintable(read.error);
    EXPECT_EQ(read.secret, password);
    // The user finds it in the keyring's own tool under its label.
    const QString listing = keyringListing(keyring.bus());
    EXPECT_TRUE(listing.contains(QStringLiteral("label = ") + kEntry.label)) << qPrintable(listing);
    EXPECT_TRUE(listing.contains(QStringLiteral("secret = ") + password)) << qPrintable(listing);

    // The same key under another label is another entry: nothing leaks.
    const auto other = answerOf([&](QObject* c, SecretStore::Done d) {
        store.read({kEntry.key, QStringLiteral("Kalvex! SMTP password for alice@mail.example:995")}, c, d);
    });
    EXPECT_FALSE(other.ok);

    const auto removed = answerOf([&](QObject* c, SecretStore::Done d) { store.remove(kEntry, c, d); });
    EXPECT_TRUE(removed.ok) << qPrintable(removed.error);
    const auto gone = answerOf([&](QObject* c, SecretStore::Done d) { store.read(kEntry, c, d); });
    EXPECT_TRUE(gone.notFound);
    // After removal the label must be gone from the keyring itself, not only from the store's own
    // answer.
    EXPECT_FALSE(keyringListing(keyring.bus()).contains(kEntry.label));
}

TEST(SecretStore, WithoutASecretServiceNothingIsKeptAnywhere)
{
    ensureTestApplication<QCoreApplication>();
    // Here the bus has no Secret Service, so the store must report itself unavailable and every
    // call must fail with a message.
    KeyringBus bus(false);
    ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
    QtKeychainSecretStore store;
    EXPECT_FALSE(store.isAvailable());
    const auto written = answerOf([&](QObject* c, SecretStore::Done d) { store.write(kEntry, QStringLiteral("pw"), c, d); });
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(written.error.isEmpty());
    const auto read = answerOf([&](QObject* c, SecretStore::Done d) { store.read(kEntry, c, d); });
    EXPECT_FALSE(read.ok);
    EXPECT_FALSE(read.notFound) << "no store is not an empty store";
}
