#include "events/EvTable.h"
#include "tests/events/QtPrinters.h"
#include "tests/events/TableFixture.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace tablefixture;

namespace {

// Five events with ties in every key: "Alpha" and "alpha" have the same
// name for the name indexes, two share a date and two a time.
class IndexOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        addEvent(table, "beta", QDate(2024, 1, 2), QTime(10, 0));
        addEvent(table, "Alpha", QDate(2024, 1, 1), QTime(9, 0));
        addEvent(table, "gamma", QDate(2024, 1, 2), QTime(8, 0));
        addEvent(table, "alpha", QDate(2024, 1, 3), QTime(9, 0));
        addEvent(table, QString(), QDate(2024, 1, 1), QTime(11, 0));
    }
    EvTable table;
};

TEST_F(IndexOrder, EachIndexSortsByItsKeyWithTiesInOrderOfAdding)
{
    const struct {
        const char* index;
        std::vector<QString> names;
    } cases[] = {
        {"ANameIndex", {"", "Alpha", "alpha", "beta", "gamma"}},
        {"DNameIndex", {"gamma", "beta", "Alpha", "alpha", ""}},
        {"ADateIndex", {"Alpha", "", "beta", "gamma", "alpha"}},
        {"DDateIndex", {"alpha", "beta", "gamma", "Alpha", ""}},
        {"ATimeIndex", {"gamma", "Alpha", "alpha", "beta", ""}},
        {"DTimeIndex", {"", "beta", "Alpha", "alpha", "gamma"}},
    };
    // Every switch from every other index, so no order depends on the one
    // before.
    for (const auto& from : cases) {
        for (const auto& to : cases) {
            SCOPED_TRACE(std::string(from.index) + " -> " + to.index);
            ASSERT_TRUE(table.setActiveIndex(QString::fromLatin1(from.index)));
            ASSERT_TRUE(table.setActiveIndex(QString::fromLatin1(to.index)));
            EXPECT_EQ(table.activeIndexName(), QLatin1String(to.index));
            EXPECT_EQ(names(table), to.names);
            EXPECT_EQ(scannedNames(table), to.names);
        }
    }
}

TEST_F(IndexOrder, UnknownIndexNameKeepsTheActiveIndex)
{
    ASSERT_TRUE(table.setActiveIndex(QStringLiteral("ddateindex")));
    EXPECT_EQ(table.activeIndex(), EvIndex::DDateIndex);
    EXPECT_FALSE(table.setActiveIndex(QStringLiteral("EvNameIndex")));
    EXPECT_FALSE(table.setActiveIndex(QString()));
    EXPECT_EQ(table.activeIndex(), EvIndex::DDateIndex);
    EXPECT_EQ(names(table).front(), "alpha");
}

TEST_F(IndexOrder, SwitchingKeepsTheCursorOnItsRecord)
{
    ASSERT_TRUE(table.setActiveIndex(QStringLiteral("ANameIndex")));
    table.first();
    table.moveBy(4); // gamma
    const quint64 gamma = table.currentId();
    ASSERT_TRUE(table.setActiveIndex(QStringLiteral("ATimeIndex")));
    EXPECT_EQ(table.currentId(), gamma);
    EXPECT_EQ(table.recNo(), 0);
    EXPECT_EQ(table.asString(EvField::EvName), "gamma");
}

TEST(EvTableOrder, NamesCompareWithoutCaseAndWithoutLocale)
{
    EvTable table;
    for (const char* name : {"zebra", "Apple", "apple pie", "APPLE", "Zoo", "10 past", "9 am"})
        addEvent(table, QString::fromLatin1(name));
    // Case-blind, then plain character order: digits by character, not
    // by number value.
    EXPECT_EQ(names(table), std::vector<QString>({"10 past", "9 am", "Apple", "APPLE", "apple pie", "zebra", "Zoo"}));
}

TEST(EvTableOrder, PostMovesTheRecordToItsPlaceAndTheCursorFollows)
{
    EvTable table;
    table.setActiveIndex(EvIndex::ADateIndex);
    const struct {
        const char* name;
        int from;
        QDate newDate;
        int to;
    } cases[] = {
        {"first to last", 0, QDate(2024, 2, 1), 4},
        {"last to first", 4, QDate(2023, 12, 1), 0},
        {"middle to start", 2, QDate(2023, 1, 1), 0},
        {"middle stays", 2, QDate(2024, 1, 3), 2},
        // Among equal dates the order of adding holds, whichever way the
        // record moved.
        {"forward onto an equal key", 1, QDate(2024, 1, 4), 2},
        {"back onto an equal key", 3, QDate(2024, 1, 2), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table.emptyTable();
        for (int day = 1; day <= 5; ++day)
            addEvent(table, QString("day %1").arg(day), QDate(2024, 1, day));
        table.first();
        table.moveBy(c.from);
        const quint64 id = table.currentId();
        ASSERT_TRUE(table.edit());
        ASSERT_TRUE(table.setDate(EvField::EvDate, c.newDate));
        // While editing, the record keeps its place.
        EXPECT_EQ(table.recNo(), c.from);
        ASSERT_TRUE(table.post());
        EXPECT_EQ(table.currentId(), id);
        EXPECT_EQ(table.recNo(), c.to);
        EXPECT_EQ(table.idAt(c.to), id);
        EXPECT_EQ(table.asDate(EvField::EvDate), c.newDate);
        for (int pos = 1; pos < table.recordCount(); ++pos)
            EXPECT_LE(table.recordAt(pos - 1).asDate(EvField::EvDate), table.recordAt(pos).asDate(EvField::EvDate));
    }
}

TEST(EvTableOrder, AppendedRecordTakesItsPlaceOnPost)
{
    EvTable table;
    addEvent(table, "b");
    addEvent(table, "d");
    // Properties "Add": the new record has an empty name, so it sorts first.
    table.last();
    ASSERT_TRUE(table.append());
    EXPECT_EQ(table.recNo(), 2);
    EXPECT_EQ(table.recordCount(), 2);
    table.setInteger(EvField::EvType, 0);
    ASSERT_TRUE(table.post());
    EXPECT_EQ(table.recNo(), 0);
    EXPECT_EQ(table.recordCount(), 3);

    table.last();
    ASSERT_TRUE(table.insert());
    EXPECT_EQ(table.recNo(), 2); // shown before the record that was current
    table.setString(EvField::EvName, "c");
    ASSERT_TRUE(table.post());
    EXPECT_EQ(names(table), std::vector<QString>({"", "b", "c", "d"}));
    EXPECT_EQ(table.asString(EvField::EvName), "c");
    EXPECT_EQ(table.recNo(), 2);
}

} // namespace

namespace {

// Sorting (a whole index at once) and posting (one binary search) must
// agree on every record's place, also for names that share long
// beginnings, differ only in case or lie outside ASCII.
TEST(EvTableOrder, SortingAndPostingAgree)
{
    QStringList parts = {"Meeting with the team ", "meeting WITH the Team ", "Ärger", "ärger", "Éclair", "éCLAIR",
        "z", "Z", "", "\u0130stanbul", "istanbul", "\u00DF", "ss", "10", "9", "\u65E5\u672C", "\U0001F600"};
    // A unit 0 reads like the padding of the stored beginning.
    parts.append(QString(QChar(0)));
    QRandomGenerator rng(7);
    EvTable table;
    std::vector<EvRecord> records;
    for (int i = 0; i < 600; ++i) {
        EvRecord r;
        QString name;
        for (int k = int(rng.bounded(4)); k >= 0; --k)
            name += parts.at(int(rng.bounded(int(parts.size()))));
        r.setString(EvField::EvName, name);
        // Days on both sides of day zero: stored numbers of both signs.
        r.setDate(EvField::EvDate, QDate(1899, 12, 28).addDays(rng.bounded(5)));
        r.setTime(EvField::EvTime, QTime(int(rng.bounded(3)), 0));
        records.push_back(r);
    }
    table.replaceRecords(records);
    for (int i = 0; i < EvIndexOrder::kCount; ++i) {
        const EvIndexOrder order(static_cast<EvIndex>(i));
        SCOPED_TRACE(EvIndexOrder::name(order.index()).toStdString());
        table.setActiveIndex(order.index());
        // Posting every record unchanged must leave it where sorting put it.
        for (int pos = 0; pos < table.recordCount(); pos += 37) {
            table.first();
            table.moveBy(pos);
            table.edit();
            table.setString(EvField::EvParam, "touched");
            table.post();
            EXPECT_EQ(table.recNo(), pos);
        }
        // And the order is the full comparison's, whatever the keys kept
        // beside the records; equal keys keep the order of adding.
        const int direction = order.isDescending() ? -1 : 1;
        for (int pos = 1; pos < table.recordCount(); ++pos) {
            const EvRecord& before = table.recordAt(pos - 1);
            const EvRecord& after = table.recordAt(pos);
            int c = 0;
            switch (order.index()) {
            case EvIndex::ANameIndex:
            case EvIndex::DNameIndex:
                c = EvIndexOrder::compareNames(before.text(EvField::EvName), after.text(EvField::EvName));
                break;
            case EvIndex::ADateIndex:
            case EvIndex::DDateIndex:
                c = before.number(EvField::EvDate) - after.number(EvField::EvDate);
                break;
            case EvIndex::ATimeIndex:
            case EvIndex::DTimeIndex:
                c = before.number(EvField::EvTime) - after.number(EvField::EvTime);
                break;
            }
            c *= direction;
            EXPECT_TRUE(c < 0 || (c == 0 && table.idAt(pos - 1) < table.idAt(pos))) << pos;
        }
    }
}

} // namespace
