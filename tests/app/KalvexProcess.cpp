#include "tests/app/KalvexProcess.h"
#include "tests/common/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>

QString KalvexProcess::binDir()
{
    const QString dir = qEnvironmentVariable("KALVEX_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

KalvexProcess::KalvexProcess()
{
    QDir root(m_root.path());
    m_valid = m_root.isValid() && root.mkpath(QStringLiteral("prog")) && root.mkpath(QStringLiteral("config"))
        && root.mkpath(QStringLiteral("run"))
        && QFile::copy(binDir() + QStringLiteral("/kalvex"), programFolder() + QStringLiteral("/kalvex"));
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

KalvexProcess::~KalvexProcess()
{
    for (auto& p : m_processes) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

QProcess* KalvexProcess::start(const QProcessEnvironment& extra)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->setProgram(programFolder() + QStringLiteral("/kalvex"));
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start();
    process->waitForStarted(10000);
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

bool KalvexProcess::waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    return waitUntil(cond, timeoutMs);
}

std::optional<QByteArray> KalvexProcess::kvxdat(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(binDir() + QStringLiteral("/kvxdat"), args);
    p.waitForStarted(5000);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(10000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}
