#include "tests/app/KalvexProcess.h"
#include "tests/common/WaitUntil.h"

#include "platform/FileHive.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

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

QProcess* KalvexProcess::start(const QProcessEnvironment& extra, const QStringList& unset)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform unless the test brings a display of its own.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& name : {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_RUNTIME_DIR")}) {
        if (!extra.contains(name))
            env.insert(name, name == QStringLiteral("XDG_CONFIG_HOME") ? configHome() : runtimeDir());
    }
    env.insert(extra);
    for (const QString& name : unset)
        env.remove(name);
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

bool KalvexProcess::finishes(QProcess* process, int timeoutMs)
{
    return waitFor([process] { return process->state() == QProcess::NotRunning; }, timeoutMs);
}

bool KalvexProcess::stop(QProcess* process, int timeoutMs)
{
    ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    return finishes(process, timeoutMs);
}

namespace {

class QuietMessages : public UserMessages {
public:
    void registryError() override { }
    void eventFileNotice(const QString&) override { }
};

} // namespace

bool KalvexProcess::writeSettings(const std::function<void(Settings&)>& change, int savers) const
{
    QDir().mkpath(configHome() + QStringLiteral("/kalvex"));
    FileHive hive(hivePath());
    QuietMessages messages;
    SettingsStore store(hive, messages);
    Settings settings;
    if (!store.LoadSettings(settings))
        return false;
    change(settings);
    return store.SaveSettings(settings) && (!(savers & Clock) || store.SaveClockSettings(settings, settings.ClockFName))
        && (!(savers & Sticker) || store.SaveStickerSettings(settings, settings.StickerFName))
        && (!(savers & Calendar) || store.SaveCalendarPosition(settings));
}

QJsonArray KalvexProcess::dumpEvents(const QString& file)
{
    return QJsonDocument::fromJson(kvxdat({QStringLiteral("dump"), file}).value_or(QByteArray())).array();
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
