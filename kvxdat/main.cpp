// kvxdat: shows an event file as JSON and writes one from JSON, so that a
// person can read, repair or prepare the events of Kalvex! by hand; and
// lists, adds and removes the events of Kalvex! itself, running or not.

#include "events/EvFile.h"
#include "events/EvJson.h"
#include "kvxdat/EventCommands.h"
#include "kvxdat/ShortForm.h"
#include "platform/EventFolder.h"
#include "platform/FileHive.h"
#include "platform/ExecutableSearch.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int fail(const QString& message)
{
    std::fprintf(stderr, "kvxdat: %s\n", qPrintable(message));
    return kExitFailure;
}

const char kUsage[] = "usage: kvxdat dump FILE     print the events of FILE as a JSON array\n"
                      "       kvxdat write FILE    write FILE from a JSON array read from standard input\n"
                      "       kvxdat where         print the folder that holds the events of Kalvex!\n"
                      "       kvxdat list [--json] list the events of Kalvex! (id, date, time, name)\n"
                      "       kvxdat add [JSON]    add an event given as a JSON object (or on standard input)\n"
                      "       kvxdat add --at \"YYYY-MM-DD HH:MM\" --name NAME [--every STEP] [--until DATE]\n"
                      "                  [--notify [--sound FILE] | --url URL | --run PROGRAM ARGS...]\n"
                      "       kvxdat remove ID     remove an event\n"
                      "       kvxdat enable | disable   switch the firing of events on or off\n"
                      "       kvxdat export --ics FILE  write the events of Kalvex! as an iCalendar file\n"
                      "       kvxdat import --ics FILE  add the events of an iCalendar file\n"
                      "       kvxdat --help | --version\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// Asked for, the answers go to standard output and are no error.
int answer(const char* text)
{
    std::fputs(text, stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

bool put(const QByteArray& text)
{
    return std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size());
}

int dumpFile(const QString& path)
{
    EvRecordList records;
    QString error;
    if (EvFile::read(path, records, &error) != EvFile::ReadStatus::Ok)
        return fail(error);
    // Written record by record: the text of a large file is many times its
    // size.
    bool ok = put(EvJson::begin());
    for (size_t i = 0; ok && i < records.size(); ++i)
        ok = put(EvJson::record(records[i], i));
    if (!ok || !put(EvJson::end(records.size())) || std::fflush(stdout) != 0)
        return fail(QStringLiteral("cannot write to standard output"));
    return 0;
}

int writeFile(const QString& path)
{
    // Told before the input is read: only a regular file (or a link to one)
    // or a new name is ever written.
    QString error;
    if (SafeFile::writeTarget(path, &error).isEmpty())
        return fail(error);
    const QString live = EventCommands::refuseLiveFile(path);
    if (!live.isEmpty())
        return fail(live);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read standard input"));
    std::vector<EvRecord> records;
    if (!EvJson::read(in.readAll(), records, &error))
        return fail(error);
    std::vector<const EvRecord*> rows;
    for (const EvRecord& record : records)
        rows.push_back(&record);
    if (!EvFile::write(path, rows, &error))
        return fail(error);
    return 0;
}

// The folder of the kalvex whose events are meant: the one beside this tool
// (installed, built or copied together), else the one the user starts by
// name from PATH. With neither, the answer is the installed program's: the
// user's data folder.
QString kalvexFolder(const QProcessEnvironment& env)
{
    const QString beside = programFolder();
    if (ExecutableSearch::isProgramFile(beside + QStringLiteral("/kalvex")))
        return beside;
    const QString onPath = ExecutableSearch::find(QStringLiteral("kalvex"), env.value(QStringLiteral("PATH")), QString());
    if (!onPath.isEmpty())
        return QFileInfo(QFileInfo(onPath).canonicalFilePath()).absolutePath();
    return {};
}

EventFolder::Choice eventFolder()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString program = kalvexFolder(env);
    return program.isEmpty() ? EventFolder::Choice{EventFolder::dataFolder(env), false} : EventFolder::choose(program, env);
}

int printEventFolder()
{
    const QString folder = eventFolder().folder;
    if (folder.isEmpty())
        return fail(QStringLiteral("no home folder"));
    std::printf("%s\n", qUtf8Printable(folder));
    return std::fflush(stdout) == 0 ? 0 : fail(QStringLiteral("cannot write to standard output"));
}

EventCommands eventCommands()
{
    const EventFolder::Choice choice = eventFolder();
    const QString file = choice.folder.isEmpty() ? QString() : choice.folder + QStringLiteral("/kalvex.dat");
    return EventCommands({FileHive::defaultPath(), file, choice.folder, choice.besideProgram});
}

// JSON as the argument or on standard input, or the short form.
int addEvent(const QStringList& args)
{
    QByteArray json;
    if (args.isEmpty()) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read standard input"));
        json = in.readAll();
    } else if (args.size() == 1 && !args.at(0).startsWith(QLatin1String("--"))) {
        json = args.at(0).toUtf8();
    } else {
        QString error;
        const std::optional<EvRecord> record = ShortForm::parse(args, &error);
        if (!record)
            return fail(error);
        json = EvJson::record(*record, 0);
    }
    return eventCommands().add(json);
}

int eventCommand(const QStringList& args)
{
    const QString command = args.at(1);
    const QStringList rest = args.mid(2);
    if (command == QLatin1String("list") && (rest.isEmpty() || rest == QStringList{QStringLiteral("--json")}))
        return eventCommands().list(!rest.isEmpty());
    if (command == QLatin1String("add"))
        return addEvent(rest);
    if (command == QLatin1String("remove") && rest.size() == 1)
        return eventCommands().remove(rest.at(0));
    if (command == QLatin1String("export") && rest.size() == 2 && rest.at(0) == QLatin1String("--ics"))
        return eventCommands().exportIcs(rest.at(1));
    if (command == QLatin1String("import") && rest.size() == 2 && rest.at(0) == QLatin1String("--ics"))
        return eventCommands().importIcs(rest.at(1));
    if ((command == QLatin1String("enable") || command == QLatin1String("disable")) && rest.isEmpty())
        return eventCommands().setEnabled(command == QLatin1String("enable"));
    return usage();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args.at(1) == QLatin1String("where"))
        return printEventFolder();
    if (args.size() >= 2
        && QStringList({"list", "add", "remove", "enable", "disable", "export", "import"}).contains(args.at(1)))
        return eventCommand(args);
    if (args.size() == 2 && args.at(1) == QLatin1String("--help"))
        return answer(kUsage);
    if (args.size() == 2 && args.at(1) == QLatin1String("--version"))
        return answer("kvxdat " KALVEX_VERSION "\n");
    if (args.size() != 3)
        return usage();
    if (args.at(1) == QLatin1String("dump"))
        return dumpFile(args.at(2));
    if (args.at(1) == QLatin1String("write"))
        return writeFile(args.at(2));
    return usage();
}
