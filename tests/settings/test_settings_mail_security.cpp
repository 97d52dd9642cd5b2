// The mail security values: stored beside the 57, each read only when there,
// written only once set or stored, so that a hive without them stays as it
// was.
#include "RecordingUserMessages.h"
#include "SettingRows.h"

#include "platform/MemoryHive.h"
#include "settings/Encryptit.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

namespace {

// Values are read back under this literal path, not through SettingsStore::KeyPath, so a change to
// the store's key path makes these checks fail.
const QString kProgramKey = QStringLiteral("Software\\Tamberlin Software\\Kalvex!");

// Lays out the four bytes by hand, least significant first, so 2 gives 02 00 00 00. This is worked
// out separately from the qToLittleEndian call in storedForm.
RegistryValue dword(quint32 n)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((n >> (8 * i)) & 0xFF);
    return {RegType::DWord, bytes};
}

RegistryValue sz(const QByteArray& text)
{
    // The terminating NUL is part of the stored data, just as storedForm writes it.
    return {RegType::Sz, text + '\0'};
}

// Every mail security member gets a value that differs from a default Settings object. The
// certificate strings are 64 characters, the length of a hex SHA-256 digest.
Settings secured()
{
    Settings settings;
    settings.Pop3Security = 2;
    settings.SmtpSecurity = 1;
    settings.SmtpAuth = true;
    settings.SmtpUser = QStringLiteral("alice@example.test");
    settings.SmtpPas = QStringLiteral("s3cret pässword");
    settings.Pop3CertSha256 = QString(64, u'a');
    settings.SmtpCertSha256 = QString(64, u'b');
    return settings;
}

TEST(MailSecurityValues, AHiveWithoutThemStaysAsItWas)
{
    MemoryHive hive;
    storeAll(hive, false);
    RecordingUserMessages messages;
    SettingsStore store(hive, messages);
    Settings settings;
    ASSERT_TRUE(store.LoadSettings(settings));
    EXPECT_EQ(settings, Settings());
    ASSERT_TRUE(store.SaveSettings(settings));
    // A load followed by a save of defaults must add no value: the names stay exactly the table's
    // names, in the same order.
    EXPECT_EQ(hive.valueNames(kProgramKey), rowNames());
}

TEST(MailSecurityValues, StoredWithTheirNamesAndTypesAndReadBack)
{
    MemoryHive hive;
    storeAll(hive, false);
    RecordingUserMessages messages;
    SettingsStore store(hive, messages);
    Settings settings;
    ASSERT_TRUE(store.LoadSettings(settings));
    // Saved after a load, the same order a running program follows.
    ASSERT_TRUE(store.SaveSettings(secured()));

    EXPECT_EQ(hive.value(kProgramKey, QStringLiteral("Pop3Security")), dword(2));
    EXPECT_EQ(hive.value(kProgramKey, QStringLiteral("SmtpSecurity")), dword(1));
    EXPECT_EQ(hive.value(kProgramKey, QStringLiteral("SmtpAuth")), dword(1));
    EXPECT_EQ(hive.value(kProgramKey, QStringLiteral("SmtpUser")), sz("alice@example.test"));
    EXPECT_EQ(hive.value(kProgramKey, QStringLiteral("Pop3CertSha256")), sz(QByteArray(64, 'a')));
    EXPECT_EQ(hive.value(kProgramKey, QStringLiteral("SmtpCertSha256")), sz(QByteArray(64, 'b')));
    // Scrambled like Pas, never the clear text.
    const std::optional<RegistryValue> pas = hive.value(kProgramKey, QStringLiteral("SmtpPas"));
    ASSERT_TRUE(pas);
    EXPECT_FALSE(pas->data.contains("s3cret"));
    // chopped(1) drops the stored terminator, so only the scrambled bytes are compared.
    EXPECT_EQ(pas->data.chopped(1), Encrypt(QStringLiteral("s3cret pässword").toUtf8(), PasswordKey));

    Settings loaded;
    // A fresh store, so the values come from the hive and not from anything the first store still
    // holds.
    ASSERT_TRUE(SettingsStore(hive, messages).LoadSettings(loaded));
    EXPECT_EQ(loaded, secured());

    // Back to None: the stored value is overwritten, not left behind.
    Settings none = secured();
    none.Pop3Security = 0;
    ASSERT_TRUE(store.SaveSettings(none));
    EXPECT_EQ(hive.value(kProgramKey, QStringLiteral("Pop3Security")), dword(0));
}

TEST(MailSecurityValues, AnUnreadableOneKeepsItsDefaultAndStopsNothing)
{
    MemoryHive hive;
    storeAll(hive, true);
    // Written with the string type where a DWord belongs. The load still returns true, the default
    // 0 remains, and SmtpSecurity and the table values next to it are still read.
    hive.setValue(kProgramKey, QStringLiteral("Pop3Security"), sz("2"));
    hive.setValue(kProgramKey, QStringLiteral("SmtpSecurity"), dword(1));
    RecordingUserMessages messages;
    Settings settings;
    ASSERT_TRUE(SettingsStore(hive, messages).LoadSettings(settings));
    EXPECT_EQ(settings.Pop3Security, 0);
    EXPECT_EQ(settings.SmtpSecurity, 1);
    EXPECT_EQ(settings.BreakRC, settingsWithOtherValues().BreakRC);
}

} // namespace
