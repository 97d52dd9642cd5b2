// The real program on a private session bus, driven by gdbus as a script
// would drive it.
#include "platform/FileHive.h"
#include "tests/app/KalvexProcess.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/TestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QXmlStreamReader>

namespace {

// Bus name the program claims. startProgram waits until it has an owner, and every gdbus call and
// the monitor address it.
const QString kName = QStringLiteral("org.kalvex.Kalvex");
const QString kPath = QStringLiteral("/org/kalvex/Kalvex");
// Interface prefix for method, signal and error names. gdbus takes a method as interface.member,
// so the tests append the member name to it.
const QString kInterface = QStringLiteral("org.kalvex.Kalvex1");
// Settings key in the hive file under which Disable and ClockVisible are read once the program has
// exited.
const QString kKey = QStringLiteral("Software\\Tamberlin Software\\Kalvex!");

// exitCode stays -1 when the process did not finish, so a check for 0 fails rather than passing on
// a default.
struct Reply {
    int exitCode = -1;
    QString out;
    QString err;
};

// Each test gets a fresh KalvexProcess and private bus. SetUp seeds the event file with one event,
// which the program numbers 1, so the first add in any test gets id 2. It then starts the program
// unless a subclass cleared startsProgram.
class ProgramBusTest : public ::testing::Test {
protected:
    // One QCoreApplication serves the whole suite, for QProcess and QDBus to work in.
    static void SetUpTestSuite() { ensureTestApplication<QCoreApplication>(); }

    void SetUp() override
    {
        ASSERT_TRUE(kvx.isValid());
        ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
        // The single seeded event "Existing": the lists expect it with id 1, and every later check
        // of the file counts from it.
        QJsonArray events;
        events.append(QJsonObject{{"EvName", "Existing"}, {"EvDate", "2031-05-01"}, {"EvTime", "10:00:00"},
            {"EvType", 0}, {"EvCS", "/tmp/ding.wav"}});
        // Written through kvxdat before the program starts, so the program loads this file at its
        // start.
        ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()}, QJsonDocument(events).toJson()));
        // Read here rather than in the constructor, so a subclass constructor that clears it takes
        // effect before SetUp.
        if (startsProgram)
            startProgram();
    }

    void startProgram()
    {
        // The environment comes from the private bus helper, so the program registers on that bus
        // and not on the user's session.
        program = kvx.start(bus.environment(QProcessEnvironment()));
        // On a timeout the program's standard error is printed, which usually says why it never
        // claimed the name.
        ASSERT_TRUE(KalvexProcess::waitFor([&] { return bus.hasOwner(kName); }))
            << program->readAllStandardError().constData();
        // Reachable for a second start (and kvxdat) once it has noted where.
        ASSERT_TRUE(KalvexProcess::waitFor([&] {
            // A missing note and an empty one both mean the program has not yet written where it
            // can be reached, and both keep the wait going.
            QFile note(kvx.hivePath() + QStringLiteral(".lock"));
            return note.open(QIODevice::ReadOnly) && !note.readAll().isEmpty();
        }));
    }

    void TearDown() override
    {
        // program is null when a test already stopped it itself, or when it was never started.
        if (program) {
            EXPECT_TRUE(KalvexProcess::stop(program));
        }
    }

    // gdbus call with the method's arguments as gdbus reads them.
    Reply call(const QString& method, const QStringList& args = {}) const
    {
        // Each call runs its own gdbus process against the private bus address. The arguments
        // follow the method name unchanged, so they must already be GVariant text.
        QProcess gdbus;
        gdbus.start(QStringLiteral("gdbus"),
            QStringList{QStringLiteral("call"), QStringLiteral("--address"), bus.address(), QStringLiteral("--dest"),
                kName, QStringLiteral("--object-path"), kPath, QStringLiteral("--method"), method}
                + args);
        Reply reply;
        // After 30 seconds the call is counted as failed, and the reply keeps exitCode -1 and
        // empty text.
        if (!gdbus.waitForFinished(30000)) {
            ADD_FAILURE() << "gdbus did not finish";
            return reply;
        }
        reply.exitCode = gdbus.exitCode();
        // Trimmed so that exact comparisons such as "(<true>,)" do not trip over gdbus's trailing
        // newline.
        reply.out = QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
        reply.err = QString::fromUtf8(gdbus.readAllStandardError()).trimmed();
        return reply;
    }

    // Names come from the saved event file in file order, so they show what reached the disk, not
    // only the running table.
    QStringList namesInFile() const
    {
        QStringList names;
        for (const QJsonValue& event : KalvexProcess::dumpEvents(kvx.eventFile()))
            names.append(event.toObject().value("EvName").toString());
        return names;
    }

    KalvexProcess kvx;
    PrivateBus bus;
    // Set by startProgram and handed back to KalvexProcess::stop. It is null whenever no copy is
    // running under this test.
    QProcess* program = nullptr;
    // Cleared only by KvxdatCommandsTest, which starts and stops the copy itself.
    bool startsProgram = true;
};

// The text is put between single quotes without escaping, so the JSON must hold no single quote.
// None of the tests' JSON does.
QString quoted(const QString& json)
{
    // gdbus reads its arguments as GVariant text: a string in single quotes.
    return QLatin1Char('\'') + json + QLatin1Char('\'');
}

// Each step runs on the table the steps before it left; after each, the
// event file holds exactly `file`: a refused call changed nothing.
TEST_F(ProgramBusTest, MethodsChangeTheTableAndTheFileOrRefuseWithAClearError)
{
    // Full interface.member names as gdbus's --method wants them.
    const QString add = kInterface + QStringLiteral(".AddEvent");
    const QString update = kInterface + QStringLiteral(".UpdateEvent");
    const QString remove = kInterface + QStringLiteral(".RemoveEvent");
    const QString addAll = kInterface + QStringLiteral(".AddEvents");
    // Error names the program replies with. gdbus prints the name followed by a colon before the
    // message, which is how the loop matches them.
    const QString invalid = QStringLiteral("org.kalvex.Kalvex1.Error.InvalidEvent");
    const QString unknown = QStringLiteral("org.kalvex.Kalvex1.Error.UnknownEvent");
    // A valid recurring event. It is added as is, wrapped in an array to get the one-object error,
    // and passed bare to AddEvents to get the array error.
    const QString standUp = QStringLiteral(
        R"({"EvName": "Stand-up", "EvDate": "2031-01-31", "EvTime": "09:00:00", "EvType": 0, "EvRec": true, "EvRecDays": 1})");
    // One row per call: the method, its gdbus arguments, the expected error name, a piece of the
    // reply or message, and the names the file must hold afterwards.
    struct Step {
        QString method;
        QStringList args;
        QString error; // the error's name; empty for a reply
        QString says; // in the reply or the error message
        // After removing 1, the renamed event keeps id 2, so removing 1 again is unknown: ids are
        // not renumbered. Of the three imported events, the second repeats UID u1 and is dropped,
        // so two are added and the reply is a list of ids. A second import of u1 adds nothing and
        // replies "[]". In the last import the bad second event, counted from 1, refuses the good
        // first one too.
        QStringList file;
    } steps[] = {
        {kInterface + ".ListEvents", {}, {}, R"("id": 1,)", {"Existing"}},
        {add, {quoted(standUp)}, {}, "(uint64 2,)", {"Existing", "Stand-up"}},
        {add, {quoted("[" + standUp + "]")}, invalid, "expected one JSON object", {"Existing", "Stand-up"}},
        {add, {quoted("not json")}, invalid, "not valid JSON", {"Existing", "Stand-up"}},
        {add, {quoted(R"({"EvName": "x", "EvDate": "2031-01-31", "EvTime": "09:00:00", "EvType": 0, "Colour": 1})")},
            invalid, "unknown field \"Colour\"", {"Existing", "Stand-up"}},
        {add, {quoted(R"({"EvName": "x", "EvDate": "2031-01-31", "EvTime": 9, "EvType": 0})")}, invalid,
            "EvTime must be a time", {"Existing", "Stand-up"}},
        {add, {quoted(R"({"EvName": "x", "EvTime": "09:00:00", "EvType": 0})")}, invalid, "EvDate is missing",
            {"Existing", "Stand-up"}},
        {add, {quoted(R"({"EvName": "x", "EvDate": "2031-01-31", "EvTime": "09:00:00", "EvType": 8})")}, invalid,
            "EvType must be one of 0 to 7", {"Existing", "Stand-up"}},
        {add, {quoted(R"({"id": 7, "EvName": "x", "EvDate": "2031-01-31", "EvTime": "09:00:00", "EvType": 0})")},
            invalid, "has no id", {"Existing", "Stand-up"}},
        {update, {"2", quoted(R"({"EvName": "Daily stand-up", "EvCS": null})")}, {}, "()",
            {"Existing", "Daily stand-up"}},
        {update, {"1", quoted(R"({"EvDate": null})")}, invalid, "EvDate is missing", {"Existing", "Daily stand-up"}},
        {update, {"1", quoted(R"({"id": 2})")}, invalid, "keeps its id", {"Existing", "Daily stand-up"}},
        {update, {"99", quoted(R"({"EvName": "y"})")}, unknown, "no event has the id 99",
            {"Existing", "Daily stand-up"}},
        {remove, {"99"}, unknown, "no event has the id 99", {"Existing", "Daily stand-up"}},
        {remove, {"1"}, {}, "()", {"Daily stand-up"}},
        {remove, {"1"}, unknown, "no event has the id 1", {"Daily stand-up"}},
        // A file's events: all or none, and an EvUID the table has is left out.
        {addAll, {quoted(R"([{"EvName": "Imported", "EvDate": "2031-02-01", "EvTime": "08:00:00", "EvType": 0, "EvUID": "u1"},
                             {"EvName": "Same UID", "EvDate": "2031-02-01", "EvTime": "08:00:00", "EvType": 0, "EvUID": "u1"},
                             {"EvName": "No UID", "EvDate": "2031-02-02", "EvTime": "08:00:00", "EvType": 0}])")},
            {}, "([uint64 ", {"Daily stand-up", "Imported", "No UID"}},
        {addAll, {quoted(R"([{"EvName": "Again", "EvDate": "2031-02-01", "EvTime": "08:00:00", "EvType": 0, "EvUID": "u1"}])")},
            {}, "[]", {"Daily stand-up", "Imported", "No UID"}},
        {addAll, {quoted(R"([{"EvName": "Good", "EvDate": "2031-02-01", "EvTime": "08:00:00", "EvType": 0},
                             {"EvName": "Bad", "EvDate": "2031-02-01", "EvTime": "08:00:00", "EvType": 9}])")},
            invalid, "event 2: EvType must be one of 0 to 7", {"Daily stand-up", "Imported", "No UID"}},
        {addAll, {quoted(standUp)}, invalid, "expected a JSON array", {"Daily stand-up", "Imported", "No UID"}},
    };
    for (const Step& step : steps) {
        // The trace names the method and its arguments, so a failed expectation shows which row it
        // came from.
        SCOPED_TRACE(qPrintable(step.method + QLatin1Char(' ') + step.args.join(QLatin1Char(' '))));
        const Reply reply = call(step.method, step.args);
        // An empty error field means success is expected, so the reply text is searched; otherwise
        // the exit code must be nonzero and the error text is searched.
        if (step.error.isEmpty()) {
            EXPECT_EQ(reply.exitCode, 0) << qPrintable(reply.err);
            EXPECT_TRUE(reply.out.contains(step.says)) << qPrintable(reply.out);
        } else {
            EXPECT_NE(reply.exitCode, 0);
            // Appending the colon matches the whole error name as gdbus prints it, not just a
            // prefix of a longer name.
            EXPECT_TRUE(reply.err.contains(step.error + QLatin1Char(':'))) << qPrintable(reply.err);
            EXPECT_TRUE(reply.err.contains(step.says)) << qPrintable(reply.err);
        }
        // Checked after refused steps as well, which is what shows that a refusal changed nothing.
        EXPECT_EQ(namesInFile(), step.file);
    }
    // An update changes the fields it names and keeps the others.
    const QJsonArray events = KalvexProcess::dumpEvents(kvx.eventFile());
    // Three events remain: "Daily stand-up", "Imported" and "No UID", in that order.
    ASSERT_EQ(events.size(), 3);
    // "Imported" keeps the UID u1 of the first of the two entries that shared it.
    EXPECT_EQ(events.at(1).toObject().value("EvUID").toString(), QStringLiteral("u1"));
    // The update named only EvName and EvCS, so EvRecDays and EvDate from standUp must still be
    // there.
    const QJsonObject kept = events.at(0).toObject();
    EXPECT_EQ(kept.value("EvRecDays").toInt(), 1);
    EXPECT_EQ(kept.value("EvDate").toString(), QStringLiteral("2031-01-31"));
    // EvCS reads back as JSON null, the value the update gave it.
    EXPECT_TRUE(kept.value("EvCS").isNull());

    // What the list says is what the file holds, with the identity.
    const Reply list = call(kInterface + QStringLiteral(".ListEvents"));
    // Id 2 still belongs to the renamed event after event 1 was removed.
    EXPECT_TRUE(list.out.contains(R"("id": 2,)")) << qPrintable(list.out);
    EXPECT_TRUE(list.out.contains(R"("EvName": "Daily stand-up")")) << qPrintable(list.out);
}

// Sizes no command line carries: sent by the test's own connection.
TEST_F(ProgramBusTest, HugeInputIsRefusedWholeAndTheProgramGoesOn)
{
    // The test's own connection to the private bus. It carries messages far larger than a gdbus
    // command line could.
    QDBusConnection client = bus.connection();
    const auto addEvent = [&](const QString& json) {
        QDBusMessage message = QDBusMessage::createMethodCall(kName, kPath, kInterface, QStringLiteral("AddEvent"));
        message << json;
        // Blocks for up to 60 seconds, because sending and refusing ten megabytes can take a
        // while.
        return client.call(message, QDBus::Block, 60000);
    };
    // 10 << 20 is 10,485,760 characters, ten times the limit named in the expected message.
    const QString tenMegabytes(10 << 20, QLatin1Char('x'));
    const QString longMail = QStringLiteral(
        R"({"EvName": "x", "EvDate": "2031-01-31", "EvTime": "09:00:00", "EvType": 6, "EvMMBody": "%1"})")
                                 .arg(tenMegabytes);
    // 100,000 small objects of about 80 bytes each, roughly 8 MB. chop drops the last comma before
    // the closing bracket.
    QString many = QStringLiteral("[");
    for (int i = 0; i < 100000; ++i)
        many += QStringLiteral(R"({"EvName": "n%1", "EvDate": "2031-01-31", "EvTime": "09:00:00", "EvType": 0},)").arg(i);
    many.chop(1);
    many += QLatin1Char(']');
    // The array goes to AddEvent, which takes one object, yet the expected error is about size. So
    // the size check comes before the JSON is looked at.
    for (const QString& json : {longMail, many}) {
        const QDBusMessage reply = addEvent(json);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.kalvex.Kalvex1.Error.InvalidEvent"));
        // 1048576 is 1 << 20.
        EXPECT_TRUE(reply.errorMessage().contains(QStringLiteral("more than 1048576 bytes"))) << qPrintable(reply.errorMessage());
    }
    // Neither refused message left anything in the file.
    EXPECT_EQ(namesInFile(), QStringList{QStringLiteral("Existing")});
    // A mail body just under the limit is an event like any other.
    const QDBusMessage fits = addEvent(QStringLiteral(
        R"({"EvName": "Long mail", "EvDate": "2031-01-31", "EvTime": "09:00:00", "EvType": 6, "EvMMBody": "%1"})")
                                           .arg(QString(1000000, QLatin1Char('y'))));
    EXPECT_EQ(fits.type(), QDBusMessage::ReplyMessage) << qPrintable(fits.errorMessage());
    EXPECT_EQ(namesInFile(), (QStringList{QStringLiteral("Existing"), QStringLiteral("Long mail")}));
    // The program is still running after refusing two oversized messages.
    EXPECT_EQ(program->state(), QProcess::Running);
}

// Enabled is the tray's Disable item; the clock shows and hides; the
// changes the program keeps reach the settings at exit.
TEST_F(ProgramBusTest, EnabledPropertyAndClock)
{
    // Standard D-Bus property methods. gdbus prints a property's variant in the form "(<true>,)".
    const QString get = QStringLiteral("org.freedesktop.DBus.Properties.Get");
    const QString set = QStringLiteral("org.freedesktop.DBus.Properties.Set");
    // Enabled starts true. It is then turned off by SetEnabled and back on by a property Set, so
    // both ways are checked.
    EXPECT_EQ(call(get, {kInterface, "Enabled"}).out, QStringLiteral("(<true>,)"));
    EXPECT_EQ(call(kInterface + ".SetEnabled", {"false"}).exitCode, 0);
    EXPECT_EQ(call(get, {kInterface, "Enabled"}).out, QStringLiteral("(<false>,)"));
    EXPECT_EQ(call(set, {kInterface, "Enabled", "<true>"}).exitCode, 0);
    EXPECT_EQ(call(get, {kInterface, "Enabled"}).out, QStringLiteral("(<true>,)"));
    // Left disabled at the end, so Disable must be stored as true.
    EXPECT_EQ(call(kInterface + ".SetEnabled", {"false"}).exitCode, 0);

    EXPECT_EQ(call(kInterface + ".ShowClock", {"true"}).exitCode, 0);
    // The settings reach the hive only at exit, so the program is stopped first. The pointer is
    // nulled so TearDown does not stop it a second time.
    ASSERT_TRUE(KalvexProcess::stop(program));
    program = nullptr;
    FileHive hive(kvx.hivePath());
    const auto disabled = hive.value(kKey, QStringLiteral("Disable"));
    const auto clock = hive.value(kKey, QStringLiteral("ClockVisible"));
    ASSERT_TRUE(disabled && clock);
    // Stored as a number: its low byte says true.
    EXPECT_EQ(disabled->data.left(1), QByteArray(1, 1));
    // Only the first byte is compared, so the check does not depend on how wide the stored number
    // is.
    EXPECT_EQ(clock->data.left(1), QByteArray(1, 1));
}

// A client hears each firing with the event's identity, name and type.
TEST_F(ProgramBusTest, EventFiredIsSignalled)
{
    // The monitor starts before the event is added, so the signal cannot be sent before anyone
    // listens.
    QProcess monitor;
    monitor.start(QStringLiteral("gdbus"), {QStringLiteral("monitor"), QStringLiteral("--address"), bus.address(),
                                              QStringLiteral("--dest"), kName});
    ASSERT_TRUE(monitor.waitForStarted());
    // Waits for gdbus's "Monitoring" banner. peek leaves the banner in the buffer for the later
    // reads.
    ASSERT_TRUE(KalvexProcess::waitFor([&] {
        monitor.waitForReadyRead(100);
        return monitor.peek(4096).contains("Monitoring");
    }));
    // Due about two seconds ahead. The time is written to the whole second, so it lands between
    // one and two seconds from now.
    const QDateTime due = QDateTime::currentDateTime().addSecs(2);
    const Reply added = call(kInterface + ".AddEvent",
        {quoted(QStringLiteral(R"({"EvName": "Soon", "EvDate": "%1", "EvTime": "%2", "EvType": 0})")
                    .arg(due.date().toString(Qt::ISODate), due.time().toString(QStringLiteral("HH:mm:ss"))))});
    // Id 2, because the seeded event holds id 1.
    ASSERT_EQ(added.out, QStringLiteral("(uint64 2,)")) << qPrintable(added.err);
    QByteArray heard;
    // Output is gathered across reads, because the signal's line may arrive in several pieces.
    const bool fired = KalvexProcess::waitFor([&] {
        monitor.waitForReadyRead(100);
        heard += monitor.readAllStandardOutput();
        return heard.contains("EventFired");
    });
    EXPECT_TRUE(fired) << heard.constData();
    // The signal carries the event's id, name and type in that order.
    EXPECT_TRUE(heard.contains("org.kalvex.Kalvex1.EventFired (uint64 2, 'Soon', 0)")) << heard.constData();
    // gdbus monitor runs until it is killed.
    monitor.kill();
    monitor.waitForFinished();
}

// While the Properties dialog has the table, a change from outside would be
// lost on its Cancel: it is refused, and the table and file stay.
TEST_F(ProgramBusTest, ChangesAreRefusedWhileThePropertiesDialogIsOpen)
{
    // The test takes the appearance of this file in the program folder as the sign that the dialog
    // has opened.
    const QString snapshot = kvx.programFolder() + QStringLiteral("/kb.dat");
    ASSERT_EQ(call(kInterface + ".ShowProperties").exitCode, 0);
    ASSERT_TRUE(KalvexProcess::waitFor([&] { return QFile::exists(snapshot); })) << "the dialog did not open";
    // Each changing method must answer with this error name followed by its message.
    const QString busy = QStringLiteral("org.kalvex.Kalvex1.Error.EditorOpen:");
    const Reply add = call(kInterface + ".AddEvent",
        {quoted(R"({"EvName": "x", "EvDate": "2031-01-31", "EvTime": "09:00:00", "EvType": 0})")});
    EXPECT_TRUE(add.err.contains(busy) && add.err.contains("the Properties dialog is open")) << qPrintable(add.err);
    EXPECT_TRUE(call(kInterface + ".RemoveEvent", {"1"}).err.contains(busy));
    EXPECT_TRUE(call(kInterface + ".AddEvents",
        {quoted(R"([{"EvName": "x", "EvDate": "2031-01-31", "EvTime": "09:00:00", "EvType": 0}])")})
                    .err.contains(busy));
    // UpdateEvent is refused the same way as AddEvent, AddEvents and RemoveEvent.
    EXPECT_TRUE(call(kInterface + ".UpdateEvent", {"1", quoted(R"({"EvName": "y"})")}).err.contains(busy));
    // Reading is no change.
    EXPECT_TRUE(call(kInterface + ".ListEvents").out.contains("Existing"));
    // The file still holds only the seeded event.
    EXPECT_EQ(namesInFile(), QStringList{QStringLiteral("Existing")});
}

// The members of org.kalvex.Kalvex1 in an introspection document: kind,
// name, and the arguments' directions and types or the property's type and
// access.
QStringList interfaceMembers(const QByteArray& xml)
{
    // Flattens the interface into one string per member and sorts them, so the two documents may
    // order their elements differently.
    QStringList members;
    QXmlStreamReader reader(xml);
    // True between the start and end elements of the wanted interface. Its end element sets it
    // back to false, because isStartElement is then false.
    bool inside = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // Text, comments and other tokens carry no members.
        if (!reader.isStartElement() && !reader.isEndElement())
            continue;
        const QString element = reader.name().toString();
        const QXmlStreamAttributes a = reader.attributes();
        const QString name = a.value(QStringLiteral("name")).toString();
        const QString type = a.value(QStringLiteral("type")).toString();
        if (element == QLatin1String("interface"))
            inside = reader.isStartElement() && name == kInterface;
        else if (!inside || !reader.isStartElement())
            continue;
        else if (element == QLatin1String("property"))
            members.append(QStringLiteral("property %1 %2 %3").arg(name, type, a.value(QStringLiteral("access")).toString()));
        else if (element == QLatin1String("annotation"))
            continue; // Qt's type names for its own proxies, not members
        else if (element != QLatin1String("arg"))
            members.append(element + QLatin1Char(' ') + name);
        else if (!members.isEmpty()) {
            const QString direction = a.value(QStringLiteral("direction")).toString();
            // An arg is added to the line of the member before it. An arg with no direction, as
            // signal args have, is written as out.
            members.last() += QStringLiteral(" %1:%2").arg(direction.isEmpty() ? QStringLiteral("out") : direction, type);
        }
    }
    // Sorting moves whole lines, so each member keeps its arguments in their own order.
    members.sort();
    return members;
}

// The published interface is the one the program offers.
TEST_F(ProgramBusTest, PublishedInterfaceMatchesTheProgram)
{
    // Asks the live object for its introspection XML.
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"), {QStringLiteral("introspect"), QStringLiteral("--xml"), QStringLiteral("--address"),
                                            bus.address(), QStringLiteral("--dest"), kName, QStringLiteral("--object-path"), kPath});
    ASSERT_TRUE(gdbus.waitForFinished(30000));
    // The interface description shipped in the source tree, found through the build's
    // KVX_SOURCE_DIR.
    QFile published(QStringLiteral(KVX_SOURCE_DIR "/docs/org.kalvex.Kalvex1.xml"));
    ASSERT_TRUE(published.open(QIODevice::ReadOnly));
    const QStringList offered = interfaceMembers(gdbus.readAllStandardOutput());
    // Confirms the parse found real members. Without it, two documents that both parsed to nothing
    // would compare equal.
    EXPECT_TRUE(offered.contains("method AddEvent out:t in:s")) << qPrintable(offered.join('\n'));
    EXPECT_EQ(interfaceMembers(published.readAll()), offered);
}

// kvxdat beside the program, as installed: it finds the program's files and
// the running copy the way a user's shell would.
class KvxdatCommandsTest : public ProgramBusTest {
protected:
    // Cleared in the constructor, before SetUp runs, so each test starts and stops the copy
    // itself.
    KvxdatCommandsTest() { startsProgram = false; }

    // Copies the tool into the program folder once, so it runs beside the program as it would when
    // installed.
    Reply kvxdat(const QStringList& args, const QByteArray& input = QByteArray()) const
    {
        const QString tool = kvx.programFolder() + QStringLiteral("/kvxdat");
        if (!QFile::exists(tool))
            QFile::copy(KalvexProcess::binDir() + QStringLiteral("/kvxdat"), tool);
        QProcess process;
        // The private bus plus the fixture's config and runtime folders, so kvxdat finds the same
        // hive, lock note and bus as the program.
        QProcessEnvironment env = bus.environment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), kvx.configHome());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), kvx.runtimeDir());
        process.setProcessEnvironment(env);
        process.start(tool, args);
        // Closing the write channel gives the tool end of input. With no input it sees that at
        // once.
        process.write(input);
        process.closeWriteChannel();
        Reply reply;
        // Two minutes, for the large import at the end of the ICS test.
        if (!process.waitForFinished(120000)) {
            ADD_FAILURE() << "kvxdat did not finish";
            return reply;
        }
        reply.exitCode = process.exitCode();
        // Not trimmed, unlike call, because the steps compare whole lines with their "\n".
        reply.out = QString::fromUtf8(process.readAllStandardOutput());
        reply.err = QString::fromUtf8(process.readAllStandardError());
        return reply;
    }

    // An empty array when the file cannot be opened.
    QByteArray eventFileBytes() const
    {
        QFile f(kvx.eventFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Stops the running copy and puts the event file back as it was, so the
    // same steps run again without a copy.
    void stopAndRestore(const QByteArray& original)
    {
        // The copy is stopped before the file is rewritten, so nothing it saves can overwrite the
        // restored bytes.
        ASSERT_TRUE(KalvexProcess::stop(program));
        program = nullptr;
        QFile f(kvx.eventFile());
        // Truncate, so a longer current file leaves no tail after the original bytes.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(original) == original.size());
    }
};

// The same commands give the same results with a running copy (through the
// bus) and without one (in the file, under the program's lock).
TEST_F(KvxdatCommandsTest, ListAddRemoveWithAndWithoutARunningCopy)
{
    // The adds get ids 2 and 3; removing 2 leaves "Existing" and "Backup". An empty says matches
    // any output, since every string contains the empty one.
    struct Step {
        QStringList args;
        int exitCode;
        QString says; // in the output, or in the error for a failure
        QStringList file;
    } steps[] = {
        {{"list"}, 0, "1\t2031-05-01 10:00:00\tExisting\n", {"Existing"}},
        {{"add", "--at", "2031-01-31 09:00", "--every", "1d", "--name", "Stand-up"}, 0, "2\n", {"Existing", "Stand-up"}},
        {{"add", R"({"EvName": "Backup", "EvDate": "2031-02-01", "EvTime": "22:00:00", "EvType": 1, "EvPath": "/bin/true"})"},
            0, "3\n", {"Existing", "Stand-up", "Backup"}},
        {{"add", R"({"EvName": "x", "Bogus": 1})"}, 1, "unknown field \"Bogus\"", {"Existing", "Stand-up", "Backup"}},
        {{"add", "--name", "No time"}, 1, "--at is missing", {"Existing", "Stand-up", "Backup"}},
        {{"remove", "9"}, 1, "no event has the id 9", {"Existing", "Stand-up", "Backup"}},
        {{"remove", "two"}, 1, "is not an event id", {"Existing", "Stand-up", "Backup"}},
        {{"remove", "2"}, 0, "", {"Existing", "Backup"}},
        {{"list", "--json"}, 0, "\"EvName\": \"Backup\"", {"Existing", "Backup"}},
        {{"disable"}, 0, "", {"Existing", "Backup"}},
    };
    // Taken before any copy starts, so it is exactly the seeded file.
    const QByteArray original = eventFileBytes();
    // The first pass runs against a started copy. The second stops it and restores the file, so
    // both passes start from the same table.
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "with a running copy" : "without a running copy");
        if (running) {
            startProgram();
        } else {
            ASSERT_NO_FATAL_FAILURE(stopAndRestore(original));
            // The copy stopped just before wrote Disable at its exit, so the second pass changes
            // an existing value.
            ASSERT_TRUE(FileHive(kvx.hivePath()).value(kKey, QStringLiteral("Disable")).has_value());
        }
        for (const Step& step : steps) {
            SCOPED_TRACE(qPrintable(step.args.join(QLatin1Char(' '))));
            const Reply reply = kvxdat(step.args);
            EXPECT_EQ(reply.exitCode, step.exitCode) << qPrintable(reply.err);
            // On success the output is searched, on failure the error text.
            EXPECT_TRUE((step.exitCode == 0 ? reply.out : reply.err).contains(step.says))
                << qPrintable(reply.out) << qPrintable(reply.err);
            EXPECT_EQ(namesInFile(), step.file);
        }
        if (running) {
            // The "disable" step went through the bus and turned the running copy's Enabled off.
            EXPECT_EQ(call(QStringLiteral("org.freedesktop.DBus.Properties.Get"), {kInterface, "Enabled"}).out,
                QStringLiteral("(<false>,)"));
            // What kvxdat added is in the running table, not only in the file.
            EXPECT_TRUE(call(kInterface + ".ListEvents").out.contains("Backup"));
            // The copy would write over the file at its next save.
            const Reply write = kvxdat({"write", kvx.eventFile()}, "[]");
            EXPECT_EQ(write.exitCode, 1);
            EXPECT_TRUE(write.err.contains("kvxdat add")) << qPrintable(write.err);
            EXPECT_EQ(namesInFile(), (QStringList{"Existing", "Backup"}));
        } else {
            const auto disabled = FileHive(kvx.hivePath()).value(kKey, QStringLiteral("Disable"));
            ASSERT_TRUE(disabled.has_value());
            // Without a copy, "disable" wrote 1 into the hive and "enable" writes 0.
            EXPECT_EQ(disabled->data.left(1), QByteArray(1, 1));
            EXPECT_EQ(kvxdat({"enable"}).exitCode, 0);
            EXPECT_EQ(FileHive(kvx.hivePath()).value(kKey, QStringLiteral("Disable"))->data.left(1), QByteArray(1, 0));
            // Nothing runs: the file is the user's to write.
            const Reply write = kvxdat({"write", kvx.eventFile()}, "[]");
            EXPECT_EQ(write.exitCode, 0) << qPrintable(write.err);
            // Writing "[]" empties the file.
            EXPECT_TRUE(namesInFile().isEmpty());
        }
    }
}

// An iCalendar file written by hand, with the marks of other calendars:
// folded lines, a date without a time, a rule beyond a plain step, an item
// without a start, and an event of ours (X-KALVEX-) that opens a page.
const QByteArray kCalendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//hand//EN\r\n"
                             "BEGIN:VEVENT\r\nUID:team-1\r\nDTSTART;VALUE=DATE:20310301\r\nSUMMARY:Team \r\n day\r\nEND:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:gym-1\r\nDTSTART:20310302T170000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=TU,TH\r\n"
                             "SUMMARY:Gym\r\nEND:VEVENT\r\n"
                             "BEGIN:VTODO\r\nUID:todo-1\r\nSUMMARY:Some day\r\nEND:VTODO\r\n"
                             "BEGIN:VEVENT\r\nUID:news-1\r\nDTSTART:20310303T070000Z\r\nSUMMARY:News\r\n"
                             "X-KALVEX-EVTYPE:7\r\nX-KALVEX-EVURL:https://example.org/news\r\nEND:VEVENT\r\n"
                             "END:VCALENDAR\r\n";

// Import adds a file's events once, through the running copy or in the
// file; a file that is not iCalendar changes nothing; export writes every
// event and names those other programs see only in part.
TEST_F(KvxdatCommandsTest, ImportAndExportIcsWithAndWithoutARunningCopy)
{
    // All three files sit in the program folder beside kvxdat.
    const QString ics = kvx.programFolder() + QStringLiteral("/in.ics");
    const QString notIcs = kvx.programFolder() + QStringLiteral("/in.json");
    const QString out = kvx.programFolder() + QStringLiteral("/out.ics");
    // The second file is valid JSON, which the import must refuse as not iCalendar.
    for (const auto& [path, bytes] : {std::pair{ics, kCalendar}, std::pair{notIcs, QByteArray(R"([{"EvName": "x"}])")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    const QByteArray original = eventFileBytes();
    // "Some day" is a to-do without a start, so it is not imported. The folded summary "Team "
    // CRLF " day" joins into "Team day" once the line break and the following space are dropped.
    const QStringList imported {"Existing", "Team day", "Gym", "News"};
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "with a running copy" : "without a running copy");
        if (running) {
            startProgram();
        } else {
            ASSERT_NO_FATAL_FAILURE(stopAndRestore(original));
        }
        const Reply first = kvxdat({"import", "--ics", ics});
        EXPECT_EQ(first.exitCode, 0) << qPrintable(first.err);
        // One id per line for the three events added after the seeded one.
        EXPECT_EQ(first.out, QStringLiteral("2\n3\n4\n"));
        EXPECT_TRUE(first.err.contains("\"Some day\": skipped: it has no start")) << qPrintable(first.err);
        // The weekly rule is more than a plain step. It is reported, but the event is still added.
        EXPECT_TRUE(first.err.contains("\"Gym\": its rule (FREQ=WEEKLY;BYDAY=TU,TH)")) << qPrintable(first.err);
        EXPECT_EQ(namesInFile(), imported);

        const Reply again = kvxdat({"import", "--ics", ics});
        EXPECT_EQ(again.exitCode, 0) << qPrintable(again.err);
        // All three events are recognised by their UIDs, so none is added twice.
        EXPECT_TRUE(again.err.contains("0 events added, 3 imported before")) << qPrintable(again.err);
        const Reply bad = kvxdat({"import", "--ics", notIcs});
        EXPECT_EQ(bad.exitCode, 1);
        EXPECT_TRUE(bad.err.contains("not an iCalendar file")) << qPrintable(bad.err);
        EXPECT_EQ(namesInFile(), imported);

        // Export reports events it can write only in part. For "News" that is its Open URL action.
        const Reply exported = kvxdat({"export", "--ics", out});
        EXPECT_EQ(exported.exitCode, 0) << qPrintable(exported.err);
        EXPECT_TRUE(exported.err.contains("part of \"News\": what it does (Open URL)")) << qPrintable(exported.err);
        QFile written(out);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        // The UIDs from the calendar and the page address come back out in the written file.
        for (const char* line : {"SUMMARY:Existing\r\n", "UID:team-1\r\n", "UID:gym-1\r\n", "URL:https://example.org/news\r\n"})
            EXPECT_TRUE(text.contains(line)) << line;
        // The export read back adds nothing: every event is there already.
        const Reply back = kvxdat({"import", "--ics", out});
        EXPECT_EQ(back.exitCode, 0) << qPrintable(back.err);
        // All four events, the seeded one included, count as imported before.
        EXPECT_TRUE(back.err.contains("0 events added, 4 imported before")) << qPrintable(back.err);
        EXPECT_EQ(namesInFile(), imported);
    }
    // A file of 50 MB: read whole, its events added in one write. Under
    // AddressSanitizer the same path takes more than ten times as long, so
    // there it runs on 5 MB: the memory checks see the same code.
#if defined(__SANITIZE_ADDRESS__)
    constexpr qint64 kBigBytes = qint64(5) << 20;
#else
    // 50 << 20 is 52,428,800 bytes.
    constexpr qint64 kBigBytes = qint64(50) << 20;
#endif
    const QString big = kvx.programFolder() + QStringLiteral("/big.ics");
    // Counts the events written, which the import's output must match.
    int n = 0;
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//big//EN\r\n");
        // With the 400-byte description each event takes about 500 bytes, so 50 MB holds roughly
        // 100,000 events.
        const QByteArray description(400, 'x');
        // Whole events are written until the file reaches the target, so the last one may carry it
        // slightly past.
        while (f.size() < kBigBytes)
            f.write(QStringLiteral("BEGIN:VEVENT\r\nUID:big-%1\r\nDTSTART:20310101T120000Z\r\nSUMMARY:Big %1\r\n").arg(n++).toUtf8()
                + "DESCRIPTION:" + description + "\r\nEND:VEVENT\r\n");
        f.write("END:VCALENDAR\r\n");
    }
    // No copy runs here, because the second pass stopped it, so the import goes into the file
    // under the lock.
    const Reply large = kvxdat({"import", "--ics", big});
    EXPECT_EQ(large.exitCode, 0) << qPrintable(large.err);
    // The summary on standard error must give the same count as the id lines on standard output.
    EXPECT_TRUE(large.err.contains(QStringLiteral("kvxdat: %1 events added").arg(large.out.count('\n'))));
    EXPECT_EQ(large.out.count('\n'), n);
    // At least n, because the file also holds the four events from the earlier passes.
    EXPECT_GE(KalvexProcess::dumpEvents(kvx.eventFile()).size(), n);
    QFile::remove(big);
}

} // namespace
