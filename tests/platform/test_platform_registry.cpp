// The registry accessor over both hives: typed round trips, the read rules
// and their error texts, keys, and the buffering of writes.
#include "platform/FileHive.h"
#include "platform/MemoryHive.h"
#include "platform/Registry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// The key path that every hive test writes and reads; NamesCompareWithoutCase opens its
// upper-cased form and expects to reach the same key.
const QString kKey = QStringLiteral("Software\\Tamberlin Software\\Kalvex!");

// Builds a value with the given type and exactly these bytes, so cases can store or expect data
// that no typed Registry write would produce, such as a string without its trailing zero or a
// two-byte dword.
RegistryValue raw(RegType type, const QByteArray& data)
{
    return RegistryValue{type, data};
}

// Chooses which RegistryHive make() builds, and gives the instantiated tests their "Memory" or
// "File" suffix.
enum class HiveKind { Memory, File };

// Each test runs on the in-memory hive and on a real hive file. reopened()
// gives a fresh FileHive on the same file, so what is checked after it has
// gone through the file format and back.
class RegistryTest : public ::testing::TestWithParam<HiveKind> {
protected:
    // An ASSERT here stops the test before any hive is built on a folder that could not be made.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_hive = make();
    }

    // Each call returns a new hive. Every FileHive points at the same path in the test's folder,
    // so a new one reads what earlier ones flushed. A new MemoryHive starts empty, which is what
    // reset() relies on.
    std::unique_ptr<RegistryHive> make() const
    {
        if (GetParam() == HiveKind::Memory)
            return std::make_unique<MemoryHive>();
        return std::make_unique<FileHive>(m_dir.filePath(QStringLiteral("kalvex/registry.reg")));
    }

    // An empty hive: no file on disk, nothing in memory.
    void reset()
    {
        // Without removing the file, the next FileHive would load the values left by the previous
        // case. A missing file only makes remove return false, which is ignored.
        QFile::remove(m_dir.filePath(QStringLiteral("kalvex/registry.reg")));
        m_hive = make();
    }

    // The Memory case keeps its hive, since a fresh one would be empty. Assigning m_hive destroys
    // the old FileHive, so any Registry built on it must already be gone; the tests close their
    // writers in an inner block first.
    RegistryHive& reopened()
    {
        if (GetParam() == HiveKind::File)
            m_hive = make();
        return *m_hive;
    }

    // Whether a key is in the store; for the file, as a fresh reader sees it.
    bool keyStored(const QString& key) const
    {
        // A separate reader keeps m_hive's own state from answering, so a true result means the
        // key reached the file.
        if (GetParam() == HiveKind::File)
            return make()->keyExists(key);
        return m_hive->keyExists(key);
    }

    // Stores a value of any type directly in the hive, as another program or
    // a hand edit might have left it.
    void store(const QString& name, const RegistryValue& value)
    {
        // The key is created even when it already exists, as in ReadRulesAndErrorTexts, so this
        // needs createKey to accept an existing key. The flush lets reopened() find the value in
        // the file.
        ASSERT_TRUE(m_hive->createKey(kKey));
        ASSERT_TRUE(m_hive->setValue(kKey, name, value));
        ASSERT_TRUE(m_hive->flush());
    }

    // Declared before m_hive, so it is destroyed after it: the hive goes before its folder is
    // deleted.
    QTemporaryDir m_dir;
    std::unique_ptr<RegistryHive> m_hive;
};

// The printer appends the hive kind to each test name, so a failure shows which hive it came from.
INSTANTIATE_TEST_SUITE_P(Hives, RegistryTest, ::testing::Values(HiveKind::Memory, HiveKind::File),
                         [](const auto& info) { return info.param == HiveKind::Memory ? "Memory" : "File"; });

TEST_P(RegistryTest, StringsRoundTrip)
{
    // The texts hold the empty string, backslashes and quotes, non-ASCII text, a tab, CR LF, and
    // text shaped like section headers or value assignments. The file format has to carry each of
    // them through as data.
    const QStringList texts = {
        QString(), QStringLiteral("ANameIndex"), QStringLiteral("C:\\Sounds\\\"ding\".wav"),
        QStringLiteral("üñïcødé € 日本"), QStringLiteral("tab\there"), QStringLiteral("line\r\nbreak"),
        QStringLiteral("[HKEY_LOCAL_MACHINE\\fake]"), QStringLiteral("\"Name\"=dword:00000001"),
        QStringLiteral("trailing backslash\\"),
    };
    {
        // Destroying this writer at the end of the block closes the key and flushes it before
        // reopened() replaces the hive.
        Registry registry(*m_hive);
        ASSERT_TRUE(registry.openKey(kKey, true));
        for (int i = 0; i < texts.size(); ++i)
            ASSERT_TRUE(registry.writeString(QStringLiteral("S%1").arg(i), texts[i]));
    }
    Registry registry(reopened());
    // The false argument opens the key without creating it, so the test fails here if the writes
    // never reached the store.
    ASSERT_TRUE(registry.openKey(kKey, false));
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(registry.readString(QStringLiteral("S%1").arg(i)), texts[i]);
    }
}

TEST_P(RegistryTest, NumbersAndFlagsRoundTrip)
{
    // The extremes and -1 check that the sign and all 32 bits survive the round trip.
    const QList<qint32> numbers = {0, 1, -1, 14, 65280, std::numeric_limits<qint32>::max(),
                                   std::numeric_limits<qint32>::min()};
    {
        Registry registry(*m_hive);
        ASSERT_TRUE(registry.openKey(kKey, true));
        for (int i = 0; i < numbers.size(); ++i)
            ASSERT_TRUE(registry.writeInteger(QStringLiteral("N%1").arg(i), numbers[i]));
        ASSERT_TRUE(registry.writeBool(QStringLiteral("Yes"), true));
        ASSERT_TRUE(registry.writeBool(QStringLiteral("No"), false));
    }
    Registry registry(reopened());
    ASSERT_TRUE(registry.openKey(kKey, false));
    for (int i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(registry.readInteger(QStringLiteral("N%1").arg(i)), numbers[i]) << numbers[i];
    EXPECT_EQ(registry.readBool(QStringLiteral("Yes")), true);
    EXPECT_EQ(registry.readBool(QStringLiteral("No")), false);
    // True is stored as the dword 1, so an integer read of a bool gives 1.
    EXPECT_EQ(registry.readInteger(QStringLiteral("Yes")), 1);
}

TEST_P(RegistryTest, StringDataKeepsEveryByte)
{
    // Empty data, a lone zero, a zero in the middle, bytes that are not valid UTF-8, and zeros
    // only.
    const QList<QByteArray> datas = {
        QByteArray(), QByteArray("\0", 1), QByteArray("ab\0cd", 5), QByteArray("\xff\xfe\x80\x01\x7f", 5),
        QByteArray("\0\0\0", 3), QByteArray("plain"),
    };
    {
        Registry registry(*m_hive);
        ASSERT_TRUE(registry.openKey(kKey, true));
        for (int i = 0; i < datas.size(); ++i)
            ASSERT_TRUE(registry.writeStringData(QStringLiteral("D%1").arg(i), datas[i]));
    }
    Registry registry(reopened());
    ASSERT_TRUE(registry.openKey(kKey, false));
    for (int i = 0; i < datas.size(); ++i) {
        const QString name = QStringLiteral("D%1").arg(i);
        // readStringData returns the stored bytes unchanged, including any zero bytes.
        EXPECT_EQ(registry.readStringData(name), datas[i]) << i;
        // The plain reading stops at the first zero byte.
        const qsizetype zero = datas[i].indexOf('\0');
        // For "ab\0cd" the zero is at index 2, so the expected text is "ab". With no zero, indexOf
        // gives -1 and the whole data is used.
        EXPECT_EQ(registry.readString(name), QString::fromUtf8(zero < 0 ? datas[i] : datas[i].left(zero))) << i;
    }
}

TEST_P(RegistryTest, WritesStoreTheDocumentedBytes)
{
    {
        Registry registry(*m_hive);
        ASSERT_TRUE(registry.openKey(kKey, true));
        ASSERT_TRUE(registry.writeString(QStringLiteral("Text"), QStringLiteral("é")));
        ASSERT_TRUE(registry.writeInteger(QStringLiteral("Number"), -2));
        ASSERT_TRUE(registry.writeBool(QStringLiteral("Flag"), true));
    }
    RegistryHive& hive = reopened();
    // A string is stored as its UTF-8 bytes followed by a single terminating zero.
    EXPECT_EQ(hive.value(kKey, QStringLiteral("Text")), raw(RegType::Sz, QByteArray("\xc3\xa9\0", 3)));
    // Integers are stored as four bytes with the low byte first; -2 becomes fe ff ff ff.
    EXPECT_EQ(hive.value(kKey, QStringLiteral("Number")), raw(RegType::DWord, QByteArray("\xfe\xff\xff\xff", 4)));
    // A bool shares the dword type and is stored as the integer 1.
    EXPECT_EQ(hive.value(kKey, QStringLiteral("Flag")), raw(RegType::DWord, QByteArray("\x01\0\0\0", 4)));
}

// Picks the Registry accessor that a ReadCase exercises.
enum class Read { String, StringData, Integer, Bool };

struct ReadCase {
    const char* label;
    std::optional<RegistryValue> stored; // nullopt: the value is absent
    Read read;
    // Both the type and the value must match. An absent string expects a valid empty QString, so
    // it counts as success, not failure.
    QVariant expected; // invalid: the read fails
    // Compared only when the read fails; passing cases carry "".
    const char* error;
};

TEST_P(RegistryTest, ReadRulesAndErrorTexts)
{
    const QByteArray one("\x01\0\0\0", 4);
    // Absent strings and string data read as empty, but absent integers and bools fail. A two-byte
    // dword fails with the "get data" text, not the "type" text. Any non-zero dword, including
    // all-ones, reads as true.
    const ReadCase cases[] = {
        {"absent string is empty", std::nullopt, Read::String, QString(""), ""},
        {"absent string data is empty", std::nullopt, Read::StringData, QByteArray(""), ""},
        {"absent integer", std::nullopt, Read::Integer, {}, "Failed to get data for 'V'"},
        {"absent bool", std::nullopt, Read::Bool, {}, "Failed to get data for 'V'"},
        {"expand string reads as text", raw(RegType::ExpandSz, QByteArray("%HOME%\0", 7)), Read::String,
         QString("%HOME%"), ""},
        {"string without its zero", raw(RegType::Sz, "abc"), Read::String, QString("abc"), ""},
        {"dword as string", raw(RegType::DWord, one), Read::String, {}, "Invalid data type for 'V'"},
        {"binary as string", raw(RegType::Binary, "ab"), Read::String, {}, "Invalid data type for 'V'"},
        {"multi-string as string", raw(RegType::MultiSz, QByteArray("a\0\0", 3)), Read::String, {},
         "Invalid data type for 'V'"},
        {"dword as string data", raw(RegType::DWord, one), Read::StringData, {}, "Invalid data type for 'V'"},
        {"string as integer", raw(RegType::Sz, QByteArray("110\0", 4)), Read::Integer, {},
         "Invalid data type for 'V'"},
        {"string as bool", raw(RegType::Sz, QByteArray("1\0", 2)), Read::Bool, {}, "Invalid data type for 'V'"},
        {"short dword", raw(RegType::DWord, QByteArray("\x01\0", 2)), Read::Integer, {},
         "Failed to get data for 'V'"},
        {"any non-zero is true", raw(RegType::DWord, QByteArray("\x02\0\0\0", 4)), Read::Bool, true, ""},
        {"minus one is true", raw(RegType::DWord, QByteArray("\xff\xff\xff\xff", 4)), Read::Bool, true, ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case starts from an empty store, so a value from an earlier case cannot answer
        // this one.
        reset();
        // The key is made even for absent values, so openKey below succeeds and only the value is
        // missing.
        ASSERT_TRUE(m_hive->createKey(kKey));
        if (c.stored)
            store(QStringLiteral("V"), *c.stored);
        // For the file hive, the stored bytes go through the file format before they are read.
        Registry registry(reopened());
        ASSERT_TRUE(registry.openKey(kKey, false));
        // Stays an invalid QVariant when the read returns an empty optional, which matches the
        // invalid expectation of a failing case.
        QVariant got;
        switch (c.read) {
        case Read::String:
            if (const auto v = registry.readString(QStringLiteral("V")))
                got = *v;
            break;
        case Read::StringData:
            if (const auto v = registry.readStringData(QStringLiteral("V")))
                got = *v;
            break;
        case Read::Integer:
            if (const auto v = registry.readInteger(QStringLiteral("V")))
                got = *v;
            break;
        case Read::Bool:
            if (const auto v = registry.readBool(QStringLiteral("V")))
                got = *v;
            break;
        }
        EXPECT_EQ(got, c.expected);
        if (!c.expected.isValid()) {
            EXPECT_EQ(registry.errorString(), QString::fromUtf8(c.error));
        }
    }
}

TEST_P(RegistryTest, NamesCompareWithoutCase)
{
    {
        Registry registry(*m_hive);
        ASSERT_TRUE(registry.openKey(kKey, true));
        ASSERT_TRUE(registry.writeInteger(QStringLiteral("Port"), 110));
        // Names compare without case, so this overwrites "Port", and the read below gets the later
        // 995.
        ASSERT_TRUE(registry.writeInteger(QStringLiteral("PORT"), 995));
    }
    Registry registry(reopened());
    // Key paths also match without case.
    ASSERT_TRUE(registry.openKey(kKey.toUpper(), false));
    EXPECT_EQ(registry.readInteger(QStringLiteral("port")), 995);
}

TEST_P(RegistryTest, OpeningAndCreatingKeys)
{
    Registry registry(*m_hive);
    // Without creation, opening a key that is not stored fails and leaves no current key.
    EXPECT_FALSE(registry.openKey(kKey, false));
    EXPECT_FALSE(registry.hasCurrentKey());
    EXPECT_FALSE(keyStored(kKey));

    // With no current key every write fails and names its value.
    EXPECT_FALSE(registry.writeInteger(QStringLiteral("ClockLeft"), 1));
    EXPECT_EQ(registry.errorString(), QStringLiteral("Failed to set data for 'ClockLeft'"));
    // The read fails too, giving an empty optional.
    EXPECT_FALSE(registry.readInteger(QStringLiteral("ClockLeft")));

    // createKey stores the key but does not make it current; only openKey does that.
    EXPECT_TRUE(registry.createKey(kKey));
    EXPECT_FALSE(registry.hasCurrentKey());
    EXPECT_TRUE(keyStored(kKey)); // durable without a flush
    Registry again(*m_hive);
    EXPECT_TRUE(again.createKey(kKey)); // an existing key is fine
    // With creation allowed, openKey both stores the new key and makes it current.
    EXPECT_TRUE(again.openKey(QStringLiteral("Software\\Other"), true));
    EXPECT_TRUE(again.hasCurrentKey());
    EXPECT_TRUE(keyStored(QStringLiteral("Software\\Other")));
}

// Fault injection needs the in-memory hive; the real file's failures are
// tested in test_platform_filehive.cpp.
TEST(RegistryMemory, KeyCreationFailureText)
{
    MemoryHive hive;
    // Makes every key creation in this hive fail. Both openKey with creation and createKey then
    // report it, and the text carries the full key path.
    hive.setKeyCreationFails(true);
    Registry registry(hive);
    EXPECT_FALSE(registry.openKey(kKey, true));
    EXPECT_FALSE(registry.createKey(kKey));
    EXPECT_EQ(registry.errorString(), QStringLiteral("Failed to create key Software\\Tamberlin Software\\Kalvex!"));
}

TEST(RegistryMemory, WritesAreFlushedWhenTheKeyCloses)
{
    MemoryHive hive;
    {
        Registry registry(hive);
        ASSERT_TRUE(registry.openKey(kKey, true));
        // Opening a key refreshes the hive once.
        EXPECT_EQ(hive.refreshCount(), 1);
        ASSERT_TRUE(registry.writeInteger(QStringLiteral("A"), 1));
        ASSERT_TRUE(registry.writeInteger(QStringLiteral("B"), 2));
        // Writes are buffered until the key closes.
        EXPECT_EQ(hive.flushCount(), 0);
        // Opening another key closes this one first.
        ASSERT_TRUE(registry.openKey(kKey, false));
        EXPECT_EQ(hive.flushCount(), 1);
        ASSERT_TRUE(registry.writeInteger(QStringLiteral("C"), 3));
    }
    EXPECT_EQ(hive.flushCount(), 2); // the destructor closed the key
    EXPECT_FALSE(hive.hasUnflushedWrites());

    Registry reader(hive);
    ASSERT_TRUE(reader.openKey(kKey, false));
    // Closing a key that received no writes does not flush.
    EXPECT_TRUE(reader.closeKey());
    EXPECT_EQ(hive.flushCount(), 2); // nothing written, nothing flushed
}

TEST(RegistryMemory, FailedFlushIsAFailedWrite)
{
    MemoryHive hive;
    // The writes themselves succeed; the failure shows only when closeKey flushes.
    hive.setFlushFails(true);
    Registry registry(hive);
    ASSERT_TRUE(registry.openKey(kKey, true));
    ASSERT_TRUE(registry.writeInteger(QStringLiteral("First"), 1));
    ASSERT_TRUE(registry.writeInteger(QStringLiteral("Second"), 2));
    EXPECT_FALSE(registry.closeKey());
    // A failed flush is reported as a failure of the first buffered value, not the last.
    EXPECT_EQ(registry.errorString(), QStringLiteral("Failed to set data for 'First'"));
    // The key is closed even though its flush failed.
    EXPECT_FALSE(registry.hasCurrentKey());
}

TEST(RegistryMemory, FailingWriteNamesItsValue)
{
    MemoryHive hive;
    // Writes fail from "B" on, so "C" fails too.
    hive.failWritesFrom(QStringLiteral("B"));
    Registry registry(hive);
    ASSERT_TRUE(registry.openKey(kKey, true));
    EXPECT_TRUE(registry.writeInteger(QStringLiteral("A"), 1));
    EXPECT_FALSE(registry.writeInteger(QStringLiteral("B"), 2));
    EXPECT_EQ(registry.errorString(), QStringLiteral("Failed to set data for 'B'"));
    EXPECT_FALSE(registry.writeInteger(QStringLiteral("C"), 3));
    // Only "A" was recorded by the hive; the failed writes left no entry.
    EXPECT_EQ(hive.writeLog(), QStringList{QStringLiteral("A")});
}

} // namespace
