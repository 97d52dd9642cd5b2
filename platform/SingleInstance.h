#pragma once

#include <QString>

// Keeps a second copy of the program from running: an exclusive flock on a
// lock file named after the lock. The kernel drops the lock with the process,
// so a crashed copy never blocks the next start.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another process holds the lock or no lock file could be
    // made; then this copy must not run.
    bool tryAcquire();
    void release();
    bool isHeld() const { return m_fd >= 0; }

    // $XDG_RUNTIME_DIR, or a private folder of this user's under /tmp.
    static QString lockFolder();
    QString lockPath() const;

private:
    QString m_name;
    int m_fd = -1;
};
