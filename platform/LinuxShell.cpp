#include "platform/LinuxShell.h"

#include "platform/DefaultBrowser.h"
#include "platform/ExecutableSearch.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QtDebug>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Reaps a started program when it ends, so no zombie stays behind and
// nothing waits for it: a pidfd watched by the event loop of the calling
// thread, or, without one, a small thread that waits.
void reapWhenEnded(pid_t pid)
{
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0 && QAbstractEventDispatcher::instance()) {
        auto* notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pid, pidfd] {
            if (waitpid(pid, nullptr, WNOHANG) == 0)
                return; // readable means ended; be safe all the same
            notifier->setEnabled(false);
            close(pidfd);
            notifier->deleteLater();
        });
        return;
    }
    if (pidfd >= 0)
        close(pidfd);
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
    }).detach();
}

// The attributes of a start: the program gets a session of its own, default
// signal handling and an empty mask, standard input from /dev/null, the home
// folder (or the root when the home is missing) and none of our files but
// standard output and error. glibc applies them between its vfork-like clone
// and exec and reports a failed exec as the return value.
class SpawnSettings {
public:
    explicit SpawnSettings(const char* folder)
    {
        posix_spawnattr_init(&m_attr);
        posix_spawn_file_actions_init(&m_actions);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        // sigfillset leaves out the two real-time signals glibc keeps for
        // its threads, and posix_spawn then starts the program with both
        // ignored; it must start with every signal at its default.
        for (const int sig : {32, 33})
            all.__val[(sig - 1) / (8 * sizeof(unsigned long))] |= 1UL << ((sig - 1) % (8 * sizeof(unsigned long)));
        m_ok = posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0
            && posix_spawnattr_setsigdefault(&m_attr, &all) == 0 && posix_spawnattr_setsigmask(&m_attr, &none) == 0
            && posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0
            && posix_spawn_file_actions_addchdir_np(&m_actions, folder) == 0
            && posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0;
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attr);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    // 0, or the errno of what failed.
    int spawn(pid_t* pid, const char* program, char* const argv[]) const
    {
        return m_ok ? posix_spawn(pid, program, &m_actions, &m_attr, argv, environ) : EINVAL;
    }

private:
    posix_spawnattr_t m_attr;
    posix_spawn_file_actions_t m_actions;
    bool m_ok = false;
};

} // namespace

bool LinuxShell::startProgram(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> strings;
    strings.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        strings.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    QByteArray home = QFile::encodeName(QDir::homePath());
    if (access(home.constData(), X_OK) != 0)
        home = QByteArrayLiteral("/"); // the root folder is always there

    pid_t pid = 0;
    const int error = SpawnSettings(home.constData()).spawn(&pid, argv[0], argv.data());
    if (error != 0) {
        qWarning("Cannot start %s: %s", qPrintable(program), strerror(error));
        return false;
    }
    // Woken from the spawn, this process would take the processor back
    // from the program while it is still loading, and the event's work
    // that follows would delay its start by a millisecond or two. Giving
    // way once lets it run first.
    std::this_thread::yield();
    reapWhenEnded(pid);
    return true;
}

bool LinuxShell::openWithXdgOpen(const QString& target)
{
    const QString xdgOpen = ExecutableSearch::find(QStringLiteral("xdg-open"), qEnvironmentVariable("PATH"), QDir::rootPath());
    if (xdgOpen.isEmpty()) {
        qWarning("Cannot open %s: xdg-open is not installed", qPrintable(target));
        return false;
    }
    return startProgram(xdgOpen, {target});
}

bool LinuxShell::openDocument(const QString& path)
{
    return openWithXdgOpen(path);
}

bool LinuxShell::isAnyBrowser()
{
    return !DefaultBrowser().program().isEmpty();
}

bool LinuxShell::openUrl(const QString& url)
{
    return openWithXdgOpen(url);
}
