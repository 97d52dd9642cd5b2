/*
 * Checks EvRecord, one event held as a row of typed fields. Every field starts null and reads as
 * the zero value of its kind. Setters refuse a value that does not fit the field's type or range
 * and leave the record unchanged. Text converts to and from every type. EvFieldCatalog lists the
 * fields and gives each one's type, which the tests switch on to pick a setter; dates count from
 * kDayZero through dayNumber and dateOfDay.
 */
#include "events/EvRecord.h"
#include "tests/events/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A null date reads as this day, and day numbers start from it.
const QDate kDayZero(1899, 12, 30);

TEST(EvRecord, NullFieldsReadAsZeroValues)
{
    const EvRecord record;
    EXPECT_TRUE(record.isBlank());
    for (EvField field : EvFieldCatalog::all()) {
        SCOPED_TRACE(EvFieldCatalog::name(field).toStdString());
        EXPECT_TRUE(record.isNull(field));
        EXPECT_EQ(record.asString(field), QString());
        EXPECT_EQ(record.asInteger(field), 0);
        EXPECT_FALSE(record.asBool(field));
        // A null date reads as day zero and a null time as midnight, so asDateTime of a null field
        // is midnight on day zero.
        EXPECT_EQ(record.asDate(field), kDayZero);
        EXPECT_EQ(record.asTime(field), QTime(0, 0));
        EXPECT_EQ(record.asDateTime(field), QDateTime(kDayZero, QTime(0, 0)));
    }
}

// Every field written with a value of its own and read back: a field that
// shares storage with another shows up here.
TEST(EvRecord, EveryFieldKeepsItsOwnValue)
{
    EvRecord record;
    // n numbers the fields from 1 so each gets a different value; two fields sharing storage would
    // read back each other's value.
    int n = 0;
    for (EvField field : EvFieldCatalog::all()) {
        ++n;
        switch (EvFieldCatalog::type(field)) {
        case EvFieldType::Text:
        case EvFieldType::Memo: ASSERT_TRUE(record.setString(field, QString("text %1").arg(n))); break;
        case EvFieldType::Int16:
        case EvFieldType::Int32: ASSERT_TRUE(record.setInteger(field, n)); break;
        // Flags alternate, so some are stored as false, and these must still read as non-null.
        case EvFieldType::Bool: ASSERT_TRUE(record.setBool(field, n % 2 == 0)); break;
        case EvFieldType::Date: ASSERT_TRUE(record.setDate(field, QDate(2000, 1, n))); break;
        case EvFieldType::Time: ASSERT_TRUE(record.setTime(field, QTime(n, 0))); break;
        }
    }
    n = 0;
    for (EvField field : EvFieldCatalog::all()) {
        ++n;
        SCOPED_TRACE(EvFieldCatalog::name(field).toStdString());
        EXPECT_FALSE(record.isNull(field));
        switch (EvFieldCatalog::type(field)) {
        case EvFieldType::Text:
        case EvFieldType::Memo: EXPECT_EQ(record.text(field), QString("text %1").arg(n)); break;
        case EvFieldType::Int16:
        case EvFieldType::Int32: EXPECT_EQ(record.asInteger(field), n); break;
        case EvFieldType::Bool: EXPECT_EQ(record.asBool(field), n % 2 == 0); break;
        case EvFieldType::Date: EXPECT_EQ(record.asDate(field), QDate(2000, 1, n)); break;
        case EvFieldType::Time: EXPECT_EQ(record.asTime(field), QTime(n, 0)); break;
        }
    }
    // A bool set to false is no longer null, and clearing makes it null.
    EXPECT_FALSE(record.isNull(EvField::EvInactive));
    // Clearing one field leaves the others set, as the check on EvDelete shows afterwards.
    record.clear(EvField::EvRec);
    EXPECT_TRUE(record.isNull(EvField::EvRec));
    EXPECT_FALSE(record.asBool(EvField::EvRec));
    EXPECT_FALSE(record.isNull(EvField::EvDelete));
}

TEST(EvRecord, TextFieldsKeepTheirFirst256Characters)
{
    EvRecord record;
    const QString longName = QString(300, QLatin1Char('n'));
    // A name that is too long is cut to 256 characters, not refused, so the setter still returns
    // true.
    ASSERT_TRUE(record.setString(EvField::EvName, longName));
    EXPECT_EQ(record.text(EvField::EvName), longName.left(256));

    ASSERT_TRUE(record.setString(EvField::EvURL, QString(256, QLatin1Char('u'))));
    EXPECT_EQ(record.text(EvField::EvURL).size(), 256);

    // A character of two UTF-16 units is not split at the limit.
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 255 units plus a two-unit smiley make 257; cutting at 256 would leave half a pair, so the
    // whole character is dropped and 255 remain.
    ASSERT_TRUE(record.setString(EvField::EvPath, QString(255, QLatin1Char('p')) + smiley));
    EXPECT_EQ(record.text(EvField::EvPath), QString(255, QLatin1Char('p')));

    // The memo has no limit.
    const QString body = QString(10000, QLatin1Char('b'));
    ASSERT_TRUE(record.setString(EvField::EvMMBody, body));
    EXPECT_EQ(record.text(EvField::EvMMBody), body);
}

TEST(EvRecord, DatesKeepTheDateAndTimesTheTimeOfDay)
{
    EvRecord record;
    // A date field drops the time of day, so 17:45:12 on 2024-03-05 reads back as midnight.
    ASSERT_TRUE(record.setDateTime(EvField::EvDate, QDateTime(QDate(2024, 3, 5), QTime(17, 45, 12))));
    EXPECT_EQ(record.asDateTime(EvField::EvDate), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));

    // 1.75 days after day zero is 18:00 on the following day.
    ASSERT_TRUE(record.setDateTime(EvField::EvTime, QDateTime(kDayZero.addDays(1), QTime(18, 0))));
    EXPECT_EQ(record.asTime(EvField::EvTime), QTime(18, 0));
    // A time field keeps only the time, so asDateTime puts it on day zero.
    EXPECT_EQ(record.asDateTime(EvField::EvTime), QDateTime(kDayZero, QTime(18, 0)));

    ASSERT_TRUE(record.setDateTime(EvField::EvIntETime, QDateTime(QDate(2030, 1, 1), QTime(7, 8, 9, 10))));
    // Milliseconds survive: the stored 10 ms reads back as 10.
    EXPECT_EQ(record.asTime(EvField::EvIntETime), QTime(7, 8, 9, 10));

    // A date alone stored into a time is midnight; a time alone into a
    // date is day zero.
    ASSERT_TRUE(record.setDate(EvField::EvIntBTime, QDate(2024, 1, 1)));
    EXPECT_EQ(record.asTime(EvField::EvIntBTime), QTime(0, 0));
    EXPECT_FALSE(record.isNull(EvField::EvIntBTime));
    ASSERT_TRUE(record.setTime(EvField::EvRecFinDate, QTime(9, 30)));
    EXPECT_EQ(record.asDate(EvField::EvRecFinDate), kDayZero);
}

TEST(EvRecord, RefusesValuesThatDoNotFit)
{
    // Taken together, the cases bound Int16 to -32768..32767, Int32 to at most 2147483647, years
    // to 1..9999 and times to 0..86399999 ms, and allow only ISO text with three-digit
    // milliseconds.
    const struct {
        const char* name;
        std::function<bool(EvRecord&)> write;
    } cases[] = {
        {"int16 above range", [](EvRecord& r) { return r.setInteger(EvField::EvType, 32768); }},
        {"int16 below range", [](EvRecord& r) { return r.setInteger(EvField::EvShutType, -32769); }},
        {"int32 above range", [](EvRecord& r) { return r.setInteger(EvField::EvRecDays, 2147483648LL); }},
        {"integer into a date", [](EvRecord& r) { return r.setInteger(EvField::EvDate, 5); }},
        {"flag into an integer", [](EvRecord& r) { return r.setBool(EvField::EvType, true); }},
        {"date into a flag", [](EvRecord& r) { return r.setDate(EvField::EvRec, QDate(2024, 1, 1)); }},
        {"invalid date", [](EvRecord& r) { return r.setDate(EvField::EvDate, QDate()); }},
        {"year 10000", [](EvRecord& r) { return r.setDate(EvField::EvDate, QDate(10000, 1, 1)); }},
        {"year 0", [](EvRecord& r) { return r.setDate(EvField::EvDate, QDate(-1, 12, 31)); }},
        {"invalid time", [](EvRecord& r) { return r.setTime(EvField::EvTime, QTime()); }},
        {"a whole day of milliseconds", [](EvRecord& r) { return r.setNumber(EvField::EvTime, 86400000); }},
        {"negative time", [](EvRecord& r) { return r.setNumber(EvField::EvTime, -1); }},
        {"number into a text", [](EvRecord& r) { return r.setNumber(EvField::EvName, 1); }},
        {"word into an integer", [](EvRecord& r) { return r.setString(EvField::EvRecDays, "ten"); }},
        {"word into a flag", [](EvRecord& r) { return r.setString(EvField::EvRec, "yes"); }},
        {"February 29 of 2023", [](EvRecord& r) { return r.setString(EvField::EvDate, "2023-02-29"); }},
        {"local date form", [](EvRecord& r) { return r.setString(EvField::EvDate, "05.03.2024"); }},
        {"hour 24", [](EvRecord& r) { return r.setString(EvField::EvTime, "24:00:00"); }},
        {"two-digit milliseconds", [](EvRecord& r) { return r.setString(EvField::EvTime, "10:00:00.12"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EvRecord record;
        // Each case starts with one field set, so a refused write that cleared or changed anything
        // would show in the comparison.
        ASSERT_TRUE(record.setInteger(EvField::EvRecHours, 7)); // something that must survive
        EvRecord before = record;
        EXPECT_FALSE(c.write(record));
        EXPECT_TRUE(record == before);
    }
}

TEST(EvRecord, ConvertsBetweenTextAndValues)
{
    EvRecord record;
    // Text is parsed by the field's type: digits for integers, true for flags, and ISO forms for
    // dates and times.
    ASSERT_TRUE(record.setString(EvField::EvType, "6"));
    ASSERT_TRUE(record.setString(EvField::EvInactive, "true"));
    ASSERT_TRUE(record.setString(EvField::EvDate, "2024-02-29"));
    ASSERT_TRUE(record.setString(EvField::EvTime, "12:34:56.789"));
    ASSERT_TRUE(record.setString(EvField::EvIntBTime, "08:00:00"));
    ASSERT_TRUE(record.setInteger(EvField::EvRecMonths, -5));
    EXPECT_EQ(record.asInteger(EvField::EvType), 6);
    EXPECT_EQ(record.asString(EvField::EvType), "6");
    // Flags print as True, with a capital.
    EXPECT_EQ(record.asString(EvField::EvInactive), "True");
    EXPECT_EQ(record.asString(EvField::EvDate), "2024-02-29");
    EXPECT_EQ(record.asString(EvField::EvTime), "12:34:56.789");
    EXPECT_EQ(record.asString(EvField::EvIntBTime), "08:00:00");
    EXPECT_EQ(record.asString(EvField::EvRecMonths), "-5");
    // A true flag reads as 1 through asInteger.
    EXPECT_EQ(record.asInteger(EvField::EvInactive), 1);

    // An empty text makes any field null again.
    ASSERT_TRUE(record.setString(EvField::EvType, QString()));
    // An empty text nulls a field of any type, not only text fields.
    EXPECT_TRUE(record.isNull(EvField::EvType));
    ASSERT_TRUE(record.setString(EvField::EvName, "x"));
    ASSERT_TRUE(record.setString(EvField::EvName, ""));
    EXPECT_TRUE(record.isNull(EvField::EvName));
}

TEST(EvRecord, DayNumbersCountFromDayZero)
{
    EXPECT_EQ(EvRecord::dayNumber(kDayZero), 0);
    // From 1899-12-30, December 31 is day 1 and 1900-01-01 is day 2.
    EXPECT_EQ(EvRecord::dayNumber(QDate(1900, 1, 1)), 2);
    // kMinDay and kMaxDay are the day numbers of the first and last dates a field can hold;
    // kMinDay is negative because year 1 comes before day zero.
    EXPECT_EQ(EvRecord::dayNumber(QDate(1, 1, 1)), EvRecord::kMinDay);
    EXPECT_EQ(EvRecord::dayNumber(QDate(9999, 12, 31)), EvRecord::kMaxDay);
    EXPECT_EQ(EvRecord::dateOfDay(45000), QDate(2023, 3, 15));
}

} // namespace
