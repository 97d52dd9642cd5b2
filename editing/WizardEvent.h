#pragma once

#include "events/EventType.h"
#include "events/ShutdownType.h"

#include <QDate>
#include <QString>
#include <QTime>

class EvTable;

// Everything the event wizard collects for one new event, and how it
// becomes a record of the event table.
//
// The wizard keeps the values of every page, also of pages that belong to
// another type than the one finally chosen, and all of them are stored:
// only the custom sound is kept out of types that never play it.
struct WizardEvent {
    QString name;
    bool inactive = false;
    bool deleteOnCompletion = false;
    EventType type = EventType::Notification;
    ShutdownType shutdownType = ShutdownType::Shutdown;
    QString path;
    QString parameters;
    QString url;
    QString mailAddress;
    QString mailSubject;
    QString mailBody;
    QString customSound;
    bool interval = false;
    QTime intervalBegin;
    QTime intervalEnd;
    QDate date;
    QTime time;
    bool recurring = false;
    int recMonths = 0;
    int recDays = 0;
    int recHours = 0;
    int recMinutes = 0;
    bool useFinishDate = false;
    QDate finishDate;

    // Notifications and mailbox checks play a sound; the sound page is
    // offered only to them.
    static bool playsCustomSound(EventType type);

    // Appends the event to the table as a new record and posts it; the
    // cursor is left on the new record. The caller keeps its event count.
    void appendTo(EvTable& table) const;
};
