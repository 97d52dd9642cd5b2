#include "platform/LinuxShell.h"

#include "platform/DefaultBrowser.h"
#include "platform/ExecutableSearch.h"

#include <QDir>
#include <QFile>
#include <QtDebug>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Closes every descriptor from 3 up except keep. Runs between fork and exec,
// so only system calls.
void closeInheritedFiles(int keep)
{
    const bool closed = (keep <= 3 || syscall(SYS_close_range, 3U, unsigned(keep) - 1, 0U) == 0)
        && syscall(SYS_close_range, unsigned(keep) + 1, ~0U, 0U) == 0;
    if (closed)
        return;
    const long max = sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < (max > 0 ? max : 65536); ++fd) {
        if (fd != keep)
            close(int(fd));
    }
}

// The program's side of the start, in the grandchild: only async-signal-safe
// calls until exec. A failed exec reports its errno through errorPipe.
[[noreturn]] void execDetached(const char* program, char* const argv[], const char* home, int errorPipe)
{
    setsid();
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &defaults, nullptr); // SIGKILL, SIGSTOP and glibc's own refuse; harmless
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0 && devNull != STDIN_FILENO) {
        dup2(devNull, STDIN_FILENO);
        close(devNull);
    }
    if (chdir(home) != 0 && chdir("/") != 0) {
        // The root folder is always there; nothing better to do.
    }
    closeInheritedFiles(errorPipe);
    execv(program, argv);
    const int error = errno;
    ssize_t written = write(errorPipe, &error, sizeof error);
    (void)written;
    _exit(127);
}

} // namespace

bool LinuxShell::startProgram(const QString& program, const QStringList& arguments)
{
    // Everything the child uses is made before fork: after it, a
    // multithreaded process may only make system calls.
    std::vector<QByteArray> strings;
    strings.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        strings.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const QByteArray home = QFile::encodeName(QDir::homePath());

    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        qWarning("Cannot start %s: %s", qPrintable(program), strerror(errno));
        return false;
    }
    const pid_t middle = fork();
    if (middle == 0) {
        close(errorPipe[0]);
        const pid_t child = fork();
        if (child == 0)
            execDetached(argv[0], argv.data(), home.constData(), errorPipe[1]);
        _exit(child < 0 ? 1 : 0);
    }
    close(errorPipe[1]);
    int status = 0;
    while (middle > 0 && waitpid(middle, &status, 0) < 0 && errno == EINTR) { }
    // The pipe closes at the program's exec; an errno arrives if exec failed.
    int execError = 0;
    ssize_t got;
    while ((got = read(errorPipe[0], &execError, sizeof execError)) < 0 && errno == EINTR) { }
    close(errorPipe[0]);
    if (middle < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        qWarning("Cannot start %s: no process", qPrintable(program));
        return false;
    }
    if (got == sizeof execError) {
        qWarning("Cannot start %s: %s", qPrintable(program), strerror(execError));
        return false;
    }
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
