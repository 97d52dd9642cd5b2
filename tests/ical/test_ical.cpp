// Events to iCalendar and back: the round trip, files as people and other
// programs write them, and the occurrences another iCalendar library reads
// from an export.
#include "events/EvJson.h"
#include "events/EvUids.h"
#include "ical/IcsExport.h"
#include "ical/IcsImport.h"
#include "scheduler/EventRecurrence.h"
#include "scheduler/ZonedRecurrence.h"
#include "tests/common/TimeZoneGuard.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace {

const QDateTime kStamp(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

std::vector<EvRecord> records(const char* json)
{
    std::vector<EvRecord> out;
    QString error;
    EXPECT_TRUE(EvJson::read(QByteArray(json), out, &error)) << qPrintable(error);
    return out;
}

IcsExport::Result exported(const std::vector<EvRecord>& events, const QByteArray& zone = "Europe/Berlin")
{
    std::vector<const EvRecord*> rows;
    for (const EvRecord& record : events)
        rows.push_back(&record);
    return IcsExport::write(rows, zone, kStamp);
}

// Lines joined with the given ending, as a file holds them.
QByteArray ics(const QList<QByteArray>& lines, const QByteArray& ending = "\r\n")
{
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + ending;
    return out;
}

QList<QByteArray> calendar(const QList<QByteArray>& body)
{
    return QList<QByteArray>{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//test//hand//EN"} + body
        + QList<QByteArray>{"END:VCALENDAR"};
}

// Every field reads the same (a null field reads as its zero value).
QStringList uidsOf(const std::vector<EvRecord>& events)
{
    std::vector<const EvRecord*> rows;
    for (const EvRecord& record : events)
        rows.push_back(&record);
    return EvUids::of(rows);
}

void expectSameFields(const EvRecord& is, const EvRecord& was)
{
    for (EvField field : EvFieldCatalog::all()) {
        SCOPED_TRACE(qPrintable(EvFieldCatalog::name(field)));
        EXPECT_EQ(is.text(field), was.text(field));
        EXPECT_EQ(is.number(field), was.number(field));
        EXPECT_EQ(is.flag(field), was.flag(field));
    }
}

class Ical : public ::testing::Test {
protected:
    TimeZoneGuard zone {"Europe/Berlin"};
};

// What a reader of each field sees (a null field reads as its zero value)
// comes back, and the event keeps the UID it was exported under.
TEST_F(Ical, RoundTripKeepsEveryField)
{
    const std::vector<EvRecord> events = records(R"([
      {"EvName": "Daily with its own sound", "EvDate": "2027-01-04", "EvTime": "09:00:00", "EvType": 0,
       "EvCS": "/home/me/sounds/gong, loud.wav", "EvRec": true, "EvRecDays": 1, "EvRecMonths": 0,
       "EVRecUseFinDate": true, "EvRecFinDate": "2027-03-31", "EvDelete": true},
      {"EvName": "Monthly from the 31st", "EvDate": "2027-01-31", "EvTime": "23:59:59", "EvType": 0,
       "EvRec": true, "EvRecMonths": 1},
      {"EvName": "Step that mixes units", "EvDate": "2027-02-01", "EvTime": "10:30:00.250", "EvType": 0,
       "EvRec": true, "EvRecMonths": 1, "EvRecDays": 2, "EvRecHours": 3, "EvRecMinutes": 4},
      {"EvName": "Every 90 minutes", "EvDate": "2027-03-27", "EvTime": "23:00:00", "EvType": 0,
       "EvRec": true, "EvRecMinutes": 90, "EVRecUseFinDate": false, "EvRecFinDate": "2027-04-01"},
      {"EvName": "Launch", "EvDate": "2027-01-05", "EvTime": "08:00:00", "EvType": 1, "EvPath": "/usr/bin/printf",
       "EvParam": "\"a, b\"; c\\d \\n e"},
      {"EvName": "Reboot", "EvDate": "2027-01-06", "EvTime": "03:00:00", "EvType": 2, "EvShutType": 3,
       "EvRec": true, "EvRecHours": 24},
      {"EvName": "Mail check", "EvDate": "2027-01-07", "EvTime": "07:00:00", "EvType": 3, "EvCS": "/tmp/mail.wav",
       "EvInactive": true},
      {"EvName": "At start-up", "EvDate": "2027-01-08", "EvTime": "00:00:00", "EvType": 4, "EvInterval": true,
       "EvIntBTime": "08:00:00", "EvIntETime": "12:00:00.500"},
      {"EvName": "Time sync", "EvDate": "1899-12-30", "EvTime": "00:00:00", "EvType": 5},
      {"EvName": "Mail: Grüße 📧", "EvDate": "2100-12-31", "EvTime": "12:00:00", "EvType": 6,
       "EvMMAddress": "boss@example.org", "EvMMSubj": "Report; Q1, Q2",
       "EvMMBody": "Hello,\r\n\r\n\"quoted\"\ttab\\back\nline; with, marks\n"},
      {"EvName": "Open URL", "EvDate": "1850-06-01", "EvTime": "12:00:00", "EvType": 7,
       "EvURL": "https://example.org/a?b=1,2;c"},
      {"EvName": "", "EvDate": "2027-01-09", "EvTime": "01:02:03", "EvType": 0},
      {"EvName": "Steps left from an edit", "EvDate": "2027-01-10", "EvTime": "06:00:00", "EvType": 0,
       "EvRec": false, "EvRecDays": 5}
    ])");
    ASSERT_EQ(events.size(), 13u);
    std::vector<EvRecord> withUid = events;
    withUid[3].setUid(QStringLiteral("given-uid-1@example.org"));
    const IcsExport::Result out = exported(withUid);
    const IcsImport::Result back = IcsImport::read(out.text);
    ASSERT_TRUE(back.ok) << qPrintable(back.error);
    ASSERT_EQ(back.records.size(), events.size()) << qPrintable(back.warnings.join('\n'));

    const QStringList uids = uidsOf(withUid);
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(qPrintable(events[i].text(EvField::EvName)));
        expectSameFields(back.records[i], withUid[i]);
        EXPECT_EQ(back.records[i].uid(), uids.at(qsizetype(i)));
    }
    EXPECT_EQ(back.records[3].uid(), QStringLiteral("given-uid-1@example.org"));
}

// Export tells which events other programs see only in part, and why.
TEST_F(Ical, ExportNamesWhatOtherProgramsMiss)
{
    const IcsExport::Result out = exported(records(R"([
      {"EvName": "Plain", "EvDate": "2027-01-04", "EvTime": "09:00:00", "EvType": 0, "EvRec": true, "EvRecDays": 1},
      {"EvName": "Mixed", "EvDate": "2027-01-04", "EvTime": "09:00:00", "EvType": 0, "EvRec": true,
       "EvRecMonths": 1, "EvRecDays": 1},
      {"EvName": "Late in the month", "EvDate": "2027-01-30", "EvTime": "09:00:00", "EvType": 0, "EvRec": true,
       "EvRecMonths": 1},
      {"EvName": "Shut down", "EvDate": "2027-01-04", "EvTime": "09:00:00", "EvType": 2}
    ])"));
    ASSERT_EQ(out.partial.size(), 3) << qPrintable(out.partial.join('\n'));
    EXPECT_TRUE(out.partial[0].startsWith("\"Mixed\"") && out.partial[0].contains("mixes"));
    EXPECT_TRUE(out.partial[1].startsWith("\"Late in the month\"") && out.partial[1].contains("day 30"));
    EXPECT_TRUE(out.partial[2].startsWith("\"Shut down\"") && out.partial[2].contains("Shutdown"));
    // The zone's rules travel with the file, under the zone's own name.
    EXPECT_TRUE(out.text.contains("BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"));
    EXPECT_TRUE(out.text.contains("DTSTART;TZID=Europe/Berlin:20270104T090000\r\n"));
    EXPECT_TRUE(out.text.contains("RRULE:FREQ=DAILY\r\n"));
    EXPECT_TRUE(out.text.contains("ACTION:DISPLAY")) << out.text.constData();
}

struct ImportCase {
    const char* what;
    QByteArray file;
    // Each imported event, as a subset of its JSON; warnings that must
    // appear (one substring each).
    QList<QJsonObject> events;
    QStringList warnings;
};

QJsonObject fields(std::initializer_list<std::pair<const char*, QJsonValue>> values)
{
    QJsonObject object;
    for (const auto& [name, value] : values)
        object.insert(QString::fromLatin1(name), value);
    return object;
}

// Files as people and other calendars write them: every one is read
// without a crash or a hang, and gives exactly the events listed.
TEST_F(Ical, ImportsHandWrittenFiles)
{
    const QList<QByteArray> plain {"BEGIN:VEVENT", "UID:a1", "DTSTART:20270301T080000Z", "SUMMARY:Plain", "END:VEVENT"};
    const QJsonObject plainEvent
        = fields({{"EvName", "Plain"}, {"EvDate", "2027-03-01"}, {"EvTime", "09:00:00"}, {"EvType", 0}, {"EvRec", false},
            {"EvUID", "a1"}});
    const ImportCase cases[] = {
        {"CRLF endings", ics(calendar(plain)), {plainEvent}, {}},
        {"LF endings", ics(calendar(plain), "\n"), {plainEvent}, {}},
        {"folded lines", ics(calendar({"BEGIN:VEVENT", "UID:a", " 1", "DTSTART:20270301T0800", "\t00Z",
                                 "SUMMARY:Pl", " ain", "END:VEVENT"})),
            {plainEvent}, {}},
        {"date only, at 09:00 local",
            ics(calendar({"BEGIN:VEVENT", "UID:d", "DTSTART;VALUE=DATE:20270704", "SUMMARY:Holiday", "END:VEVENT"})),
            {fields({{"EvDate", "2027-07-04"}, {"EvTime", "09:00:00"}})}, {}},
        {"time zone from the zone database",
            ics(calendar({"BEGIN:VEVENT", "UID:n", "DTSTART;TZID=America/New_York:20270115T090000", "SUMMARY:NY",
                "END:VEVENT"})),
            {fields({{"EvDate", "2027-01-15"}, {"EvTime", "15:00:00"}})}, {}},
        {"time zone given in the file",
            ics(calendar({"BEGIN:VTIMEZONE", "TZID:Custom Plus Five", "BEGIN:STANDARD", "DTSTART:19700101T000000",
                "TZOFFSETFROM:+0500", "TZOFFSETTO:+0500", "END:STANDARD", "END:VTIMEZONE", "BEGIN:VEVENT", "UID:c",
                "DTSTART;TZID=Custom Plus Five:20270115T120000", "SUMMARY:Custom", "END:VEVENT"})),
            {fields({{"EvTime", "08:00:00"}})}, {}},
        {"unknown time zone: local time, with a warning",
            ics(calendar({"BEGIN:VEVENT", "UID:u", "DTSTART;TZID=Mars/Olympus_Mons:20270115T120000", "SUMMARY:Mars",
                "END:VEVENT"})),
            {fields({{"EvDate", "2027-01-15"}, {"EvTime", "12:00:00"}})}, {"\"Mars/Olympus_Mons\" is unknown"}},
        {"rules of one step, WEEKLY and YEARLY as days and months",
            ics(calendar({"BEGIN:VEVENT", "UID:r1", "DTSTART:20270104T080000Z", "RRULE:FREQ=DAILY;INTERVAL=2",
                "SUMMARY:D", "END:VEVENT", "BEGIN:VEVENT", "UID:r2", "DTSTART:20270104T080000Z",
                "RRULE:FREQ=WEEKLY;INTERVAL=2;UNTIL=20270601T000000Z", "SUMMARY:W", "END:VEVENT", "BEGIN:VTODO",
                "UID:r3", "DTSTART:20270104T080000Z", "RRULE:FREQ=YEARLY", "SUMMARY:Y", "END:VTODO", "BEGIN:VEVENT",
                "UID:r4", "DTSTART:20270104T080000Z", "RRULE:FREQ=MINUTELY;INTERVAL=15", "SUMMARY:M", "END:VEVENT"})),
            {fields({{"EvRec", true}, {"EvRecDays", 2}, {"EvRecMonths", 0}}),
                // UNTIL at midnight UTC is 01:00 local, before the 09:00 start.
                fields({{"EvRec", true}, {"EvRecDays", 14}, {"EVRecUseFinDate", true}, {"EvRecFinDate", "2027-05-31"}}),
                fields({{"EvName", "Y"}, {"EvRec", true}, {"EvRecMonths", 12}}),
                fields({{"EvRec", true}, {"EvRecMinutes", 15}})},
            {}},
        {"rules beyond a step: the first occurrence, with a warning",
            ics(calendar({"BEGIN:VEVENT", "UID:b1", "DTSTART:20270104T080000Z", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE",
                "SUMMARY:Byday", "END:VEVENT", "BEGIN:VEVENT", "UID:b2", "DTSTART:20270104T080000Z",
                "RRULE:FREQ=DAILY;COUNT=5", "SUMMARY:Count", "END:VEVENT", "BEGIN:VEVENT", "UID:b3",
                "DTSTART:20270104T080000Z", "RRULE:FREQ=MONTHLY;BYDAY=MO;BYSETPOS=-1", "SUMMARY:Setpos", "END:VEVENT"})),
            {fields({{"EvName", "Byday"}, {"EvRec", false}}), fields({{"EvName", "Count"}, {"EvRec", false}}),
                fields({{"EvName", "Setpos"}, {"EvRec", false}})},
            {"\"Byday\": its rule (FREQ=WEEKLY;BYDAY=MO,WE)", "\"Count\": its rule", "\"Setpos\": its rule"}},
        {"dates before 1900 and after 2100",
            ics(calendar({"BEGIN:VEVENT", "UID:o1", "DTSTART:18500101T120000", "SUMMARY:Old", "END:VEVENT",
                "BEGIN:VEVENT", "UID:o2", "DTSTART;TZID=Europe/Berlin:22500101T120000", "SUMMARY:Far", "END:VEVENT"})),
            {fields({{"EvDate", "1850-01-01"}, {"EvTime", "12:00:00"}}),
                fields({{"EvDate", "2250-01-01"}, {"EvTime", "12:00:00"}})},
            {}},
        {"no start: skipped and named; a changed occurrence: skipped",
            ics(calendar({"BEGIN:VEVENT", "UID:s1", "SUMMARY:Nowhen", "END:VEVENT", "BEGIN:VTODO", "UID:s2",
                "SUMMARY:Todo without start", "END:VTODO", "BEGIN:VEVENT", "UID:s3", "RECURRENCE-ID:20270105T080000Z",
                "DTSTART:20270105T090000Z", "SUMMARY:Moved", "END:VEVENT"})),
            {}, {"\"Nowhen\": skipped: it has no start", "\"Todo without start\": skipped", "\"Moved\": skipped"}},
        {"text that is not UTF-8 is read as Latin-1",
            ics(calendar({"BEGIN:VEVENT", "UID:l", "DTSTART:20270301T080000Z", "SUMMARY:Gr\xfc\xdf" "e", "END:VEVENT"})),
            {fields({{"EvName", QString::fromUtf8("Grüße")}})}, {"not UTF-8"}},
        {"without a UID: named by its text",
            ics(calendar({"BEGIN:VEVENT", "DTSTART:20270301T080000Z", "SUMMARY:No uid", "END:VEVENT"})),
            {fields({{"EvName", "No uid"}})}, {}},
        {"a bad X-KALVEX- value skips the event",
            ics(calendar({"BEGIN:VEVENT", "UID:x", "DTSTART:20270301T080000Z", "SUMMARY:Bad type", "X-KALVEX-EVTYPE:9",
                "END:VEVENT", "BEGIN:VEVENT", "UID:y", "DTSTART:20270301T080000Z", "SUMMARY:Bad flag",
                "X-KALVEX-EVREC:maybe", "END:VEVENT"})),
            {}, {"\"Bad type\": skipped: EvType", "\"Bad flag\": skipped: X-KALVEX-EVREC"}},
        {"an empty calendar", ics(calendar({})), {}, {}},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.what);
        const IcsImport::Result result = IcsImport::read(c.file);
        ASSERT_TRUE(result.ok) << qPrintable(result.error);
        ASSERT_EQ(result.records.size(), size_t(c.events.size())) << qPrintable(result.warnings.join('\n'));
        for (qsizetype i = 0; i < c.events.size(); ++i) {
            const QJsonObject got = QJsonDocument::fromJson("[" + EvJson::record(result.records[size_t(i)], 0) + "]")
                                        .array()
                                        .at(0)
                                        .toObject();
            for (auto it = c.events[i].begin(); it != c.events[i].end(); ++it)
                EXPECT_EQ(got.value(it.key()), it.value()) << "event " << i << " field " << qPrintable(it.key());
        }
        for (const QString& warning : c.warnings)
            EXPECT_TRUE(result.warnings.join('\n').contains(warning)) << qPrintable(result.warnings.join('\n'));
        if (c.warnings.isEmpty()) {
            EXPECT_TRUE(result.warnings.isEmpty()) << qPrintable(result.warnings.join('\n'));
        }
    }
}

TEST_F(Ical, RefusesWhatIsNotICalendar)
{
    const QByteArray huge = QByteArray("BEGIN:VCALENDAR\r\n") + QByteArray(IcsImport::kMaxBytes, 'x');
    const struct {
        const char* what;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"empty", QByteArray(), "not an iCalendar file"},
        {"JSON", QByteArray(R"([{"EvName": "x"}])"), "not an iCalendar file"},
        {"binary", QByteArray("\x96\x19\xe0\xbd\x01\x00\x18\x00", 8), "not an iCalendar file"},
        {"vCard", QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\n"), "not an iCalendar file"},
        {"larger than the limit", huge, "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const IcsImport::Result result = IcsImport::read(c.bytes);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(c.error)) << qPrintable(result.error);
        EXPECT_TRUE(result.records.empty());
    }
}

// The occurrences of a series as the scheduler fires them, from the event's
// next occurrence on, until the window ends or the series does.
std::vector<qint64> firings(EvRecord record, qint64 endUtc)
{
    std::vector<qint64> out;
    qint64 utc = ZonedRecurrence::instantOf({record.asDate(EvField::EvDate), record.asTime(EvField::EvTime)});
    while (utc < endUtc && out.size() < 100000) {
        out.push_back(utc / 1000);
        const RecordChange next = EventRecurrence(record).completion(utc);
        if (next.kind != RecordChange::Kind::Move || next.to == Occurrence{record.asDate(EvField::EvDate), record.asTime(EvField::EvTime)})
            break;
        record.setDate(EvField::EvDate, next.to.date);
        record.setTime(EvField::EvTime, next.to.time);
        utc = next.toUtc >= 0 ? next.toUtc : ZonedRecurrence::instantOf(next.to);
    }
    return out;
}

// Python's icalendar and recurring_ical_events, which no one here wrote,
// read each exported event and expand exactly the instants at which
// Kalvex! fires it over a year with both changes of the clock.
TEST_F(Ical, OtherLibraryExpandsTheOccurrencesKalvexFires)
{
    const std::vector<EvRecord> events = records(R"([
      {"EvName": "daily at 09:00 through both clock changes", "EvDate": "2027-01-04", "EvTime": "09:00:00",
       "EvType": 0, "EvRec": true, "EvRecDays": 1},
      {"EvName": "every 2 days at 23:30 up to an end date", "EvDate": "2027-01-01", "EvTime": "23:30:00",
       "EvType": 0, "EvRec": true, "EvRecDays": 2, "EVRecUseFinDate": true, "EvRecFinDate": "2027-06-30"},
      {"EvName": "every 10 days ending on an occurrence", "EvDate": "2027-02-01", "EvTime": "07:15:00",
       "EvType": 0, "EvRec": true, "EvRecDays": 10, "EVRecUseFinDate": true, "EvRecFinDate": "2027-03-03"},
      {"EvName": "monthly on the 15th", "EvDate": "2027-01-15", "EvTime": "10:00:00", "EvType": 0,
       "EvRec": true, "EvRecMonths": 1},
      {"EvName": "quarterly on the 28th up to an end date", "EvDate": "2027-01-28", "EvTime": "18:45:00",
       "EvType": 0, "EvRec": true, "EvRecMonths": 3, "EVRecUseFinDate": true, "EvRecFinDate": "2027-10-27"},
      {"EvName": "every 5 hours over the spring change", "EvDate": "2027-03-27", "EvTime": "20:00:00",
       "EvType": 0, "EvRec": true, "EvRecHours": 5, "EVRecUseFinDate": true, "EvRecFinDate": "2027-03-30"},
      {"EvName": "every 7 hours over the autumn change", "EvDate": "2027-10-30", "EvTime": "20:00:00",
       "EvType": 0, "EvRec": true, "EvRecHours": 7, "EVRecUseFinDate": true, "EvRecFinDate": "2027-11-02"},
      {"EvName": "every 45 minutes for a day", "EvDate": "2027-06-01", "EvTime": "00:10:00", "EvType": 0,
       "EvRec": true, "EvRecMinutes": 45, "EVRecUseFinDate": true, "EvRecFinDate": "2027-06-01"},
      {"EvName": "once", "EvDate": "2027-05-05", "EvTime": "05:05:05", "EvType": 0}
    ])");
    const qint64 start = QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 end = QDateTime(QDate(2028, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();

    const IcsExport::Result out = exported(events);
    ASSERT_TRUE(out.partial.isEmpty()) << qPrintable(out.partial.join('\n'));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kalvex.ics"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(out.text) == out.text.size());
    f.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KVX_ICAL_TEST_DIR "/expand_ics.py"), file,
                                                        QString::number(start), QString::number(end)});
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();

    std::map<QString, std::set<qint64>> theirs;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            theirs[QString::fromUtf8(parts[0])].insert(parts[1].toLongLong());
    }
    const QStringList uids = uidsOf(events);
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(qPrintable(events[i].text(EvField::EvName)));
        const std::vector<qint64> ours = firings(events[i], end * 1000);
        ASSERT_FALSE(ours.empty());
        const std::set<qint64> mine(ours.begin(), ours.end());
        const std::set<qint64>& other = theirs[uids.at(qsizetype(i))];
        std::vector<qint64> onlyMine, onlyTheirs;
        std::set_difference(mine.begin(), mine.end(), other.begin(), other.end(), std::back_inserter(onlyMine));
        std::set_difference(other.begin(), other.end(), mine.begin(), mine.end(), std::back_inserter(onlyTheirs));
        EXPECT_TRUE(onlyMine.empty() && onlyTheirs.empty())
            << "Kalvex! only: " << ::testing::PrintToString(onlyMine) << "; theirs only: " << ::testing::PrintToString(onlyTheirs);
        EXPECT_EQ(mine.size(), ours.size());
    }
}

// khal, a calendar program, imports an export into a calendar of its own
// and lists each event at the local times Kalvex! fires it; the files khal
// writes for them read back as the same events.
TEST_F(Ical, KhalListsTheExportAndWritesFilesThatReadBack)
{
    const std::vector<EvRecord> events = records(R"([
      {"EvName": "Stand-up", "EvDate": "2027-03-26", "EvTime": "09:00:00", "EvType": 0, "EvRec": true,
       "EvRecDays": 1, "EVRecUseFinDate": true, "EvRecFinDate": "2027-03-30"},
      {"EvName": "Every 5 hours", "EvDate": "2027-03-27", "EvTime": "20:00:00", "EvType": 0, "EvRec": true,
       "EvRecHours": 5, "EVRecUseFinDate": true, "EvRecFinDate": "2027-03-28"},
      {"EvName": "Rent", "EvDate": "2027-03-15", "EvTime": "10:00:00", "EvType": 0, "EvRec": true,
       "EvRecMonths": 1, "EVRecUseFinDate": true, "EvRecFinDate": "2027-06-30"},
      {"EvName": "Backup", "EvDate": "2027-04-01", "EvTime": "12:00:00", "EvType": 1, "EvPath": "/usr/bin/rsync",
       "EvParam": "-a ~/Documents /media/backup"}
    ])");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kalvex.ics"));
    const QString calendarDir = dir.filePath(QStringLiteral("calendar"));
    const QString config = dir.filePath(QStringLiteral("khal.conf"));
    ASSERT_TRUE(QDir().mkpath(calendarDir));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(file, exported(events).text));
    ASSERT_TRUE(write(config, "[calendars]\n[[mine]]\npath = " + calendarDir.toUtf8() + "\ntype = calendar\n"
                                  "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                                  "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                                  "local_timezone = Europe/Berlin\ndefault_timezone = Europe/Berlin\n"));
    const auto khal = [&](const QStringList& args) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("khal"), QStringList{QStringLiteral("-c"), config} + args);
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    khal({"import", "--batch", file});
    QStringList listed = khal({"list", "--day-format", "", "--format", "{start} {title}", "2027-03-01", "2027-07-31"})
                             .split('\n', Qt::SkipEmptyParts);
    listed.sort();

    QStringList fired;
    const qint64 end = QDateTime(QDate(2027, 8, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    for (const EvRecord& event : events) {
        for (qint64 utc : firings(event, end))
            fired << QDateTime::fromSecsSinceEpoch(utc).toString(QStringLiteral("yyyy-MM-dd HH:mm ")) + event.text(EvField::EvName);
    }
    fired.sort();
    EXPECT_EQ(listed, fired);

    // khal keeps each event in a file of its own, named by its UID.
    const QStringList uids = uidsOf(events);
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(qPrintable(events[i].text(EvField::EvName)));
        QFile stored(QDir(calendarDir).filePath(uids.at(qsizetype(i)) + QStringLiteral(".ics")));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        const IcsImport::Result back = IcsImport::read(stored.readAll());
        ASSERT_TRUE(back.ok) << qPrintable(back.error);
        ASSERT_EQ(back.records.size(), 1u);
        expectSameFields(back.records[0], events[i]);
        EXPECT_EQ(back.records[0].uid(), uids.at(qsizetype(i)));
    }
}

} // namespace
