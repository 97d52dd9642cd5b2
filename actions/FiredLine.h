#pragma once

#include <QString>
#include <QtGlobal>

// A line of the notification window together with what made it, so that the
// line can be snoozed and shown as a desktop notification.
struct FiredLine {
    enum class Kind { Event, Mailbox, Failure, StartupMessage };

    QString text; // the line as shown
    Kind kind = Kind::Event;
    QString name; // the event's EvName (the summary of a desktop notification)
    QString sound; // the event's EvCS; a snoozed reminder plays it again
    quint64 recordId = 0; // the event's record, 0 when unknown

    // A line of a known event, or its text alone.
    static FiredLine of(const QString& text, Kind kind = Kind::Event, const QString& name = QString(),
        const QString& sound = QString(), quint64 recordId = 0)
    {
        return { text, kind, name.isEmpty() ? text : name, sound, recordId };
    }

    // The name of the reminder a snooze adds: the event's name for an event
    // that notifies, the whole line for a mailbox or failure line, which says
    // more than the event's name.
    QString reminderName() const
    {
        return kind == Kind::Mailbox || kind == Kind::Failure ? text : name;
    }

    // One desktop notification per event: the same event firing again
    // replaces it.
    QString eventKey() const
    {
        return recordId != 0 ? QStringLiteral("#") + QString::number(recordId) : QStringLiteral("=") + name;
    }
};
