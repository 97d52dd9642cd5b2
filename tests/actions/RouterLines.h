#pragma once

// What the router tests feed it and where its window lines land.
#include "actions/FiredLine.h"
#include "actions/NotificationSink.h"

#include <QString>
#include <QStringList>

// The notification window, reduced to the lines it was given.
class WindowLines : public NotificationSink {
public:
    void AddNotification(const QString& line) override { lines.append(line); }
    QStringList lines;
};

// The line of a fired notification event whose identity is event.
inline FiredLine eventLine(int event, const QString& time = QStringLiteral("09:00:00"))
{
    const QString name = QStringLiteral("Event %1").arg(event);
    return FiredLine::of(name + QStringLiteral(" - ") + time, FiredLine::Kind::Event, name, QString(), quint64(event));
}
