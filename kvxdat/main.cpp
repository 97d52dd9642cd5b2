// kvxdat: shows an event file as JSON and writes one from JSON, so that a
// person can read, repair or prepare the events of Kalvex! by hand.

#include "events/EvFile.h"
#include "kvxdat/EvJson.h"
#include "platform/EventFolder.h"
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
        ok = put(EvJson::record(*records[i], i));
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

int printEventFolder()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString program = kalvexFolder(env);
    const QString folder = program.isEmpty() ? EventFolder::dataFolder(env) : EventFolder::choose(program, env).folder;
    if (folder.isEmpty())
        return fail(QStringLiteral("no home folder"));
    std::printf("%s\n", qUtf8Printable(folder));
    return std::fflush(stdout) == 0 ? 0 : fail(QStringLiteral("cannot write to standard output"));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args.at(1) == QLatin1String("where"))
        return printEventFolder();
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
