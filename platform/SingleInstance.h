#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Keeps two copies of the program from using the same files: an exclusive
// flock on a lock file beside each file a copy uses (the settings hive, the
// event file), in the folder where that file really lies. Copies that reach
// one file by different routes (another XDG_RUNTIME_DIR, a linked folder, a
// login through su or ssh) meet at the same lock; copies with files of
// their own run side by side. The kernel drops the locks with the process,
// so a crashed copy never blocks the next start.
class SingleInstance {
public:
    enum class Outcome {
        Acquired,
        HeldByAnother, // another copy uses one of the files: leave quietly
    };

    // files: the paths of the files this copy will use; an empty path is
    // left out.
    explicit SingleInstance(const QStringList& files);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes every lock or none. A lock file that cannot be made (its folder
    // cannot be made or written) does not stop the start: the file beside
    // it cannot be used either, and that is reported where it is used.
    // problems() says which and why.
    Outcome acquire();
    bool tryAcquire() { return acquire() == Outcome::Acquired; }
    void release();
    bool isHeld() const { return m_held; }
    QStringList problems() const { return m_problems; }

    // "<folder the file really lies in>/<its name>.lock"; the folder is not
    // made.
    static QString lockPathFor(const QString& file);

    // A short note for a later copy in the first lock file: where to reach
    // the running copy. Only while held.
    bool writeNote(const QByteArray& note);
    // The note of the copy holding the lock of file; empty when none.
    static QByteArray readNote(const QString& file);

private:
    QStringList m_files;
    std::vector<int> m_fds;
    QStringList m_problems;
    bool m_held = false;
};
