/*
 * Runs the built kvxdat tool as a child process and checks its commands end to end. The write
 * command reads a JSON array of events on standard input and stores it in a data file, dump prints
 * that file back as JSON, and where prints a folder. The kvxdat helper finds the tool through
 * binFolder, feeds it input and gathers the exit code and both output streams into a ToolRun. Each
 * test works in a fresh QTemporaryDir owned by the Kvxdat fixture. The tests expect exit code 0
 * for success, 1 for bad data or a bad file, and 2 for a usage error.
 */
#include "events/EvFile.h"
#include "tests/events/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// exitCode stays -1 when the tool fails to start or finish, so any later comparison with 0, 1 or 2
// fails too.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The build's bin folder: named by the test harness, or else the folder of
// this test program, which the build puts there too.
QString binFolder()
{
    // A set KALVEX_BIN_DIR wins; otherwise /proc/self/exe, a Linux path, resolves to this test
    // binary and section('/', 0, -2) drops its last part, so /b/bin/test_events gives /b/bin.
    const QString named = qEnvironmentVariable("KALVEX_BIN_DIR");
    return named.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2) : named;
}

// Runs the real kvxdat from the build's bin folder, or a copy of it.
ToolRun kvxdat(const QStringList& args, const QByteArray& input = QByteArray(), const QString& tool = QString(),
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    const QString bin = binFolder();
    QProcess process;
    process.setProcessEnvironment(env);
    // An empty tool means the kvxdat in the bin folder; the where test passes a copy kept
    // elsewhere.
    process.start(tool.isEmpty() ? QDir(bin).filePath("kvxdat") : tool, args);
    ToolRun run;
    // ADD_FAILURE is non-fatal, so the test goes on with the default ToolRun and its own checks
    // report the mismatch.
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "kvxdat did not start from " << bin.toStdString();
        return run;
    }
    process.write(input);
    // Closing the write channel gives the tool end of input; without it a write waiting on
    // standard input would run into the 30 second timeout.
    process.closeWriteChannel();
    // A crash counts as not finishing, so a signal is never read as an exit code.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "kvxdat did not finish";
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The first event fills most fields with non-ASCII text, escapes, a control character, a leap day
// and a lower-case key; the second has times with milliseconds; the empty third object must become
// a blank record.
const char* kEvents = R"([
  {"EvName": "Mail the report – 📧", "EvDate": "2024-02-29", "EvTime": "08:15:00",
   "EvType": 6, "EvMMAddress": "boss@example.org", "EvMMSubj": "Report",
   "EvMMBody": "Hello,\n\n\"quoted\"\ttab\\back\u0001\nBye", "EvRec": true,
   "EvRecMonths": 1, "EvRecDays": 0, "evrecusefindate": true, "EvRecFinDate": "2024-12-31",
   "EvInactive": false, "EvShutType": null},
  {"EvName": "Startup", "EvType": 4, "EvTime": "23:59:59.999", "EvIntBTime": "00:00:00",
   "EvIntETime": "12:00:00.500", "EvInterval": true},
  {}
])";

class Kvxdat : public ::testing::Test {
protected:
    // Names a file inside the fixture's temporary folder, which is removed with the fixture after
    // each test.
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
};

TEST_F(Kvxdat, WriteThenDumpKeepsEveryValue)
{
    const QString file = path("kalvex.dat");
    const ToolRun written = kvxdat({"write", file}, kEvents);
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();

    const ToolRun dump = kvxdat({"dump", file});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    QJsonParseError error;
    const QJsonArray out = QJsonDocument::fromJson(dump.out, &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << dump.out.toStdString();
    const QJsonArray in = QJsonDocument::fromJson(kEvents).array();
    ASSERT_EQ(out.size(), in.size());

    for (qsizetype i = 0; i < in.size(); ++i) {
        const QJsonObject dumped = out.at(i).toObject();
        EXPECT_EQ(dumped.size(), 24); // every field, by its stored name
        const QJsonObject given = in.at(i).toObject();
        QJsonObject expected;
        // The input spells one key in lower case, while dump uses the stored name EVRecUseFinDate,
        // so the expected key is renamed before the comparison.
        for (auto it = given.begin(); it != given.end(); ++it)
            expected.insert(it.key().compare("evrecusefindate", Qt::CaseInsensitive) == 0 ? "EVRecUseFinDate" : it.key(), it.value());
        for (auto it = dumped.begin(); it != dumped.end(); ++it) {
            SCOPED_TRACE(QString("event %1 field %2").arg(i).arg(it.key()).toStdString());
            // A field the input left out must dump as null, so the empty third event compares as
            // 24 nulls.
            EXPECT_EQ(it.value(), expected.value(it.key()).isUndefined() ? QJsonValue(QJsonValue::Null) : expected.value(it.key()));
        }
    }
    // Times show milliseconds only when there are some.
    EXPECT_EQ(out.at(1).toObject().value("EvIntETime").toString(), "12:00:00.500");
    EXPECT_EQ(out.at(1).toObject().value("EvTime").toString(), "23:59:59.999");

    // The program itself reads what the tool wrote.
    EvRecordList records;
    // EvFile::read is the program's own reader, so this checks that the tool writes the format the
    // program expects, not just one the tool can read back.
    ASSERT_EQ(EvFile::read(file, records), EvFile::ReadStatus::Ok);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].asDate(EvField::EvDate), QDate(2024, 2, 29));
    EXPECT_TRUE(records[0].text(EvField::EvMMBody).contains("\n\n\"quoted\"\t"));
    EXPECT_TRUE(records[2].isBlank());
}

TEST_F(Kvxdat, RefusesBadInputWithoutTouchingTheFile)
{
    const QString file = path("kalvex.dat");
    // An empty array gives a valid file, and no refused write may change its bytes.
    ASSERT_EQ(kvxdat({"write", file}, "[]").exitCode, 0);
    const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const struct {
        const char* name;
        QByteArray json;
        const char* mentions;
    } cases[] = {
        {"not JSON", "[{", "JSON"},
        {"not an array", R"({"EvName": "x"})", "array"},
        {"not an object", "[1]", "event 1"},
        {"unknown field", R"([{"EvNom": "x"}])", "EvNom"},
        {"field twice", R"([{"EvName": "x", "evname": "y"}])", "twice"},
        {"bad date", R"([{}, {"EvDate": "2023-02-29"}])", "event 2: EvDate"},
        {"date as a number", R"([{"EvDate": 45000}])", "EvDate"},
        {"bad time", R"([{"EvTime": "25:00:00"}])", "EvTime"},
        {"int16 out of range", R"([{"EvType": 40000}])", "EvType"},
        {"fraction", R"([{"EvRecDays": 1.5}])", "EvRecDays"},
        {"flag as text", R"([{"EvRec": "true"}])", "EvRec"},
        {"name too long", "[{\"EvName\": \"" + QByteArray(257, 'n') + "\"}]", "EvName"},
    };
    // Each case must exit with 1 and name the cause: the field, or the event's number, which
    // counts from 1, as the bad date at the second element shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = kvxdat({"write", file}, c.json);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.mentions)) << run.err.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file is reopened each time, so a write that had truncated or replaced it would show
        // here.
        EXPECT_EQ(f.readAll(), before);
    }
}

TEST_F(Kvxdat, DamagedOrMissingFileIsAnError)
{
    const QString file = path("kalvex.dat");
    ASSERT_EQ(kvxdat({"write", file}, kEvents).exitCode, 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Cutting off the last byte leaves a damaged file that must be refused, not dumped in part.
    f.resize(f.size() - 1);
    f.close();
    for (const QString& target : {file, path("missing.dat")}) {
        SCOPED_TRACE(target.toStdString());
        const ToolRun run = kvxdat({"dump", target});
        EXPECT_EQ(run.exitCode, 1);
        // Standard output stays empty, so anything reading dump's output gets no partial JSON.
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith("kvxdat: ")) << run.err.toStdString();
    }
}

TEST_F(Kvxdat, WritesOnlyRegularFilesAndNewNames)
{
    // A link to a device, a link to a missing file, a named pipe and a folder are all paths the
    // tool must refuse to write to.
    ASSERT_TRUE(QFile::link("/dev/null", path("null")));
    ASSERT_TRUE(QFile::link("gone", path("dangling")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_EQ(kvxdat({"write", path("real")}, "[]").exitCode, 0);
    // A link to a regular file is accepted, and the write goes through the link.
    ASSERT_TRUE(QFile::link("real", path("linked")));
    const struct {
        const char* name;
        bool written;
    } cases[] = {{"null", false}, {"dangling", false}, {"fifo", false}, {"folder", false}, {"linked", true},
        {"new", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = kvxdat({"write", path(c.name)}, "[{\"EvName\": \"x\"}]");
        EXPECT_EQ(run.exitCode, c.written ? 0 : 1) << run.err.toStdString();
        if (!c.written) {
            // Each refusal names the path it refused.
            EXPECT_TRUE(run.err.contains(path(c.name).toUtf8())) << run.err.toStdString();
        }
    }
    // The device and the missing link target are left as they were, and linked is still a link, so
    // the tool did not put a file of its own in its place.
    EXPECT_TRUE(QFileInfo("/dev/null").exists() && !QFileInfo("/dev/null").isFile());
    EXPECT_FALSE(QFile::exists(path("gone")));
    EXPECT_TRUE(QFileInfo(path("linked")).isSymLink());
    // The write through linked reached real and replaced its empty array with the single event.
    EXPECT_EQ(kvxdat({"dump", path("real")}).out.count("\"EvName\": \"x\""), 1);
    // 0x0077 masks the group and other bits of Qt's permission flags, so setting any of them fails
    // this check.
    EXPECT_EQ(QFileInfo(path("new")).permissions() & 0x0077, 0) << "readable by its owner only";
}

TEST_F(Kvxdat, WritesNothingTheProgramWouldRefuseToRead)
{
    // A memo of kMaxFileSize bytes alone makes the file too large for EvFile to read, so the tool
    // must refuse it and leave no file behind.
    const QByteArray body(int(EvFile::kMaxFileSize), 'b');
    const ToolRun run = kvxdat({"write", path("kalvex.dat")}, "[{\"EvMMBody\": \"" + body + "\"}]");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("16777216")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("kalvex.dat")));
}

TEST_F(Kvxdat, HelpAndVersionAnswerOnStandardOutput)
{
    const struct {
        const char* arg;
        const char* answer;
    } cases[] = {{"--help", "usage: kvxdat dump FILE"}, {"--version", "kvxdat " KALVEX_VERSION "\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        const ToolRun run = kvxdat({c.arg});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith(c.answer)) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

// "where" answers for the kalvex the user runs, wherever the tool lies: a
// copy of the tool in a folder of the user's own is not the program's
// folder.
TEST_F(Kvxdat, WhereNamesTheFolderOfTheKalvexInUse)
{
    // The copy at prog/kalvex gives PATH an executable of that name to find, while the tool runs
    // from tools, a different folder.
    QTemporaryDir root;
    const QString tools = root.filePath(QStringLiteral("tools"));
    const QString prog = root.filePath(QStringLiteral("prog"));
    ASSERT_TRUE(QDir().mkpath(tools) && QDir().mkpath(prog));
    const QString tool = tools + QStringLiteral("/kvxdat");
    ASSERT_TRUE(QFile::copy(QDir(binFolder()).filePath("kvxdat"), tool));
    ASSERT_TRUE(QFile::copy(QDir(binFolder()).filePath("kvxdat"), prog + QStringLiteral("/kalvex")));
    const struct {
        const char* name;
        QString path;
        QString expected;
    } cases[] = {
        {"kalvex on PATH", prog + QStringLiteral(":/usr/bin:/bin"), prog},
        {"no kalvex anywhere", QStringLiteral("/nonexistent"), root.filePath(QStringLiteral("data/kalvex"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), c.path);
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        // tool and env run the copy under the case's PATH and data home: with kalvex first on PATH
        // the answer is its folder, and with none found it is kalvex under XDG_DATA_HOME.
        const ToolRun run = kvxdat({"where"}, QByteArray(), tool, env);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.trimmed().toStdString(), c.expected.toStdString());
    }
    // Beside the build's kalvex, the build's folder.
    EXPECT_EQ(kvxdat({"where"}).out.trimmed().toStdString(), QFileInfo(binFolder()).canonicalFilePath().toStdString());
}

TEST_F(Kvxdat, UsageErrors)
{
    // Each argument list is wrong in form, not in data, and must give exit 2 with usage text on
    // standard error, unlike the 1 given for refused data.
    for (const QStringList& args : {QStringList(), QStringList({"dump"}), QStringList({"show", "x"}),
             QStringList({"dump", "a", "b"}), QStringList({"remove"}), QStringList({"list", "all"}),
             QStringList({"enable", "now"})}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun run = kvxdat(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains("usage")) << run.err.toStdString();
    }
}

} // namespace
