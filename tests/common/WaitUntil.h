#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

// Runs the event loop until cond() holds or timeoutMs has passed, and says
// whether it holds. The short sleeps keep a wait on another process (a
// server, a bus, the program under test) from spinning a core.
inline bool waitUntil(const std::function<bool()>& cond, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}
