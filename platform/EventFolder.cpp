#include "platform/EventFolder.h"

#include "platform/FolderAccess.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isAbsolute(const QString& path)
{
    return path.startsWith(QLatin1Char('/'));
}

// $HOME when it names a folder, else the home folder of the account.
QString homeFolder(const QProcessEnvironment& env)
{
    const QString home = env.value(QStringLiteral("HOME"));
    if (isAbsolute(home))
        return QDir::cleanPath(home);
    const passwd* account = getpwuid(getuid());
    return account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
}

// A folder of this user's, open to the user for writing and to no one
// else but root; access() with the effective ids also answers "no" on a
// file system mounted read-only.
bool isOwnWritableFolder(const QByteArray& path, QString* reason)
{
    struct stat st {};
    if (stat(path.constData(), &st) != 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *reason = QStringLiteral("not a folder");
        return false;
    }
    if (st.st_uid != geteuid()) {
        *reason = QStringLiteral("the folder belongs to another user");
        return false;
    }
    // Whoever else may write there could swap a file for a link, or for
    // events of their own.
    if (FolderAccess::othersMayWrite(st)) {
        *reason = QStringLiteral("other users can write to the folder");
        return false;
    }
    if (faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

namespace EventFolder {

bool canKeepEvents(const QString& programFolder)
{
    QString reason;
    return !programFolder.isEmpty() && isOwnWritableFolder(QFile::encodeName(programFolder), &reason);
}

QString xdgFolder(const QProcessEnvironment& env, const QString& variable, const QString& underHome)
{
    const QString base = env.value(variable);
    if (isAbsolute(base))
        return base;
    const QString home = homeFolder(env);
    return home.isEmpty() ? QString() : home + underHome;
}

QString dataFolder(const QProcessEnvironment& env)
{
    const QString base = xdgFolder(env, QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/.local/share"));
    return base.isEmpty() ? QString() : QDir::cleanPath(base + QStringLiteral("/kalvex"));
}

Choice choose(const QString& programFolder, const QProcessEnvironment& env)
{
    if (canKeepEvents(programFolder))
        return {programFolder, true};
    return {dataFolder(env), false};
}

QString prepare(const QString& folder)
{
    if (!isAbsolute(folder))
        return QStringLiteral("no home folder");
    // Every folder this makes is private, as the XDG rules ask; folders
    // that exist are left as they are.
    QString problem;
    if (!SafeFile::makePrivateFolders(folder, &problem))
        return problem;
    QString reason;
    if (!isOwnWritableFolder(QFile::encodeName(folder), &reason))
        return reason;
    return {};
}

} // namespace EventFolder
