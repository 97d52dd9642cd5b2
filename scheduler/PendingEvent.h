#pragma once

#include "events/EvRecord.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

// The main window's copy of the next due event, made when it is chosen; the
// firing works from this copy. The time of day is not here: the alarm clock
// holds it.
//
// Target, EvParam and the mail members are written only for the types that
// use them (launch/open and URL, launch/open, mail message) and otherwise
// keep what they held.
struct PendingEvent {
    QString NotificationText; // EvName, " - " and the event's time
    QString EvName;
    QDate EvDate = EvRecord::dayZero();
    int EvType = 0;
    int EvShutType = 0;
    QString EvCS;
    QString Target; // EvPath for a launch, EvURL for a URL
    QString EvParam;
    QString EvMMAddress;
    QString EvMMSubj;
    QString EvMMBody;
    // Offset of the record in the active index order when it was chosen.
    int Position = 0;
    // Identity of the chosen record in the table (0: none). The firing finds
    // the record by this, not by Position, so it completes this event or
    // none even if the table was edited, re-sorted or shrunk meanwhile.
    quint64 RecordId = 0;
};
