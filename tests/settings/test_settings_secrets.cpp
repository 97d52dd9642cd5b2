// The mail passwords' move from the hive into the secret store at a save, and
// their reading for an action: against a real GNOME Keyring on a private
// session bus, without any Secret Service, and with a fake store for the
// refusals.
#include "RecordingUserMessages.h"

#include "platform/FakeSecretStore.h"
#include "platform/MemoryHive.h"
#include "platform/QtKeychainSecretStore.h"
#include "platform/Registry.h"
#include "settings/Encryptit.h"
#include "settings/MailPasswords.h"
#include "settings/SettingsStore.h"
#include "tests/common/KeyringBus.h"
#include "tests/common/TestApplication.h"

#include <gtest/gtest.h>

namespace {

using Which = MailPasswords::Which;

Settings withPasswords()
{
    Settings settings;
    settings.User = QStringLiteral("alice");
    settings.Pas = QStringLiteral("alicepw");
    settings.Server = QStringLiteral("mail.example");
    settings.Port = 995;
    settings.SmtpAuth = true;
    settings.SmtpUser = QStringLiteral("alice@example.test");
    settings.SmtpPas = QStringLiteral("smtp pässword");
    settings.SMTPServer = QStringLiteral("smtp.example");
    settings.SMTPPort = 587;
    return settings;
}

class PasswordMove : public ::testing::Test {
protected:
    // The asynchronous store answers and waitUntil need an application object and its event loop.
    static void SetUpTestSuite() { ensureTestApplication<QCoreApplication>(); }

    std::optional<QByteArray> stored(const QString& name) { return storedIn(hive, name); }
    static std::optional<QByteArray> storedIn(RegistryHive& in, const QString& name)
    {
        Registry registry(in);
        // Gives nullopt when the key is missing. The checks below compare its result with bare
        // scrambled bytes, with no terminator.
        return registry.openKey(SettingsStore::KeyPath, false) ? registry.readStringData(name) : std::nullopt;
    }
    static QByteArray scrambled(const QString& password) { return Encrypt(password.toUtf8(), PasswordKey); }

    // A save, then the move; waits for the outcome of each password held
    // in memory.
    QMap<Which, bool> saveAndMove(Settings& settings, SecretStore& store)
    {
        // Counts only the non-empty passwords, because those are the only ones that get an answer.
        // With none held, the wait below succeeds at once.
        const int held = int(!settings.Pas.isEmpty()) + int(!settings.SmtpPas.isEmpty());
        EXPECT_TRUE(SettingsStore(hive, messages).SaveSettings(settings));
        QMap<Which, bool> moved;
        // The hive is passed in so the move can empty the stored value itself once the store has
        // confirmed.
        MailPasswords::moveToStore(settings, store, hive, &context, [&](Which which, bool ok) { moved[which] = ok; });
        EXPECT_TRUE(waitUntil([&] { return moved.size() == held; }, 15000));
        // One more pass of the event loop after the last answer, so work queued behind it runs
        // before the checks.
        QCoreApplication::processEvents();
        return moved;
    }

    MemoryHive hive;
    RecordingUserMessages messages;
    QObject context;
};

TEST_F(PasswordMove, ASaveMovesBothPasswordsIntoTheRealKeyringAndEmptiesTheHive)
{
    KeyringBus keyring;
    ASSERT_TRUE(keyring.isValid()) << qPrintable(keyring.error());
    QtKeychainSecretStore store;
    Settings settings = withPasswords();

    const auto moved = saveAndMove(settings, store);
    EXPECT_EQ(moved.value(Which::Pop3), true);
    EXPECT_EQ(moved.value(Which::Smtp), true);
    // After the move the hive still has the values, now empty: QByteArray() and not nullopt.
    EXPECT_EQ(stored(QStringLiteral("Pas")), QByteArray());
    EXPECT_EQ(stored(QStringLiteral("SmtpPas")), QByteArray());
    EXPECT_TRUE(settings.Pas.isEmpty() && settings.SmtpPas.isEmpty()) << "memory no longer holds them";
    const Settings original = withPasswords();
    // Entries are built from withPasswords(), because settings no longer holds the passwords.
    for (const auto& [which, password] : {std::pair{Which::Pop3, original.Pas}, std::pair{Which::Smtp, original.SmtpPas}}) {
        // which is copied through an init-capture, because a structured binding cannot be captured
        // before C++20.
        const auto answer = answerOf([&, which = which](QObject* c, SecretStore::Done d) {
            store.read(MailPasswords::entry(which, original), c, d);
        });
        EXPECT_TRUE(answer.ok) << qPrintable(answer.error);
        EXPECT_EQ(answer.secret, password);
    }

    // The next run reads empty values and asks the store.
    Settings loaded;
    ASSERT_TRUE(SettingsStore(hive, messages).LoadSettings(loaded));
    EXPECT_TRUE(loaded.Pas.isEmpty() && loaded.SmtpPas.isEmpty());
    // A sentinel, so that "no answer yet" can be told apart from success, which reports an empty
    // failure.
    QString fetched, failure = QStringLiteral("none yet");
    MailPasswords::fetch(Which::Pop3, loaded, &store, &context, 60000, [&](const QString& p, const QString& f) {
        fetched = p;
        failure = f;
    });
    ASSERT_TRUE(waitUntil([&] { return failure != QStringLiteral("none yet"); }, 15000));
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(fetched, original.Pas);

    // A save with nothing new in memory leaves the store alone.
    EXPECT_TRUE(saveAndMove(loaded, store).isEmpty());
    // The empty hive value is left as it was.
    EXPECT_EQ(stored(QStringLiteral("Pas")), QByteArray());
}

TEST_F(PasswordMove, WithoutASecretServiceTheScrambledValuesStay)
{
    // Passing false gives a bus on which no Secret Service answers.
    KeyringBus bus(false);
    ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
    QtKeychainSecretStore store;
    Settings settings = withPasswords();

    const auto moved = saveAndMove(settings, store);
    // A default of true makes a missing answer fail this check, as well as an explicit success.
    EXPECT_EQ(moved.value(Which::Pop3, true), false);
    EXPECT_EQ(moved.value(Which::Smtp, true), false);
    // Both scrambled forms remain in the hive.
    EXPECT_EQ(stored(QStringLiteral("Pas")), scrambled(QStringLiteral("alicepw")));
    EXPECT_EQ(stored(QStringLiteral("SmtpPas")), scrambled(QStringLiteral("smtp pässword")));
    // Memory keeps both passwords after the failed move.
    EXPECT_EQ(settings, withPasswords());
}

// The hive value is emptied only after the store confirmed, and only while
// it still holds what was moved.
TEST_F(PasswordMove, ARefusedOrOvertakenWriteLeavesTheHiveValue)
{
    struct Case {
        const char* name;
        QString failWith; // the store refuses
        QString typedMeanwhile; // a new password saved before the answer
    };
    const Case cases[] = {
        {"locked_and_declined", QStringLiteral("the store was not unlocked"), {}},
        {"write_error", QStringLiteral("Unknown error"), {}},
        {"new_password_meanwhile", {}, QStringLiteral("newer")},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh hive, so one case's writes cannot affect another's checks.
        MemoryHive local;
        FakeSecretStore store;
        store.failWith = c.failWith;
        Settings settings = withPasswords();
        ASSERT_TRUE(SettingsStore(local, messages).SaveSettings(settings));
        QMap<Which, bool> moved;
        MailPasswords::moveToStore(settings, store, local, &context, [&](Which which, bool ok) { moved[which] = ok; });
        // Because the answer is deferred, a second save can happen between the request and the
        // answer.
        EXPECT_TRUE(moved.isEmpty()) << c.name << ": the answer never comes at once";
        if (!c.typedMeanwhile.isEmpty()) {
            settings.Pas = c.typedMeanwhile;
            // The hive now holds the newer password, so the confirmed move of "alicepw" must not
            // empty it.
            ASSERT_TRUE(SettingsStore(local, messages).SaveSettings(settings));
        }
        ASSERT_TRUE(waitUntil([&] { return moved.size() == 2; })) << c.name;
        EXPECT_FALSE(moved.value(Which::Pop3)) << c.name;
        // In the overtaken case the expected value is the newer password, still scrambled in the
        // hive and still in memory.
        const QString expected = c.typedMeanwhile.isEmpty() ? QStringLiteral("alicepw") : c.typedMeanwhile;
        EXPECT_EQ(storedIn(local, QStringLiteral("Pas")), scrambled(expected)) << c.name;
        EXPECT_EQ(settings.Pas, expected) << c.name;
        // With no failWith the fake store accepts, so the SMTP move succeeds even though the POP3
        // one was overtaken.
        EXPECT_EQ(moved.value(Which::Smtp), c.failWith.isEmpty()) << c.name;
    }
}

// An action's password: from memory while held there, else from the store;
// anything the store cannot give fails with the line that says why.
TEST_F(PasswordMove, AnActionReadsTheStoreOnlyForAPasswordNotInMemory)
{
    struct Case {
        const char* name;
        Which which;
        bool inMemory;
        bool available;
        bool hasEntry;
        QString failWith;
        QString password; // expected
        QString failure; // expected
    };
    const QString pop3Line = QStringLiteral("The password for alice@mail.example could not be read from the secret store: ");
    const QString smtpLine =
        QStringLiteral("The password for alice@example.test@smtp.example could not be read from the secret store: ");
    const Case cases[] = {
        {"in_memory", Which::Pop3, true, true, false, {}, QStringLiteral("alicepw"), {}},
        {"in_store", Which::Pop3, false, true, true, {}, QStringLiteral("stored"), {}},
        {"smtp_in_store", Which::Smtp, false, true, true, {}, QStringLiteral("stored"), {}},
        {"no_entry", Which::Pop3, false, true, false, {}, {}, pop3Line + QStringLiteral("the store holds no entry for it")},
        {"store_gone", Which::Smtp, false, false, true, {}, {}, smtpLine + QStringLiteral("no secret store answers")},
        {"store_error", Which::Pop3, false, true, true, QStringLiteral("Cancelled"), {}, pop3Line + QStringLiteral("Cancelled")},
    };
    for (const Case& c : cases) {
        FakeSecretStore store;
        store.available = c.available;
        store.failWith = c.failWith;
        Settings settings = withPasswords();
        if (c.hasEntry)
            store.entries.insert(MailPasswords::entry(c.which, settings).key, QStringLiteral("stored"));
        if (!c.inMemory)
            settings.Pas = settings.SmtpPas = QString();
        std::optional<std::pair<QString, QString>> got;
        MailPasswords::fetch(c.which, settings, &store, &context, 60000,
            [&](const QString& password, const QString& failure) { got.emplace(password, failure); });
        ASSERT_TRUE(waitUntil([&] { return got.has_value(); })) << c.name;
        EXPECT_EQ(got->first, c.password) << c.name;
        EXPECT_EQ(got->second, c.failure) << c.name;
        // The store is called once only when the password is not in memory and the store is
        // available. An unavailable store fails with no call at all.
        EXPECT_EQ(store.calls.size(), c.inMemory || !c.available ? 0 : 1) << c.name;
    }
}

TEST(MailPasswordEntries, NameTheProtocolUserServerAndPort)
{
    const Settings settings = withPasswords();
    const SecretStore::Entry pop3 = MailPasswords::entry(Which::Pop3, settings);
    const SecretStore::Entry smtp = MailPasswords::entry(Which::Smtp, settings);
    // The key is protocol, user@server and port. For SMTP the user already contains an @, so the
    // key holds two of them.
    EXPECT_EQ(pop3.key, QStringLiteral("pop3:alice@mail.example:995"));
    EXPECT_EQ(pop3.label, QStringLiteral("Kalvex! POP3 password for alice@mail.example:995"));
    EXPECT_EQ(smtp.key, QStringLiteral("smtp:alice@example.test@smtp.example:587"));
    EXPECT_EQ(smtp.label, QStringLiteral("Kalvex! SMTP password for alice@example.test@smtp.example:587"));
}

} // namespace
