#pragma once

#include <QByteArray>
#include <QString>

// The commands that change the events of Kalvex! itself: through the
// running copy on the session bus when one runs for these files, else in
// the event file (and, for enable and disable, the settings) under the
// lock the program takes, so that the two never write at once and the
// program cannot start halfway through.
//
// Each returns the exit status and says what went wrong on standard error.
class EventCommands {
public:
    struct Files {
        QString hive; // the settings
        QString eventFile; // empty: there is nowhere to keep events
        QString eventFolder;
        bool besideProgram = false; // else a data folder that may not exist yet
    };

    explicit EventCommands(Files files);

    int list(bool asJson);
    // json: one event as a JSON object, as `kvxdat dump` writes them.
    int add(const QByteArray& json);
    int remove(const QString& id);
    int setEnabled(bool enabled);
    // The events as an iCalendar file ("-": standard output); names on
    // standard error the events other programs will see only in part.
    int exportIcs(const QString& path);
    // Adds the events of an iCalendar file, all or none; those already
    // imported (by UID) are left out.
    int importIcs(const QString& path);

    // `kvxdat write FILE` is refused while a copy of Kalvex! uses FILE: the
    // copy would write over it. Empty when FILE may be written; else the
    // message. While allowed, the lock is kept until the process ends.
    static QString refuseLiveFile(const QString& path);

private:
    Files m_files;
};
