/*
 * Tests EvTable's cursor over an in-memory table of events: moving and clamping at the ends,
 * locating by identity, deleting and where the cursor lands, the Browse, Edit and insert states
 * with post and cancel, field access by name, and the afterScroll signal. Records carry ids that
 * survive sorting, edits and other deletions and are never given out twice. Changes made by
 * position beside the cursor must leave it on its own record and keep a pending edit. Loaded
 * tables are checked after each step against an expectation keyed by id, so records that share
 * storage must still keep their own values.
 */
#include "events/EvFileCodec.h"
#include "events/EvTable.h"
#include "tests/events/QtPrinters.h"
#include "tests/events/TableFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

using namespace tablefixture;

namespace {

// Each test starts from four events a, b, c and d, with the id addEvent returned for each kept in
// ids in that order.
class Cursor : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a", "b", "c", "d"})
            ids.push_back(addEvent(table, QString::fromLatin1(name)));
    }
    EvTable table;
    std::vector<quint64> ids;
};

// After next() the cursor is on b, so moveBy(10) can only reach d and returns the 2 steps taken;
// from d, -2 reaches b, -5 from b stops at a after 1, and the most negative int from d still
// clamps to -3.
TEST_F(Cursor, MovesWithinTheTableAndReportsTheEnds)
{
    table.first();
    EXPECT_TRUE(table.bof());
    EXPECT_FALSE(table.eof());
    EXPECT_EQ(table.recNo(), 0);
    // prior at a fails and bof stays set; a move reports whether it reached another record.
    EXPECT_FALSE(table.prior());
    EXPECT_TRUE(table.bof());
    EXPECT_TRUE(table.next());
    EXPECT_FALSE(table.bof());
    EXPECT_EQ(table.moveBy(10), 2);
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(table.currentId(), ids[3]);
    // next on d fails and leaves the cursor at position 3.
    EXPECT_FALSE(table.next());
    EXPECT_EQ(table.recNo(), 3);
    EXPECT_EQ(table.moveBy(-2), -2);
    EXPECT_FALSE(table.eof());
    EXPECT_EQ(table.asString(EvField::EvName), "b");
    EXPECT_EQ(table.moveBy(-5), -1);
    EXPECT_TRUE(table.bof());
    EXPECT_EQ(table.moveBy(0), 0);
    table.last();
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(table.currentId(), ids[3]);
    EXPECT_EQ(table.moveBy(std::numeric_limits<int>::min()), -3);
}

TEST_F(Cursor, LocatesRecordsByIdentity)
{
    ASSERT_TRUE(table.locateId(ids[2]));
    EXPECT_EQ(table.asString(EvField::EvName), "c");
    // Neither 0 nor an id never given out is found, and a failed locate leaves the cursor where it
    // was.
    EXPECT_FALSE(table.locateId(0));
    EXPECT_FALSE(table.locateId(9999));
    EXPECT_EQ(table.currentId(), ids[2]);
    EXPECT_EQ(table.positionOf(ids[1]), 1);
}

TEST_F(Cursor, IdentitiesSurviveSortingEditingAndOtherDeletions)
{
    // Under DNameIndex positions change, yet each id still leads to its own name.
    table.setActiveIndex(EvIndex::DNameIndex);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(table.recordAt(table.positionOf(ids[i])).text(EvField::EvName), QString(QChar('a' + int(i))));
    ASSERT_TRUE(table.locateId(ids[0]));
    ASSERT_TRUE(table.edit());
    table.setString(EvField::EvName, "z");
    // Renamed to z, the record is at position 0 under this index and the cursor has followed it
    // there.
    ASSERT_TRUE(table.post());
    EXPECT_EQ(table.currentId(), ids[0]);
    EXPECT_EQ(table.recNo(), 0);

    ASSERT_TRUE(table.locateId(ids[2]));
    ASSERT_TRUE(table.deleteRecord());
    EXPECT_EQ(table.positionOf(ids[2]), -1);
    EXPECT_FALSE(table.locateId(ids[2]));
    EXPECT_EQ(table.recordAt(table.positionOf(ids[3])).text(EvField::EvName), "d");

    // Identities are never given out twice.
    const quint64 added = addEvent(table, "e");
    for (quint64 id : ids)
        EXPECT_NE(added, id);
    // The new id comes after every id given out so far, the deleted c's included.
    EXPECT_GT(added, ids.back());
}

TEST_F(Cursor, DeletingMovesToTheFollowingRecordDownToEmpty)
{
    // The steps run one after another on the same table, each from what the last one left.
    const struct {
        const char* name;
        int at;
        const char* current; // nullptr: table empty
        bool eof;
        std::vector<QString> left;
    } steps[] = {
        {"middle", 1, "c", false, {"a", "c", "d"}},
        {"end", 2, "c", true, {"a", "c"}},
        {"start", 0, "c", false, {"c"}},
        {"only", 0, nullptr, true, {}},
    };
    // Trace: deleting b from a, b, c, d lands on c; deleting d, the last, falls back to c and sets
    // eof; deleting a lands on c, now the only record; deleting c empties the table.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        table.first();
        table.moveBy(s.at);
        ASSERT_TRUE(table.deleteRecord());
        EXPECT_EQ(names(table), s.left);
        EXPECT_EQ(table.eof(), s.eof);
        if (s.current) {
            EXPECT_EQ(table.asString(EvField::EvName), QLatin1String(s.current));
        }
    }
    // An empty table reads as before the first record: position -1, id 0, no edit or delete, empty
    // text.
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(table.bof());
    EXPECT_EQ(table.recNo(), -1);
    EXPECT_EQ(table.currentId(), 0u);
    EXPECT_FALSE(table.deleteRecord());
    EXPECT_FALSE(table.edit());
    EXPECT_TRUE(table.asString(EvField::EvName).isEmpty());
}

// The scheduler's scan: delete some records on the way, visiting each
// remaining record exactly once.
TEST_F(Cursor, ScanThatDeletesVisitsEveryRecordOnce)
{
    addEvent(table, "e");
    std::vector<QString> visited;
    table.first();
    // A deletion already moves the cursor to the following record, so next() is called only when
    // nothing was deleted; deleting e, the last, sets eof and ends the loop.
    while (!table.eof()) {
        const QString name = table.asString(EvField::EvName);
        visited.push_back(name);
        if (name == "b" || name == "c" || name == "e")
            table.deleteRecord();
        else
            table.next();
    }
    EXPECT_EQ(visited, std::vector<QString>({"a", "b", "c", "d", "e"}));
    EXPECT_EQ(names(table), std::vector<QString>({"a", "d"}));
}

TEST_F(Cursor, CancelUndoesEditsAndDropsNewRecords)
{
    table.first();
    table.next();
    ASSERT_TRUE(table.edit());
    table.setString(EvField::EvName, "changed");
    EXPECT_EQ(table.asString(EvField::EvName), "changed");
    // An edit shows through the cursor at once but reaches the stored record only on post.
    EXPECT_EQ(table.recordAt(1).text(EvField::EvName), "b"); // not posted yet
    table.cancel();
    EXPECT_EQ(table.state(), EvTable::State::Browse);
    EXPECT_EQ(table.asString(EvField::EvName), "b");

    ASSERT_TRUE(table.append());
    EXPECT_TRUE(table.asString(EvField::EvName).isEmpty());
    table.setString(EvField::EvName, "new");
    // Cancelling the appended record removes it and returns the cursor to b, where it stood before
    // the append.
    table.cancel();
    EXPECT_EQ(table.recordCount(), 4);
    EXPECT_EQ(table.currentId(), ids[1]);

    // Deleting while inserting drops the new record, not the current one.
    ASSERT_TRUE(table.insert());
    ASSERT_TRUE(table.deleteRecord());
    EXPECT_EQ(names(table), std::vector<QString>({"a", "b", "c", "d"}));
    // Deleting while editing deletes the record and forgets the edit.
    ASSERT_TRUE(table.edit());
    table.setString(EvField::EvName, "zzz");
    ASSERT_TRUE(table.deleteRecord());
    EXPECT_EQ(names(table), std::vector<QString>({"a", "c", "d"}));
}

TEST_F(Cursor, MovingPostsAChangedRecordAndDropsAnUnchangedNewOne)
{
    table.first();
    ASSERT_TRUE(table.edit());
    table.setString(EvField::EvName, "aa");
    // Moving while editing posts the change and leaves the table in Browse.
    table.next();
    EXPECT_EQ(table.state(), EvTable::State::Browse);
    EXPECT_EQ(names(table).front(), "aa");

    ASSERT_TRUE(table.append());
    // An appended record nothing was written to is dropped when the cursor moves, so the count
    // stays 4.
    table.first();
    EXPECT_EQ(table.recordCount(), 4);

    ASSERT_TRUE(table.append());
    table.setBool(EvField::EvRec, false);
    // Any field written, even EvRec set to false, makes the new record count as changed, so moving
    // posts it and the count becomes 5.
    ASSERT_TRUE(table.locateId(ids[3]));
    EXPECT_EQ(table.recordCount(), 5);
}

TEST_F(Cursor, FieldsAreWrittenOnlyWhileEditing)
{
    table.first();
    // In Browse every setter and post returns false, and the record stays as it was.
    EXPECT_FALSE(table.setString(EvField::EvName, "x"));
    EXPECT_FALSE(table.setBool(EvField::EvRec, true));
    EXPECT_FALSE(table.post());
    EXPECT_EQ(table.asString(EvField::EvName), "a");
    ASSERT_TRUE(table.edit());
    EXPECT_TRUE(table.edit()); // already editing
    EXPECT_FALSE(table.isModified());
    // A value the field refuses, here 70000, returns false and leaves the record unmodified; 7 is
    // taken and marks it modified.
    EXPECT_FALSE(table.setInteger(EvField::EvType, 70000));
    EXPECT_FALSE(table.isModified());
    EXPECT_TRUE(table.setInteger(EvField::EvType, 7));
    EXPECT_TRUE(table.isModified());
    EXPECT_TRUE(table.post());
    EXPECT_EQ(table.asInteger(EvField::EvType), 7);
}

TEST_F(Cursor, FieldsByNameIgnoreCase)
{
    table.first();
    ASSERT_TRUE(table.edit());
    EXPECT_TRUE(table.setBool(QStringLiteral("EvRecUseFinDate"), true));
    EXPECT_TRUE(table.setString(QStringLiteral("evname"), "renamed"));
    EXPECT_TRUE(table.setDateTime(QStringLiteral("EVDATE"), QDateTime(QDate(2025, 6, 1), QTime(13, 0))));
    EXPECT_TRUE(table.setTime(QStringLiteral("EvTime"), QTime(6, 30)));
    EXPECT_TRUE(table.setInteger(QStringLiteral("EvRecDays"), 3));
    // clear makes the field null; after posting it reads as null and asInteger gives 0.
    EXPECT_TRUE(table.clear(QStringLiteral("EvRecDays")));
    EXPECT_FALSE(table.setString(QStringLiteral("NoSuchField"), "x"));
    EXPECT_FALSE(table.clear(QStringLiteral("NoSuchField")));
    ASSERT_TRUE(table.post());
    EXPECT_TRUE(table.asBool(QStringLiteral("EVRecUseFinDate")));
    EXPECT_FALSE(table.isNull(QStringLiteral("evrecusefindate")));
    EXPECT_EQ(table.asString(QStringLiteral("EVNAME")), "renamed");
    EXPECT_EQ(table.asDate(QStringLiteral("evdate")), QDate(2025, 6, 1));
    EXPECT_EQ(table.asTime(QStringLiteral("evtime")), QTime(6, 30));
    EXPECT_TRUE(table.isNull(QStringLiteral("EvRecDays")));
    EXPECT_EQ(table.asInteger(QStringLiteral("EvRecDays")), 0);
    // An unknown name reads as null, as the date 1899-12-30 and as empty text instead of failing.
    EXPECT_TRUE(table.isNull(QStringLiteral("NoSuchField")));
    EXPECT_EQ(table.asDate(QStringLiteral("NoSuchField")), QDate(1899, 12, 30));
    EXPECT_TRUE(table.asString(QStringLiteral("NoSuchField")).isEmpty());
}

TEST_F(Cursor, ReportsEveryMoveToAnotherRecord)
{
    int scrolls = 0;
    // Each case acts on the state the one before left: the edit renames d after the locate, and
    // delete removes the record the cancel returned to.
    QObject::connect(&table, &EvTable::afterScroll, [&] { ++scrolls; });
    const struct {
        const char* name;
        std::function<void()> act;
        int expected;
    } cases[] = {
        {"first", [&] { table.first(); }, 1},
        {"prior at the start", [&] { table.prior(); }, 0},
        {"next", [&] { table.next(); }, 1},
        {"locate", [&] { table.locateId(ids[3]); }, 1},
        {"next at the end", [&] { table.next(); }, 0},
        {"edit and post", [&] { table.edit(); table.setString(EvField::EvName, "x"); table.post(); }, 0},
        {"append", [&] { table.append(); }, 1},
        {"cancel the new record", [&] { table.cancel(); }, 1},
        {"delete", [&] { table.deleteRecord(); }, 1},
        {"reload", [&] { table.emptyTable(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is reset before each act so only that act's scrolls are compared; editing and
        // posting in place reports none, while cancelling a new record moves to another and
        // reports one.
        scrolls = 0;
        c.act();
        EXPECT_EQ(scrolls, c.expected);
    }
}

// Others change records while the user has one in hand: the cursor stays
// on the user's record and an edit of it stays pending; only deleting that
// record itself moves the cursor on.
TEST_F(Cursor, ChangesBesideTheCursorLeaveItOnItsRecord)
{
    const struct {
        const char* name;
        size_t changed; // the record changed, by its place in a, b, c, d
        std::optional<QDate> movedTo; // none: deleted
        std::vector<QString> order;
    } cases[] = {
        {"an earlier one deleted", 0, std::nullopt, {"b", "c", "d"}},
        {"a later one deleted", 3, std::nullopt, {"a", "b", "c"}},
        {"an earlier one moved past it", 0, QDate(2024, 1, 10), {"b", "c", "d", "a"}},
        {"a later one moved before it", 3, QDate(2023, 12, 31), {"d", "a", "b", "c"}},
        {"its own record moved", 2, QDate(2024, 1, 10), {"a", "b", "d", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In date order, 1 to 4 January; the user edits c.
        EvTable t;
        std::vector<quint64> tIds;
        // Dates run 1 to 4 January in adding order, because tIds.size() is read before each push.
        for (const char* name : {"a", "b", "c", "d"})
            tIds.push_back(addEvent(t, QString::fromLatin1(name), QDate(2024, 1, int(tIds.size()) + 1)));
        // Under ADateIndex the expected orders below follow the dates, so moving a record's date
        // moves its position.
        t.setActiveIndex(EvIndex::ADateIndex);
        t.locateId(tIds[2]);
        t.edit();
        t.setString(EvField::EvName, "c typed");
        int scrolls = 0;
        QObject::connect(&t, &EvTable::afterScroll, [&] { ++scrolls; });

        // The change is made by position, not through the cursor: for "a later one moved before
        // it", d goes to 31 December 2023 and comes first, pushing c to position 3, yet the cursor
        // must stay on c.
        const int at = t.positionOf(tIds[c.changed]);
        ASSERT_TRUE(c.movedTo ? t.setOccurrenceAt(at, *c.movedTo, QTime(8, 0)) : t.deleteRecordAt(at));

        EXPECT_EQ(scrolls, 0);
        EXPECT_EQ(t.currentId(), tIds[2]);
        EXPECT_EQ(t.state(), EvTable::State::Edit);
        EXPECT_EQ(t.asString(EvField::EvName), "c typed");
        ASSERT_TRUE(t.post());
        EXPECT_EQ(t.currentId(), tIds[2]);
        // After post, the cursor's position, wherever it now is, holds the typed name.
        EXPECT_EQ(names(t)[size_t(t.recNo())], "c typed");
        std::vector<QString> expected = c.order;
        std::replace(expected.begin(), expected.end(), QString("c"), QString("c typed"));
        EXPECT_EQ(names(t), expected);
        // Even when c itself was moved, posting the typed name keeps the new date set beside it,
        // not the date the edit began with.
        if (c.movedTo) {
            const EvRecord& moved = t.recordAt(t.positionOf(tIds[c.changed]));
            EXPECT_EQ(moved.asDate(EvField::EvDate), *c.movedTo) << "posting the edit keeps the new date";
            EXPECT_EQ(moved.asTime(EvField::EvTime), QTime(8, 0));
        }
    }
}

TEST_F(Cursor, DeletingTheCursorsRecordBesideItMovesOnAsDeleteDoes)
{
    table.locateId(ids[1]);
    table.edit();
    table.setString(EvField::EvName, "b typed");
    int scrolls = 0;
    QObject::connect(&table, &EvTable::afterScroll, [&] { ++scrolls; });
    // Deleting by position the very record being edited drops the edit and moves on to c with one
    // scroll, as deleteRecord would.
    ASSERT_TRUE(table.deleteRecordAt(1));
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(table.state(), EvTable::State::Browse);
    EXPECT_EQ(table.currentId(), ids[2]);
    EXPECT_EQ(names(table), std::vector<QString>({"a", "c", "d"}));
    // Three records remain, so positions 3 and -1 are out of range and refused.
    EXPECT_FALSE(table.deleteRecordAt(3));
    EXPECT_FALSE(table.setOccurrenceAt(-1, QDate(2024, 1, 1), QTime(1, 0)));
}

TEST(EvTable, ReplacingTheContentGivesNewIdentitiesAndDropsEdits)
{
    EvTable table;
    const quint64 old = addEvent(table, "old");
    table.first();
    ASSERT_TRUE(table.edit());
    table.setString(EvField::EvName, "never posted");

    std::vector<EvRecord> records(2);
    records[0].setString(EvField::EvName, "y");
    records[1].setString(EvField::EvName, "x");
    // replaceRecords discards the pending edit on old, gives both records fresh ids above every
    // earlier one and puts the cursor at position 0.
    table.replaceRecords(std::move(records));
    EXPECT_EQ(table.state(), EvTable::State::Browse);
    // Positions show x before y while stored order keeps y first, so the table's order and stored
    // order differ.
    EXPECT_EQ(names(table), std::vector<QString>({"x", "y"}));
    EXPECT_EQ(table.recNo(), 0);
    EXPECT_EQ(table.positionOf(old), -1);
    EXPECT_GT(table.idAt(0), old);
    // Stored order is the order the records came in.
    const auto stored = table.recordsInStoredOrder();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]->text(EvField::EvName), "y");
}

// A loaded table keeps the file's records where the loader put them, many
// to an allocation, their texts shared. Records edited, deleted and added
// afterwards, and a second load over all that, must each keep their own
// values: the table is compared with what it should hold after every step.
class LoadedTable : public ::testing::Test {
protected:
    // Enough records for several allocations of records and of texts.
    static constexpr int kCount = 1500;

    // Record i is named by prefix and i padded to four digits, such as "event 0042", with a memo
    // of 60 copies of a letter cycling from a to z; the padding keeps the text order of names
    // equal to their numeric order.
    static QByteArray file(const QString& prefix)
    {
        std::vector<EvRecord> records(kCount);
        std::vector<const EvRecord*> pointers;
        for (int i = 0; i < kCount; ++i) {
            records[size_t(i)].setString(EvField::EvName, QStringLiteral("%1 %2").arg(prefix).arg(i, 4, 10, QChar(u'0')));
            records[size_t(i)].setString(EvField::EvMMBody, QString(60, QChar(u'a' + i % 26)));
            pointers.push_back(&records[size_t(i)]);
        }
        return EvFileCodec::encode(pointers);
    }

    // expected is rebuilt from positions on the assumption that position pos holds record pos;
    // expectContent then checks that assumption name by name.
    void load(const QString& prefix)
    {
        EvRecordList records;
        ASSERT_TRUE(EvFileCodec::decode(file(prefix), records));
        table.replaceRecords(std::move(records));
        expected.clear();
        for (int pos = 0; pos < table.recordCount(); ++pos)
            expected[table.idAt(pos)] = {QStringLiteral("%1 %2").arg(prefix).arg(pos, 4, 10, QChar(u'0')),
                QString(60, QChar(u'a' + pos % 26))};
    }

    // Every record against what it should hold; the stored order is the
    // order of identities.
    void expectContent()
    {
        // std::map walks ids in ascending order, so stepping through it beside
        // recordsInStoredOrder checks that stored order is id order.
        ASSERT_EQ(size_t(table.recordCount()), expected.size());
        for (int pos = 0; pos < table.recordCount(); ++pos) {
            const auto wanted = expected.find(table.idAt(pos));
            ASSERT_NE(wanted, expected.end()) << "position " << pos;
            const EvRecord& record = table.recordAt(pos);
            EXPECT_EQ(record.id(), table.idAt(pos));
            EXPECT_EQ(record.text(EvField::EvName), wanted->second.first) << "position " << pos;
            EXPECT_EQ(record.text(EvField::EvMMBody), wanted->second.second) << "position " << pos;
        }
        const auto stored = table.recordsInStoredOrder();
        auto wanted = expected.begin();
        for (const EvRecord* record : stored)
            EXPECT_EQ(record->id(), (wanted++)->first);
    }

    EvTable table;
    std::map<quint64, std::pair<QString, QString>> expected;
};

TEST_F(LoadedTable, RecordsEditedDeletedAndAddedKeepTheirOwnValues)
{
    load(QStringLiteral("event"));
    expectContent();

    // Edits across the allocations, one of them beside the cursor.
    for (int pos : {0, 511, 512, 1499}) {
        // Moving by the difference from recNo reaches an absolute position; the id is read before
        // post and is still the edited record's afterwards.
        table.moveBy(pos - table.recNo());
        ASSERT_TRUE(table.edit());
        const quint64 id = table.currentId();
        table.setString(EvField::EvName, QStringLiteral("edited %1").arg(pos));
        table.setString(EvField::EvMMBody, QStringLiteral("memo of %1").arg(pos));
        ASSERT_TRUE(table.post());
        expected[id] = {QStringLiteral("edited %1").arg(pos), QStringLiteral("memo of %1").arg(pos)};
    }
    // Giving the record at position 3 another date touches neither of its texts, so expected stays
    // unchanged.
    ASSERT_TRUE(table.setOccurrenceAt(3, QDate(2030, 1, 1), QTime(9, 0)));
    expectContent();

    // Deletions by the cursor and beside it, then new records, which take
    // the places the deleted ones left and then new ones.
    std::vector<quint64> deleted;
    for (int i = 0; i < 40; ++i) {
        // Positions step by 37 modulo the shrinking count, giving 0, 37, 74 and so on; even steps
        // delete by position, odd ones move the cursor there and delete through it.
        const int pos = (i * 37) % table.recordCount();
        deleted.push_back(table.idAt(pos));
        if (i % 2 == 0) {
            ASSERT_TRUE(table.deleteRecordAt(pos));
        } else {
            table.moveBy(pos - table.recNo());
            ASSERT_TRUE(table.deleteRecord());
        }
        expected.erase(deleted.back());
    }
    expectContent();
    for (int i = 0; i < 60; ++i) {
        // addEvent leaves the cursor on the new record, so the edit below sets that record's memo.
        const quint64 id = addEvent(table, QStringLiteral("new %1").arg(i));
        ASSERT_TRUE(table.edit());
        table.setString(EvField::EvMMBody, QStringLiteral("new memo %1").arg(i));
        ASSERT_TRUE(table.post());
        expected[id] = {QStringLiteral("new %1").arg(i), QStringLiteral("new memo %1").arg(i)};
    }
    // None of the 40 deleted ids comes back among the 60 new records.
    for (quint64 id : deleted)
        EXPECT_EQ(table.positionOf(id), -1);
    expectContent();
}

TEST_F(LoadedTable, ALoadOverEditsAndDeletionsHoldsOnlyTheFile)
{
    load(QStringLiteral("first"));
    // Each deletion shifts later positions down by one, so the records removed are those then at
    // 0, 100, up to 900.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(table.deleteRecordAt(i * 100));
    addEvent(table, QStringLiteral("added"));
    table.first();
    ASSERT_TRUE(table.edit());
    table.setString(EvField::EvName, QStringLiteral("pending"));

    // The second load replaces everything, the pending edit and the added record included;
    // expected is rebuilt from the second file alone, so anything left from before fails
    // expectContent.
    load(QStringLiteral("second"));
    EXPECT_EQ(table.state(), EvTable::State::Browse);
    expectContent();
    // New records after the load get places of their own.
    const quint64 id = addEvent(table, QStringLiteral("after"));
    // A record added after the load has an empty memo and must keep its own storage, apart from
    // the loaded records.
    expected[id] = {QStringLiteral("after"), QString()};
    expectContent();
}

TEST(EvTable, ValidCharsRestrictWhatEditorsAccept)
{
    EvTable table;
    table.setValidChars(EvField::EvRecDays, QStringLiteral("0123456789"));
    EXPECT_TRUE(table.acceptsText(EvField::EvRecDays, u"120"));
    // Empty text is accepted even where the characters are restricted.
    EXPECT_TRUE(table.acceptsText(EvField::EvRecDays, u""));
    EXPECT_FALSE(table.acceptsText(EvField::EvRecDays, u"-1"));
    EXPECT_FALSE(table.acceptsText(EvField::EvRecDays, u"1.5"));
    // A field with no set of characters accepts any text, and its validChars is empty.
    EXPECT_TRUE(table.acceptsText(EvField::EvName, u"-1 anything"));
    EXPECT_EQ(table.validChars(EvField::EvRecDays), "0123456789");
    EXPECT_TRUE(table.validChars(EvField::EvRecHours).isEmpty());
}

} // namespace
