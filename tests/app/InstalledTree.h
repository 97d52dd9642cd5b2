#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// One `cmake --install` of this build into a temporary DESTDIR: nothing
// reaches the machine's own folders.
class InstalledTree {
public:
    explicit InstalledTree(const QString& prefix);

    bool isValid() const { return m_valid; }
    const QString& log() const { return m_log; }
    QString destDir() const { return m_root.path(); }
    QString prefix() const { return m_prefix; }
    // A file below the prefix, or below the DESTDIR for an absolute path.
    QString path(const QString& relative) const;
    QString binDir() const { return path(QStringLiteral("bin")); }

private:
    QTemporaryDir m_root;
    QString m_prefix;
    QString m_log;
    bool m_valid = false;
};

struct ToolRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A user of the installed program with a home of their own. When the tests
// run as root, the user can be "nobody", for whom the installed folders
// belong to someone else and cannot be written, as for any user of a
// program installed by the system.
class TestUser {
public:
    explicit TestUser(bool otherThanRoot);
    ~TestUser();

    bool isValid() const { return m_valid; }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    QProcessEnvironment& environment() { return m_env; }

    QProcess* start(const QString& program, const QStringList& args = {});
    ToolRun run(const QString& program, const QStringList& args, const QByteArray& input = {});

private:
    void prepare(QProcess& process, const QString& program, const QStringList& args) const;

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    bool m_asNobody = false;
    bool m_valid = false;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
