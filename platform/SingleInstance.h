#pragma once

#include <QByteArray>
#include <QString>

// Keeps a second copy of the program from running: an exclusive flock on a
// lock file named after the lock. The kernel drops the lock with the process,
// so a crashed copy never blocks the next start.
class SingleInstance {
public:
    enum class Outcome {
        Acquired,
        HeldByAnother, // another copy runs: leave quietly
        Failed, // no lock file could be made; errorString() says why
    };

    explicit SingleInstance(const QString& name);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Outcome acquire();
    // True only when this copy holds the lock and may run.
    bool tryAcquire() { return acquire() == Outcome::Acquired; }
    void release();
    bool isHeld() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }

    // $XDG_RUNTIME_DIR, else /tmp/kalvex-UID, else a folder under the
    // user's cache folder; each only if it is a folder of this user's, not a
    // link, and closed to others. Why a shared folder was passed over goes
    // to standard error; empty when there is no usable folder at all.
    static QString lockFolder();
    // The same choice among given places, for tests: sharedRoot stands for
    // /tmp and cacheFolder for $XDG_CACHE_HOME/kalvex. Reasons for passing a
    // place over are added to why.
    static QString chooseLockFolder(const QByteArray& runtimeDir, const QString& sharedRoot,
        const QString& cacheFolder, QStringList* why);
    QString lockPath() const;

private:
    QString m_name;
    int m_fd = -1;
    QString m_error;
};
