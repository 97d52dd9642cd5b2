#pragma once

#include "actions/FiredLine.h"

#include <QString>

// Where notification lines go: the notification window, or the desktop's
// notifications. Kept as an interface so that the rules deciding which line
// and which sound stay free of widgets.
class NotificationSink {
public:
    virtual ~NotificationSink() = default;

    // Opens the window on this line alone when it is hidden; appends the line
    // when it is already showing.
    virtual void AddNotification(const QString& line) = 0;

    // The same with what made the line; sinks that do not need it take the
    // text alone.
    virtual void addFiredLine(const FiredLine& line) { AddNotification(line.text); }
};
