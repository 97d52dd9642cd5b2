#pragma once

#include <QString>

#include <sys/stat.h>

// Who besides this user can change what a folder holds. A folder that
// another user may write to is not a safe home for the program's files:
// that user could put a link in a file's place, or a file of their own, and
// the program would write through it or read it. Root is not counted: it
// can write anywhere anyway.
namespace FolderAccess {

// Whether a user other than this one and root may create, rename or remove
// entries in the folder described by info: its owner when that is someone
// else, anyone through the write bit for others (sticky or not: a sticky
// folder still lets them add new names), and the members of its group
// through the group write bit (the accounts that list the group, and those
// whose primary group it is). Access control lists are not looked at.
bool othersMayWrite(const struct stat& info);

// The same for the folder at path; true when it cannot be looked at.
bool othersMayWrite(const QString& folder);

} // namespace FolderAccess
