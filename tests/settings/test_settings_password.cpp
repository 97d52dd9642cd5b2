// Password scrambling, and passwords kept whole through a real hive file.
#include "RecordingUserMessages.h"

#include "platform/FileHive.h"
#include "settings/Encryptit.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Encryptit, StoredFormIsFixed)
{
    // Passwords saved by earlier runs must keep unscrambling: these bytes
    // pin PasswordKey, the multiplier and the addend.
    EXPECT_EQ(Encrypt("secret", PasswordKey).toHex(','), QByteArray("38,37,d6,2e,c5,43"));
    EXPECT_EQ(Encrypt(QStringLiteral("Pässwörd€").toUtf8(), PasswordKey).toHex(','),
              QByteArray("1b,92,cf,65,63,d7,3a,51,97,d1,2f,50,05"));
    // The first byte is XORed with the key's high byte.
    EXPECT_EQ(Encrypt(QByteArray(1, '\0'), 0x1234), QByteArray(1, '\x12'));
    EXPECT_EQ(Encrypt(QByteArray(), PasswordKey), QByteArray());
    EXPECT_EQ(Decrypt(QByteArray(), PasswordKey), QByteArray());
}

TEST(Encryptit, DecryptUndoesEncryptForEveryKey)
{
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    const QList<QByteArray> texts = {QByteArray("a"), QByteArray(50, '\0'), QByteArray(50, 'z'), everyByte};
    for (const quint16 key : {quint16(0), quint16(1), quint16(0x00FF), quint16(0x8000), quint16(0xFFFF), PasswordKey}) {
        for (const QByteArray& text : texts) {
            const QByteArray scrambled = Encrypt(text, key);
            EXPECT_EQ(scrambled.size(), text.size());
            EXPECT_EQ(Decrypt(scrambled, key), text) << "key " << key;
        }
    }
    // The running value makes a repeated byte look different each time, and
    // another key gives another stored form.
    const QByteArray repeated = Encrypt(QByteArray(8, 'a'), PasswordKey);
    EXPECT_NE(repeated, QByteArray(8, repeated[0]));
    EXPECT_NE(Encrypt("secret", 1), Encrypt("secret", 2));
}

// A password chosen so that its scrambled form holds zero bytes: at each
// position, where the byte that scrambles to zero can start a UTF-8
// character, it is taken.
QByteArray passwordWithScrambledZeros(int length, bool highBytes)
{
    QByteArray password;
    while (password.size() < length) {
        // Scrambling a zero byte here shows which byte would scramble to zero.
        const auto zeroMaker = quint8(Encrypt(password + '\0', PasswordKey).back());
        if (zeroMaker >= 0x20 && zeroMaker < 0x7F) {
            password += char(zeroMaker);
        } else if (highBytes && zeroMaker >= 0xC2 && zeroMaker <= 0xDF) {
            password += char(zeroMaker);
            password += char(0x80 | (password.size() & 0x3F));
        } else {
            password += highBytes ? "é" : "x";
        }
    }
    return password;
}

int scrambledZeros(const QByteArray& password)
{
    return int(Encrypt(password, PasswordKey).count('\0'));
}

bool zeroFromHighByte(const QByteArray& password)
{
    const QByteArray scrambled = Encrypt(password, PasswordKey);
    for (qsizetype i = 0; i < password.size(); ++i) {
        if (scrambled[i] == '\0' && quint8(password[i]) >= 0x80)
            return true;
    }
    return false;
}

class PasswordFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Saves the password to a new hive file and loads it back in a new
    // hive, as a later run of the program would.
    QString roundTrip(const QString& password, int run)
    {
        const QString path = m_dir.filePath(QStringLiteral("run%1/registry.reg").arg(run));
        {
            FileHive hive(path);
            SettingsStore store(hive, m_messages);
            Settings settings;
            EXPECT_TRUE(store.LoadSettings(settings));
            settings.Pas = password;
            EXPECT_TRUE(store.SaveSettings(settings));
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        m_lastFile = file.readAll();
        FileHive hive(path);
        SettingsStore store(hive, m_messages);
        Settings settings;
        EXPECT_TRUE(store.LoadSettings(settings));
        return settings.Pas;
    }

    QTemporaryDir m_dir;
    RecordingUserMessages m_messages;
    QByteArray m_lastFile;
};

TEST_F(PasswordFileTest, PasswordsComeBackWhole)
{
    struct Case {
        const char* label;
        QByteArray password; // UTF-8
        bool scrambledZero;
        bool zeroFromHighByte;
    };
    const Case cases[] = {
        {"empty", "", false, false},
        {"plain", "hunter2", false, false},
        {"quotes and backslashes", "a\"b\\c", false, false},
        {"control character", "tab\there", false, false},
        {"bytes of 128 and above", "Pässwörd€ 日本", false, false},
        {"fifty bytes", QByteArray(50, 'p'), false, false},
        {"first scrambled byte zero", QByteArray(1, char(PasswordKey >> 8)), true, false},
        {"scrambled zeros", passwordWithScrambledZeros(48, false), true, false},
        {"scrambled zeros from high bytes", passwordWithScrambledZeros(48, true), true, true},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_LE(c.password.size(), 50);
        // Check that the case really exercises what its label says.
        if (c.scrambledZero) {
            ASSERT_GE(scrambledZeros(c.password), 1);
        }
        if (c.zeroFromHighByte) {
            ASSERT_TRUE(zeroFromHighByte(c.password));
        }
        const QString password = QString::fromUtf8(c.password);
        EXPECT_EQ(roundTrip(password, ++run), password);
        // The file holds the scrambled form only.
        if (c.password.size() >= 4) {
            EXPECT_FALSE(m_lastFile.contains(c.password));
        }
    }
    EXPECT_EQ(m_messages.registryErrors, 0);
}

} // namespace
