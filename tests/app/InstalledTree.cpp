#include "tests/app/InstalledTree.h"
#include "tests/common/OrdinaryUser.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

InstalledTree::InstalledTree(const QString& prefix)
    : m_prefix(prefix)
{
    if (!m_root.isValid())
        return;
    // Others must reach the tree, as they reach /usr.
    chmod(QFile::encodeName(m_root.path()).constData(), 0755);
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), m_root.path());
    install.setProcessEnvironment(env);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(KALVEX_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(KALVEX_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    m_valid = install.waitForFinished(120000) && install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
    m_log = QString::fromLocal8Bit(install.readAll());
}

QString InstalledTree::path(const QString& relative) const
{
    return m_root.path() + (relative.startsWith(QLatin1Char('/')) ? relative : m_prefix + QLatin1Char('/') + relative);
}

TestUser::TestUser(bool otherThanRoot)
    : m_asNobody(otherThanRoot && ordinaryuser::isRoot())
{
    const QString run = m_dir.path() + QStringLiteral("/run");
    m_valid = m_dir.isValid() && QDir().mkdir(home()) && QDir().mkdir(run);
    chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    chmod(QFile::encodeName(run).constData(), 0700);
    if (m_asNobody)
        m_valid = m_valid && ordinaryuser::own(home()) && ordinaryuser::own(run);

    m_env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "WAYLAND_DISPLAY", "DISPLAY"})
        m_env.remove(QString::fromLatin1(name));
    m_env.insert(QStringLiteral("HOME"), home());
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
}

TestUser::~TestUser()
{
    for (auto& p : m_processes) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

void TestUser::prepare(QProcess& process, const QString& program, const QStringList& args) const
{
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(home());
    if (m_asNobody) {
        // The constructor made sure the account exists.
        const passwd* nobody = ordinaryuser::nobody();
        process.setProgram(QStringLiteral("setpriv"));
        process.setArguments(QStringList{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                         QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                                         QStringLiteral("--"), program}
                             + args);
    } else {
        process.setProgram(program);
        process.setArguments(args);
    }
}

QProcess* TestUser::start(const QString& program, const QStringList& args)
{
    auto process = std::make_unique<QProcess>();
    prepare(*process, program, args);
    process->start();
    process->waitForStarted(10000);
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

ToolRun TestUser::run(const QString& program, const QStringList& args, const QByteArray& input)
{
    QProcess process;
    prepare(process, program, args);
    process.start();
    process.waitForStarted(10000);
    process.write(input);
    process.closeWriteChannel();
    ToolRun result;
    result.finished = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit;
    if (!result.finished)
        process.kill();
    process.waitForFinished(5000);
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}
