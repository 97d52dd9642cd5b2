#pragma once

// Permission bits do not stop root, and the tests run as root in CI. To see
// what an ordinary user meets (a file that cannot be read, a folder that
// cannot be written), root hands the files to "nobody" and runs the step in
// a child process that has become "nobody"; anyone else runs it as is.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ordinaryuser {

inline bool isRoot()
{
    return ::geteuid() == 0;
}

inline const passwd* nobody()
{
    return ::getpwnam("nobody");
}

// Makes path belong to the user the step will run as (only needed as root).
inline bool own(const QString& path)
{
    if (!isRoot())
        return true;
    const passwd* user = nobody();
    return user && ::lchown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

// Runs step as an ordinary user and returns its result; false when the
// switch to that user failed. The step must not use GoogleTest assertions
// (a child's failures would not be reported); it returns what it found.
inline bool run(const std::function<bool()>& step)
{
    if (!isRoot())
        return step();
    const passwd* user = nobody();
    if (!user)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const bool switched = ::setgroups(0, nullptr) == 0 && ::setgid(user->pw_gid) == 0
            && ::setuid(user->pw_uid) == 0 && ::geteuid() != 0;
        ::_exit(switched && step() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace ordinaryuser
