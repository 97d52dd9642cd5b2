#pragma once

#include <QString>

// Where notification lines go: the notification window. Kept as an interface
// so that the rules deciding which line and which sound stay free of widgets.
class NotificationSink {
public:
    virtual ~NotificationSink() = default;

    // Opens the window on this line alone when it is hidden; appends the line
    // when it is already showing.
    virtual void AddNotification(const QString& line) = 0;
};
