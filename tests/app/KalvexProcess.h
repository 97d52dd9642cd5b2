#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Runs the real program from a folder of its own (a copy of the executable,
// so its event file lands there), with a private settings folder and lock
// folder, under the offscreen platform.
class KalvexProcess {
public:
    KalvexProcess();
    ~KalvexProcess();

    bool isValid() const { return m_valid; }
    QString programFolder() const { return m_root.path() + QStringLiteral("/prog"); }
    QString configHome() const { return m_root.path() + QStringLiteral("/config"); }
    QString runtimeDir() const { return m_root.path() + QStringLiteral("/run"); }
    QString hivePath() const { return configHome() + QStringLiteral("/kalvex/registry.reg"); }
    QString eventFile() const { return programFolder() + QStringLiteral("/kalvex.dat"); }

    // Starts one copy; several may run at once (for the single-instance test).
    // extra adds to or overrides the environment.
    QProcess* start(const QProcessEnvironment& extra = QProcessEnvironment());
    // Waits (bounded) until cond() holds, running the event loop meanwhile.
    static bool waitFor(const std::function<bool()>& cond, int timeoutMs = 15000);

    static QString binDir();
    // Runs kvxdat from beside the program; its output, or nothing when it
    // failed.
    static std::optional<QByteArray> kvxdat(const QStringList& args, const QByteArray& input = QByteArray());

private:
    QTemporaryDir m_root;
    bool m_valid = false;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
