// The hive file's text format: what it writes, what it reads from files
// written by hand or damaged, and what it keeps of the lines it cannot read.
#include "HiveFileTest.h"

#include "platform/FileHive.h"
#include "platform/Registry.h"

#include <QDir>

namespace {

TEST_F(FileHiveTest, WritesTheDocumentedFormat)
{
    FileHive hive(path());
    ASSERT_TRUE(hive.createKey(kKey));
    const std::pair<const char*, RegistryValue> values[] = {
        {"Index", sz("ANameIndex")},
        {"Path", sz("C:\\a \"b\"")},
        {"Empty", sz("")},
        {"Utf8", sz("\xc3\xa9")},
        {"Port", dword(14)},
        {"Neg", dword(0xFFFFFFFF)},
        {"Pas", RegistryValue{RegType::Sz, QByteArray("\x01\xff\0z\0", 5)}},
        {"Tab", sz("a\tb")},
        {"Latin1", sz("\xe9")},
        {"Bin", RegistryValue{RegType::Binary, QByteArray("\0\x10", 2)}},
        {"Exp", RegistryValue{RegType::ExpandSz, QByteArray("%H%\0", 4)}},
        {"Multi", RegistryValue{RegType::MultiSz, QByteArray("a\0b\0\0", 5)}},
        {"Other", RegistryValue{RegType(11), QByteArray("\x01", 1)}},
        {"Quote\"d", dword(1)},
    };
    for (const auto& [name, value] : values)
        ASSERT_TRUE(hive.setValue(kKey, QString::fromUtf8(name), value));
    ASSERT_TRUE(hive.flush());
    EXPECT_EQ(readAll(path()).toStdString(),
              (kHeader
               + "\"Index\"=\"ANameIndex\"\n"
                 "\"Path\"=\"C:\\\\a \\\"b\\\"\"\n"
                 "\"Empty\"=\"\"\n"
                 "\"Utf8\"=\"\xc3\xa9\"\n"
                 "\"Port\"=dword:0000000e\n"
                 "\"Neg\"=dword:ffffffff\n"
                 "\"Pas\"=hex(1):01,ff,00,7a,00\n"
                 "\"Tab\"=hex(1):61,09,62,00\n"
                 "\"Latin1\"=hex(1):e9,00\n"
                 "\"Bin\"=hex(3):00,10\n"
                 "\"Exp\"=hex(2):25,48,25,00\n"
                 "\"Multi\"=hex(7):61,00,62,00,00\n"
                 "\"Other\"=hex(b):01\n"
                 "\"Quote\\\"d\"=dword:00000001\n"
                 "\n")
                  .toStdString());
    FileHive reader(path());
    for (const auto& [name, value] : values)
        EXPECT_EQ(reader.value(kKey, QString::fromUtf8(name)), value) << name;
}

struct LineCase {
    QByteArray line;
    const char* name; // nullptr: the line cannot be read
    std::optional<RegistryValue> expected;
};

TEST_F(FileHiveTest, ReadsHandWrittenLinesAndKeepsTheRestInPlace)
{
    const LineCase cases[] = {
        {"\"A\"=\"x\"", "A", sz("x")},
        {"  \"B\" = \"spaced\"  ", "B", sz("spaced")},
        {"\"C\"=dword:E", "C", dword(14)},
        {"\"D\"=DWORD:0000000E", "D", dword(14)},
        {"\"E\"=hex:01,02", "E", RegistryValue{RegType::Binary, "\x01\x02"}},
        {"\"F\"=hex(2):41,00", "F", RegistryValue{RegType::ExpandSz, QByteArray("A\0", 2)}},
        {"\"G\"=hex(1): 61 , 00", "G", sz("a")},
        {"\"H\"=hex(4):", "H", RegistryValue{RegType::DWord, QByteArray("")}},
        {"\"R\"=\"a\\\\b\\\"c\"", "R", sz("a\\b\"c")},
        {"\"I\"=\"bad\\q\"", "I", std::nullopt},
        {"\"J\"=\"unterminated", "J", std::nullopt},
        {"\"K\"=dword:123456789", "K", std::nullopt},
        {"\"L\"=dword:xyz", "L", std::nullopt},
        {"\"M\"=hex(1):0g", "M", std::nullopt},
        {"\"N\"=-", "N", std::nullopt},
        {"\"O\"=\"x\" trailing", "O", std::nullopt},
        {"\"P\"=hex(1):01,,02", "P", std::nullopt},
        {"\"\xff\xfe\"=dword:1", nullptr, std::nullopt},
        {"garbage line", nullptr, std::nullopt},
        {"; a comment", nullptr, std::nullopt},
        {"[unclosed", nullptr, std::nullopt},
        {"\"Q\"=\"first\"", "Q", sz("second")},
        {"\"q\"=\"second\"", "Q", sz("second")}, // a later line for a value wins
    };
    QByteArray file = kHeader;
    QList<QByteArray> unreadable;
    for (const LineCase& c : cases) {
        file += c.line + '\n';
        if (!c.expected)
            unreadable.append(c.line);
    }
    file += "\n[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"Z\"=dword:1\n";
    writeAll(path(), file);

    FileHive hive(path());
    for (const LineCase& c : cases) {
        if (c.name) {
            EXPECT_EQ(hive.value(kKey, QString::fromUtf8(c.name)), c.expected) << c.line.constData();
        }
    }

    ASSERT_TRUE(hive.setValue(kKey, QStringLiteral("A"), sz("changed")));
    ASSERT_TRUE(hive.setValue(kKey, QStringLiteral("New"), dword(7)));
    ASSERT_TRUE(hive.flush());
    const QByteArray written = readAll(path());
    const qsizetype otherKey = written.indexOf("[HKEY_LOCAL_MACHINE\\Software\\Other]");
    qsizetype at = written.indexOf("Kalvex!]");
    for (const QByteArray& line : unreadable) {
        const qsizetype found = written.indexOf('\n' + line + '\n', at);
        EXPECT_GT(found, at) << "lost or moved: " << line.constData();
        EXPECT_LT(found, otherKey) << "left its key: " << line.constData();
        at = found;
    }
    FileHive reader(path());
    EXPECT_EQ(reader.value(kKey, QStringLiteral("A")), sz("changed"));
    EXPECT_EQ(reader.value(kKey, QStringLiteral("New")), dword(7));
    EXPECT_EQ(reader.value(QStringLiteral("Software\\Other"), QStringLiteral("Z")), dword(1));
}

TEST_F(FileHiveTest, KeysOfOtherRootsAndDuplicates)
{
    writeAll(path(),
             "\xEF\xBB\xBFREGEDIT4\r\n\r\n"
             "\"Before\"=\"no key yet\"\r\n"
             "[HKEY_CURRENT_USER\\Software\\Tamberlin Software\\Kalvex!]\r\n"
             "\"Port\"=dword:00000001\r\n"
             "[HKEY_LOCAL_MACHINE\\Software\\Tamberlin Software\\Kalvex!]\r\n"
             "\"Port\"=dword:00000002\r\n"
             "[-HKEY_LOCAL_MACHINE\\Software\\Gone]\r\n"
             "\"Gone\"=\"y\"\r\n"
             "[hkey_local_machine\\SOFTWARE\\tamberlin software\\KALVEX!]\r\n"
             "\"Timeout\"=dword:00000005\r\n");
    FileHive hive(path());
    EXPECT_EQ(hive.value(kKey, QStringLiteral("Port")), dword(2));
    EXPECT_EQ(hive.value(kKey, QStringLiteral("Timeout")), dword(5));
    EXPECT_FALSE(hive.value(kKey, QStringLiteral("Gone")));
    EXPECT_FALSE(hive.keyExists(QStringLiteral("Software\\Gone")));

    ASSERT_TRUE(hive.setValue(kKey, QStringLiteral("Port"), dword(3)));
    ASSERT_TRUE(hive.flush());
    const QByteArray first = readAll(path());
    EXPECT_TRUE(first.contains("\"Before\"=\"no key yet\"\r\n"));
    EXPECT_TRUE(first.contains("[HKEY_CURRENT_USER\\Software\\Tamberlin Software\\Kalvex!]\r\n\"Port\"=dword:00000001"));
    EXPECT_TRUE(first.contains("[-HKEY_LOCAL_MACHINE\\Software\\Gone]\r\n\"Gone\"=\"y\"\r\n"));

    // What we write reads back the same and rewrites to the same bytes.
    FileHive again(path());
    EXPECT_EQ(again.value(kKey, QStringLiteral("Port")), dword(3));
    EXPECT_EQ(again.value(kKey, QStringLiteral("Timeout")), dword(5));
    ASSERT_TRUE(again.setValue(kKey, QStringLiteral("Port"), dword(3)));
    ASSERT_TRUE(again.flush());
    EXPECT_EQ(readAll(path()), first);
}

TEST_F(FileHiveTest, MissingEmptyAndGarbageFiles)
{
    {
        FileHive missing(path());
        EXPECT_FALSE(missing.keyExists(kKey));
        EXPECT_TRUE(missing.flush()); // nothing to write
        EXPECT_FALSE(QFile::exists(path()));
    }
    writeAll(path(), QByteArray());
    EXPECT_FALSE(FileHive(path()).keyExists(kKey));

    // Bytes of every value, NULs and broken UTF-8 included.
    QByteArray garbage;
    quint32 seed = 12345;
    for (int i = 0; i < 8192; ++i) {
        seed = seed * 1103515245u + 12345u;
        garbage += char(seed >> 24);
    }
    writeAll(path(), garbage);
    FileHive hive(path());
    EXPECT_FALSE(hive.keyExists(kKey));
    ASSERT_TRUE(hive.createKey(kKey));
    ASSERT_TRUE(hive.setValue(kKey, QStringLiteral("Port"), dword(110)));
    ASSERT_TRUE(hive.flush());

    EXPECT_EQ(FileHive(path()).value(kKey, QStringLiteral("Port")), dword(110));
    const QByteArray written = readAll(path());
    for (const QByteArray& line : garbage.split('\n')) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(written.contains(line)) << "a garbage line was dropped";
        }
    }
}

TEST_F(FileHiveTest, NamesThatWouldBreakTheFileAreRefused)
{
    FileHive hive(path());
    ASSERT_TRUE(hive.createKey(kKey));
    EXPECT_FALSE(hive.createKey(QStringLiteral("Software\nInjected")));
    Registry registry(hive);
    ASSERT_TRUE(registry.openKey(kKey, false));
    const QString name = QStringLiteral("Port\"=dword:1\n[HKEY_LOCAL_MACHINE\\x]");
    EXPECT_FALSE(registry.writeInteger(name, 1));
    EXPECT_EQ(registry.errorString(), QStringLiteral("Failed to set data for '%1'").arg(name));
    ASSERT_TRUE(registry.writeString(QStringLiteral("Fine"), QStringLiteral("value\n[HKEY_LOCAL_MACHINE\\x]")));
    ASSERT_TRUE(registry.closeKey());
    FileHive reader(path());
    EXPECT_FALSE(reader.keyExists(QStringLiteral("x")));
    EXPECT_EQ(reader.value(kKey, QStringLiteral("Fine")), sz("value\n[HKEY_LOCAL_MACHINE\\x]"));
}

} // namespace
