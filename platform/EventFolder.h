#pragma once

#include <QProcessEnvironment>
#include <QString>

// Where the event file and its snapshot live. A copy of the program in a
// folder of the user's own (a build, a portable copy) keeps them beside
// itself, as it always did; an installed program, whose folder the user
// cannot write, keeps them in the user's data folder instead. The program
// decides once at start-up; kvxdat answers the same question with "where".
namespace EventFolder {

struct Choice {
    QString folder;
    bool besideProgram = false;
};

// Whether the events may live in programFolder: a folder that belongs to
// this user and that the user can write, on a file system mounted for
// writing, and that no other user but root can write (FolderAccess). A
// writable folder of another user is never used.
bool canKeepEvents(const QString& programFolder);

// $variable (XDG_DATA_HOME, XDG_CONFIG_HOME...) when it is an absolute
// path, else the home folder followed by underHome ("/.local/share"): $HOME
// when absolute, else the account's home folder. Empty without either.
QString xdgFolder(const QProcessEnvironment& env, const QString& variable, const QString& underHome);

// "$XDG_DATA_HOME/kalvex", or "$HOME/.local/share/kalvex" when
// XDG_DATA_HOME is unset, empty or relative (the XDG rule: ignore it).
QString dataFolder(const QProcessEnvironment& env);

// The folder for this run. Creates nothing.
Choice choose(const QString& programFolder, const QProcessEnvironment& env);

// Makes the data folder and each missing folder above it, mode 0700, and
// checks that the result is a folder of this user's that the user, and
// no other user but root, can write. Returns the reason when it cannot be used, else an empty string.
QString prepare(const QString& folder);

} // namespace EventFolder
