#include "platform/FolderAccess.h"

#include <QByteArrayList>
#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

bool isSomeoneElse(uid_t uid)
{
    return uid != ::geteuid() && uid != 0;
}

// The group's members other than this user and root. An account named in
// the group that does not exist any more counts: it may come back.
bool groupHasOthers(gid_t gid)
{
    QByteArrayList members;
    if (const group* entry = ::getgrgid(gid)) {
        for (char** name = entry->gr_mem; name && *name; ++name)
            members.append(QByteArray(*name));
    }
    for (const QByteArray& name : std::as_const(members)) {
        const passwd* account = ::getpwnam(name.constData());
        if (!account || isSomeoneElse(account->pw_uid))
            return true;
    }
    bool found = false;
    ::setpwent();
    while (const passwd* account = ::getpwent()) {
        if (account->pw_gid == gid && isSomeoneElse(account->pw_uid)) {
            found = true;
            break;
        }
    }
    ::endpwent();
    return found;
}

} // namespace

namespace FolderAccess {

bool othersMayWrite(const struct stat& info)
{
    if (isSomeoneElse(info.st_uid) || (info.st_mode & S_IWOTH))
        return true;
    return (info.st_mode & S_IWGRP) && groupHasOthers(info.st_gid);
}

bool othersMayWrite(const QString& folder)
{
    struct stat info {};
    return ::stat(QFile::encodeName(folder).constData(), &info) != 0 || othersMayWrite(info);
}

} // namespace FolderAccess
