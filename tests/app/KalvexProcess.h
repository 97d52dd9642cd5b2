#pragma once

#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct Settings;

// Runs the real program from a folder of its own (a copy of the executable,
// so its event file lands there), with a private settings folder and lock
// folder, under the offscreen platform unless the environment given to
// start() names another.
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
    // extra adds to or overrides the environment (the settings and runtime
    // folders too); the names in unset are taken out of it.
    QProcess* start(const QProcessEnvironment& extra = QProcessEnvironment(), const QStringList& unset = {});
    // Waits (bounded) until cond() holds, running the event loop meanwhile.
    static bool waitFor(const std::function<bool()>& cond, int timeoutMs = 15000);

    // Sends SIGTERM and waits (bounded) until the copy has finished.
    static bool stop(QProcess* process, int timeoutMs = 15000);
    // Waits (bounded) until the copy has finished on its own.
    static bool finishes(QProcess* process, int timeoutMs = 15000);

    // Fills this copy's settings as the program itself would: the key is
    // made with every default, then change() is saved through the general
    // saver and, as savers says, through the clock's, the sticker's and
    // the calendar's savers (the general one leaves their values alone).
    enum Saver { General = 0, Clock = 1, Sticker = 2, Calendar = 4 };
    bool writeSettings(const std::function<void(Settings&)>& change, int savers = General) const;

    static QString binDir();
    // Runs kvxdat from beside the program; its output, or nothing when it
    // failed.
    static std::optional<QByteArray> kvxdat(const QStringList& args, const QByteArray& input = QByteArray());
    // The events of an event file as `kvxdat dump` gives them; empty when
    // it cannot be read.
    static QJsonArray dumpEvents(const QString& file);

private:
    QTemporaryDir m_root;
    bool m_valid = false;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
