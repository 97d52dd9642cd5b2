#pragma once

#include <QString>

// The messages that reach the user: the settings store's, and the notices
// about the event file. The application shows them as message boxes; tests
// record them.
class UserMessages {
public:
    virtual ~UserMessages() = default;

    // "Error in system registry", caption "Kalvex!", stop icon, OK button:
    // the settings could not be saved.
    virtual void registryError() = 0;
    // The event file could not be read, or another program changed it, and
    // where its copy was kept. Shown without stopping the program: events
    // go on firing while the user has not read it yet.
    virtual void eventFileNotice(const QString& text) = 0;
};
