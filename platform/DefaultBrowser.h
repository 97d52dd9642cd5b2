#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The web browser that the desktop names, found the way xdg-open finds it
// on a desktop without a program of its own for that: the default
// application for http (then https) addresses in the mimeapps.list files of
// the XDG configuration and data folders, then the defaults.list and
// mimeinfo.cache files of the data folders, then $BROWSER. A browser counts
// only when its program exists.
class DefaultBrowser {
public:
    explicit DefaultBrowser(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    // The browser's program file, or an empty string when there is none.
    QString program() const;

private:
    // Defaults for both schemes, from files read at most once a lookup.
    class SchemeDefaults;

    QStringList mimeAppsFiles() const;
    QStringList cacheFiles() const;
    QString fromMimeApps(SchemeDefaults& files, qsizetype scheme) const;
    QString fromCaches(SchemeDefaults& files, qsizetype scheme) const;
    QString fromBrowserVariable() const;
    // The program of a desktop entry (by its file name), if it exists.
    QString desktopEntryProgram(const QString& desktopId) const;
    // A command word resolved to an executable file, or empty.
    QString executable(const QString& command) const;

    QProcessEnvironment m_env;
    // $XDG_DATA_HOME, then $XDG_DATA_DIRS.
    QStringList m_dataDirs;
};
