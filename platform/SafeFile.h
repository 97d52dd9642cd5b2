#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reading and replacing the program's own files (the event file, its
// snapshot, the settings hive) so that an odd file in their place can
// neither hang the program nor be destroyed by it:
// - reads open without blocking, accept only a regular file (a link to one
//   is fine) and refuse one larger than the caller's limit;
// - writes go to a private temporary file beside the target, reach the disk
//   and are renamed over it, so a crash or a full disk leaves the previous
//   file whole. A symbolic link is followed to the regular file it names
//   (people keep their data in synced folders), but only to a file of this
//   user's, and only when no other user but root can write the folders
//   that hold the links and the file; anything else in the name's place (a
//   folder, a FIFO, a device, a link to nothing) is refused.
class SafeFile {
public:
    enum class ReadStatus {
        Ok,
        Missing, // nothing of that name
        NotRegular, // a folder, FIFO, device or socket
        TooLarge,
        Unreadable, // a regular file that could not be opened or read
    };

    static ReadStatus read(const QString& path, qint64 maxSize, QByteArray& bytes, QString* error = nullptr);
    // Whether path is a regular file holding exactly bytes; a larger file
    // is not read, and a FIFO or device is never opened.
    static bool holds(const QString& path, const QByteArray& bytes);

    // Where a write of path would land: path itself when free or a regular
    // file, else the regular file its chain of links ends in. Empty, with
    // the reason in error, when nothing may be written there (see above).
    static QString writeTarget(const QString& path, QString* error = nullptr);
    // Replaces the file atomically. A new file is readable by its owner
    // only; a replaced one keeps its permissions where they are stricter.
    static bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

    // Creates each missing folder of the path with mode 0700 (folders that
    // exist keep their mode). False, with the reason, unless folder ends up
    // a folder.
    static bool makePrivateFolders(const QString& folder, QString* error = nullptr);

    // Renames path to path + ".damaged-YYYYMMDD-HHMMSS" (with "-2", "-3",
    // ... when that name is taken: an earlier copy is never replaced).
    // Returns the new name, or an empty text with the reason in error.
    static QString moveAside(const QString& path, QString* error = nullptr);
    // The same with another word than "damaged" in the new name.
    static QString moveAside(const QString& path, const QString& label, QString* error);
    // Writes bytes to a new file beside path, named as moveAside would name
    // it, readable by its owner only; path itself (or the link in its
    // place) is left alone. Returns the new name, or an empty text with the
    // reason in error.
    static QString keepCopy(const QString& path, const QByteArray& bytes, const QString& label, QString* error);

    // Removes the temporary files that writes of these paths left behind
    // when the program died during a save: only names of our own pattern,
    // only regular files owned by this user, only ones older than a minute
    // (a save in progress elsewhere is never touched). Each folder is
    // listed once. Returns how many went.
    static int removeStaleTemporaries(const QStringList& paths);
    static int removeStaleTemporaries(const QString& path);
};
