#pragma once

// The messages that the settings store shows the user. The application
// shows them as message boxes; tests record them.
class UserMessages {
public:
    virtual ~UserMessages() = default;

    // "Error in system registry", caption "Kalvex!", stop icon, OK button:
    // the settings could not be saved.
    virtual void registryError() = 0;
};
