#include "events/EvFile.h"
#include "events/EvFileCodec.h"
#include "tests/common/FileContents.h"
#include "tests/events/FileBuilder.h"
#include "tests/events/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

constexpr quint32 kAllNull = 0xFFFFFF;

quint32 nullsExcept(std::initializer_list<EvField> present)
{
    quint32 mask = kAllNull;
    for (EvField f : present)
        mask &= ~(1u << EvFieldCatalog::indexOf(f));
    return mask;
}

std::vector<const EvRecord*> pointers(const std::vector<EvRecord>& records)
{
    std::vector<const EvRecord*> result;
    for (const EvRecord& r : records)
        result.push_back(&r);
    return result;
}

// Records that use every type, its limits, nulls and awkward text.
std::vector<EvRecord> sampleRecords()
{
    std::vector<EvRecord> records(3);
    EvRecord& full = records[0];
    full.setString(EvField::EvName, QString::fromUtf8("Zürich – 日本 😀 \"quoted\""));
    full.setDate(EvField::EvDate, QDate(9999, 12, 31));
    full.setTime(EvField::EvTime, QTime(23, 59, 59, 999));
    full.setInteger(EvField::EvType, 6);
    full.setInteger(EvField::EvShutType, -32768);
    full.setString(EvField::EvPath, QString(256, QChar(0x00E9)));
    full.setString(EvField::EvParam, QString(256, QLatin1Char('p')));
    full.setString(EvField::EvURL, "https://example.org/?a=1&b=2");
    full.setString(EvField::EvMMAddress, "someone@example.org");
    full.setString(EvField::EvMMSubj, QString(128, QChar(0x4E2D)));
    full.setString(EvField::EvCS, "/usr/share/sounds/a b.wav");
    full.setTime(EvField::EvIntBTime, QTime(0, 0));
    full.setTime(EvField::EvIntETime, QTime(0, 0, 0, 1));
    full.setBool(EvField::EvInterval, true);
    full.setBool(EvField::EvInactive, false);
    full.setBool(EvField::EvRec, true);
    full.setInteger(EvField::EvRecDays, std::numeric_limits<qint32>::max());
    full.setInteger(EvField::EvRecHours, std::numeric_limits<qint32>::min());
    full.setInteger(EvField::EvRecMinutes, 0);
    full.setInteger(EvField::EvRecMonths, 999);
    full.setBool(EvField::EvDelete, true);
    full.setString(EvField::EvMMBody, "line 1\nline 2\r\n\ttabbed\n" + QString(20000, QLatin1Char('x')));
    full.setBool(EvField::EVRecUseFinDate, true);
    full.setDate(EvField::EvRecFinDate, QDate(1, 1, 1));
    // records[1] stays all null.
    records[2].setString(EvField::EvName, "only a name");
    records[2].setInteger(EvField::EvShutType, 32767);
    return records;
}

TEST(EvFileCodec, RoundTripKeepsEveryValueAndNull)
{
    const std::vector<EvRecord> records = sampleRecords();
    std::vector<EvRecord> back;
    QString error;
    ASSERT_TRUE(EvFileCodec::decode(EvFileCodec::encode(pointers(records)), back, &error)) << error.toStdString();
    ASSERT_EQ(back.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_TRUE(back[i] == records[i]) << "record " << i;
    EXPECT_TRUE(back[1].isBlank());
}

// Enough rows that their texts fill several of the blocks that loading
// puts them in: rows whose texts end one block and begin the next, and
// memos larger than a block, come back whole.
TEST(EvFileCodec, RoundTripOfManyRowsKeepsEveryText)
{
    std::vector<EvRecord> records(3000);
    for (size_t i = 0; i < records.size(); ++i) {
        EvRecord& r = records[i];
        const QChar filler = i % 3 == 0 ? QChar(0x00E9) : QLatin1Char('n');
        r.setString(EvField::EvName, QStringLiteral("event %1 ").arg(i) + QString(int(i % 200), filler));
        if (i % 7 == 0)
            r.setString(EvField::EvCS, QString::fromUtf8("Łódź %1").arg(i));
        if (i % 11 == 0)
            r.setUid(QStringLiteral("uid-%1@example.org").arg(i));
        if (i % 1000 == 999)
            r.setString(EvField::EvMMBody, QString(50000 + int(i), QLatin1Char('m')));
        r.setInteger(EvField::EvType, qint64(i % 8));
    }
    EvRecordList back;
    QString error;
    ASSERT_TRUE(EvFileCodec::decode(EvFileCodec::encode(pointers(records)), back, &error)) << error.toStdString();
    ASSERT_EQ(back.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_TRUE(back[i] == records[i]) << "record " << i;
}

// The records of a file share the memory of their texts: a change to one
// record's texts must leave the others as they were read.
TEST(EvFileCodec, ChangingALoadedRecordLeavesTheOthers)
{
    std::vector<EvRecord> records(3);
    for (int i = 0; i < 3; ++i) {
        records[size_t(i)].setString(EvField::EvName, QStringLiteral("name %1").arg(i));
        records[size_t(i)].setString(EvField::EvURL, QStringLiteral("https://example.org/%1").arg(i));
        records[size_t(i)].setString(EvField::EvMMBody, QStringLiteral("memo %1").arg(i));
        records[size_t(i)].setUid(QStringLiteral("uid %1").arg(i));
        records[size_t(i)].setInteger(EvField::EvRecDays, i + 1);
    }
    EvRecordList loaded;
    ASSERT_TRUE(EvFileCodec::decode(EvFileCodec::encode(pointers(records)), loaded));
    ASSERT_EQ(loaded.size(), 3u);
    EvRecord& middle = loaded[1];
    ASSERT_TRUE(middle.setString(EvField::EvName, "a much longer name than before"));
    middle.clear(EvField::EvURL);
    ASSERT_TRUE(middle.setString(EvField::EvPath, "/bin/true"));
    ASSERT_TRUE(middle.setString(EvField::EvMMBody, "new memo"));
    middle.setUid("new uid");

    EXPECT_EQ(middle.text(EvField::EvName), "a much longer name than before");
    EXPECT_TRUE(middle.isNull(EvField::EvURL));
    EXPECT_EQ(middle.text(EvField::EvURL), QString());
    EXPECT_EQ(middle.text(EvField::EvPath), "/bin/true");
    EXPECT_EQ(middle.text(EvField::EvMMBody), "new memo");
    EXPECT_EQ(middle.uid(), "new uid");
    EXPECT_EQ(middle.asInteger(EvField::EvRecDays), 2);
    EXPECT_TRUE(loaded[0] == records[0]);
    EXPECT_TRUE(loaded[2] == records[2]);
}

// A text field stored with no characters reads as null, as an empty text
// written to a field makes it null.
TEST(EvFileCodec, AnEmptyStoredTextReadsAsNull)
{
    std::vector<EvRecord> records;
    ASSERT_TRUE(EvFileCodec::decode(
        FileBuilder().header().u32(1).u32(nullsExcept({EvField::EvName, EvField::EvURL})).text("").text("u").bytes(),
        records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].isNull(EvField::EvName));
    EXPECT_FALSE(records[0].isNull(EvField::EvURL));
    EXPECT_EQ(records[0].text(EvField::EvURL), "u");
}

// The encoder writes exactly the documented layout.
TEST(EvFileCodec, WritesTheDocumentedLayout)
{
    EvRecord record;
    record.setString(EvField::EvName, QString::fromUtf8("Tee ☕"));
    record.setDate(EvField::EvDate, QDate(1900, 1, 1));
    record.setTime(EvField::EvTime, QTime(18, 0));
    record.setInteger(EvField::EvType, 3);
    record.setBool(EvField::EvRec, true);
    record.setInteger(EvField::EvRecMinutes, 90);
    const QByteArray expected = FileBuilder()
                                    .header()
                                    .u32(1)
                                    .u32(nullsExcept({EvField::EvName, EvField::EvDate, EvField::EvTime,
                                        EvField::EvType, EvField::EvRec, EvField::EvRecMinutes}))
                                    .text(QString::fromUtf8("Tee ☕"))
                                    .i32(2)
                                    .i32(18 * 3600 * 1000)
                                    .u8(3)
                                    .u8(0)
                                    .u8(1)
                                    .i32(90)
                                    .bytes();
    EXPECT_EQ(EvFileCodec::encode({&record}).toHex().toStdString(), expected.toHex().toStdString());
    EXPECT_TRUE(expected.startsWith(QByteArray::fromHex("9619E0BD")));
}

// The UID column comes only with an event that has a UID; the others read
// as events without one, and a damaged UID is a damaged file.
TEST(EvFileCodec, UidColumnOnlyWhenAnEventHasOne)
{
    std::vector<EvRecord> records(2);
    records[0].setString(EvField::EvName, "imported");
    records[0].setUid(QString::fromUtf8("040000008200E000-ü@example.org"));
    records[1].setString(EvField::EvName, "own");
    const QByteArray with = EvFileCodec::encode(pointers(records));
    FileBuilder header;
    header.magic().u16(1).u16(25);
    for (EvField field : EvFieldCatalog::all())
        header.column(field);
    header.column("EvUID", EvFieldType::Text, 256);
    EXPECT_TRUE(with.startsWith(header.bytes()));
    std::vector<EvRecord> back;
    QString error;
    ASSERT_TRUE(EvFileCodec::decode(with, back, &error)) << error.toStdString();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[0] == records[0] && back[1] == records[1]);
    EXPECT_TRUE(back[1].uid().isEmpty());

    // Without a UID, the file is what it always was.
    records[0].setUid(QString());
    EXPECT_TRUE(EvFileCodec::encode(pointers(records)).startsWith(FileBuilder().header().bytes()));

    // A UID that is not UTF-8 is a damaged file.
    QByteArray bad = with;
    const qsizetype at = bad.indexOf("040000008200E000");
    ASSERT_GT(at, 0);
    bad[at] = char(0xFF);
    EXPECT_FALSE(EvFileCodec::decode(bad, back, &error));
    EXPECT_TRUE(error.contains("EvUID")) << error.toStdString();
}

QByteArray smallFile()
{
    std::vector<EvRecord> records(2);
    records[0].setString(EvField::EvName, "a");
    records[0].setDate(EvField::EvDate, QDate(2024, 5, 6));
    records[0].setBool(EvField::EvRec, true);
    records[0].setString(EvField::EvMMBody, "b\nc");
    records[1].setInteger(EvField::EvShutType, 2);
    return EvFileCodec::encode(pointers(records));
}

TEST(EvFileCodec, EveryTruncationIsRefused)
{
    const QByteArray whole = smallFile();
    std::vector<EvRecord> records;
    ASSERT_TRUE(EvFileCodec::decode(whole, records));
    for (qsizetype n = 0; n < whole.size(); ++n) {
        // A copy of exactly n bytes, so the sanitizer sees any read beyond.
        const QByteArray cut(whole.constData(), n);
        QString error;
        EXPECT_FALSE(EvFileCodec::decode(cut, records, &error)) << "length " << n;
        EXPECT_TRUE(records.empty());
        EXPECT_FALSE(error.isEmpty());
    }
}

// Damaging any byte never crashes; what still decodes re-encodes to the
// same records.
TEST(EvFileCodec, DamagedBytesAreRefusedOrReadConsistently)
{
    const QByteArray whole = smallFile();
    for (qsizetype i = 0; i < whole.size(); ++i) {
        for (char flip : {char(0x01), char(0x80), char(0xFF)}) {
            QByteArray damaged = whole;
            damaged[i] = char(damaged[i] ^ flip);
            std::vector<EvRecord> records;
            if (!EvFileCodec::decode(damaged, records))
                continue;
            std::vector<EvRecord> again;
            ASSERT_TRUE(EvFileCodec::decode(EvFileCodec::encode(pointers(records)), again));
            EXPECT_TRUE(again == records) << "byte " << i;
        }
    }
}

FileBuilder columnsExcept(EvField skipped, int count = 24)
{
    FileBuilder b;
    b.magic().u16(1).u16(quint16(count));
    for (EvField f : EvFieldCatalog::all()) {
        if (f != skipped)
            b.column(f);
    }
    return b;
}

TEST(EvFileCodec, RefusesForeignAndDamagedFiles)
{
    const QString tooLong(257, QLatin1Char('x'));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"wrong magic", FileBuilder().raw("\x96\x19\xE0\xBE").u16(1).u16(24).bytes()},
        {"text file", QByteArray("[{\"EvName\": \"x\"}]")},
        {"other version", FileBuilder().magic().u16(2).u16(24).bytes()},
        {"fewer columns", columnsExcept(EvField::EvRecFinDate, 23).u32(0).bytes()},
        {"more columns", FileBuilder().magic().u16(1).u16(25).bytes()},
        {"extra column in place of the last", columnsExcept(EvField::EvRecFinDate).column("EvExtra", EvFieldType::Date, 0).u32(0).bytes()},
        {"other name", columnsExcept(EvField::EvRecFinDate).column("EvRecEndDate", EvFieldType::Date, 0).u32(0).bytes()},
        {"wrong type", columnsExcept(EvField::EvRecFinDate).column("EvRecFinDate", EvFieldType::Time, 0).u32(0).bytes()},
        {"wrong width", columnsExcept(EvField::EvRecFinDate).column("EvRecFinDate", EvFieldType::Date, 256).u32(0).bytes()},
        {"no row count", FileBuilder().header().bytes()},
        {"huge row count", FileBuilder().header().u32(0xFFFFFFFF).u32(kAllNull).bytes()},
        {"more rows than bytes", FileBuilder().header().u32(3).u32(kAllNull).u32(kAllNull).bytes()},
        {"trailing bytes", FileBuilder().header().u32(1).u32(kAllNull).u8(0).bytes()},
        {"null mask beyond 24 fields", FileBuilder().header().u32(1).u32(0xFFFFFFFF).bytes()},
        {"text longer than its width", FileBuilder().header().u32(1).u32(nullsExcept({EvField::EvName})).text(tooLong).bytes()},
        {"text over the byte limit", FileBuilder().header().u32(1).u32(nullsExcept({EvField::EvName})).u32(769).raw(QByteArray(769, 'x')).bytes()},
        {"text length beyond the file", FileBuilder().header().u32(1).u32(nullsExcept({EvField::EvMMBody})).u32(0x7FFFFFFF).raw("abc").bytes()},
        {"invalid UTF-8", FileBuilder().header().u32(1).u32(nullsExcept({EvField::EvName})).u32(2).raw("\xC3\x28").bytes()},
        {"invalid UTF-8 after plain text", FileBuilder().header().u32(1).u32(nullsExcept({EvField::EvName})).u32(12).raw("plain text\xC3\x28").bytes()},
        {"flag of 2", FileBuilder().header().u32(1).u32(nullsExcept({EvField::EvRec})).u8(2).bytes()},
        {"time of a whole day", FileBuilder().header().u32(1).u32(nullsExcept({EvField::EvTime})).i32(86400000).bytes()},
        {"negative time", FileBuilder().header().u32(1).u32(nullsExcept({EvField::EvIntBTime})).i32(-1).bytes()},
        {"date after 9999", FileBuilder().header().u32(1).u32(nullsExcept({EvField::EvDate})).i32(2958466).bytes()},
        {"date before year 1", FileBuilder().header().u32(1).u32(nullsExcept({EvField::EvRecFinDate})).i32(-693594).bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<EvRecord> records(1);
        QString error;
        EXPECT_FALSE(EvFileCodec::decode(c.bytes, records, &error));
        EXPECT_TRUE(records.empty());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(EvFileCodec, AcceptsColumnNamesInAnyCaseAndEmptyFiles)
{
    FileBuilder b;
    b.magic().u16(1).u16(24);
    for (EvField f : EvFieldCatalog::all())
        b.column(f == EvField::EVRecUseFinDate ? "EvRecUseFinDate" : EvFieldCatalog::info(f).name,
            EvFieldCatalog::type(f), quint16(EvFieldCatalog::width(f)));
    b.u32(1).u32(nullsExcept({EvField::EVRecUseFinDate})).u8(1);
    std::vector<EvRecord> records;
    ASSERT_TRUE(EvFileCodec::decode(b.bytes(), records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].asBool(EvField::EVRecUseFinDate));

    ASSERT_TRUE(EvFileCodec::decode(FileBuilder().header().u32(0).bytes(), records));
    EXPECT_TRUE(records.empty());
}

class EventFileOnDisk : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
};

TEST_F(EventFileOnDisk, WritesAtomicallyAndReadsBack)
{
    const std::vector<EvRecord> records = sampleRecords();
    const QString file = path("kalvex.dat");
    ASSERT_TRUE(EvFile::write(file, pointers(records)));
    ASSERT_TRUE(EvFile::write(file, pointers(records))); // replacing an existing file
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kalvex.dat"}));
    EvRecordList back;
    ASSERT_EQ(EvFile::read(file, back), EvFile::ReadStatus::Ok);
    ASSERT_EQ(back.size(), records.size());
    EXPECT_TRUE(back[0] == records[0]);
}

TEST_F(EventFileOnDisk, TellsMissingFromDamaged)
{
    EvRecordList records;
    QString error;
    EXPECT_EQ(EvFile::read(path("missing.dat"), records, &error), EvFile::ReadStatus::Missing);
    EXPECT_TRUE(error.contains("missing.dat"));
    EXPECT_EQ(EvFile::read(dir.path(), records), EvFile::ReadStatus::NotRegular);

    QFile damaged(path("damaged.dat"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(smallFile().chopped(1));
    damaged.close();
    EXPECT_EQ(EvFile::read(damaged.fileName(), records, &error), EvFile::ReadStatus::Damaged);
    EXPECT_TRUE(records.empty());
}

TEST_F(EventFileOnDisk, WriteIntoAFolderThatCannotExistFails)
{
    QFile blocker(path("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(EvFile::write(path("notafolder/kalvex.dat"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

namespace {

// Replacing means a new inode; an identical save keeps the old one.
TEST(EvFileWrite, AFileHoldingTheSameBytesIsNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kalvex.dat"));
    ASSERT_TRUE(EvFile::writeBytes(path, QByteArray("one")));
    const ino_t written = inodeOf(path);
    ASSERT_NE(written, ino_t(0));
    ASSERT_TRUE(EvFile::writeBytes(path, QByteArray("one")));
    EXPECT_EQ(inodeOf(path), written);
    ASSERT_TRUE(EvFile::writeBytes(path, QByteArray("onf")));
    EXPECT_NE(inodeOf(path), written);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("onf"));
}

} // namespace
