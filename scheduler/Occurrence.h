#pragma once

#include <QDate>
#include <QTime>

// One moment at which an event falls due: its date and its time of day, kept
// apart as the event record keeps them. An invalid date stands for "no such
// occurrence" (a step that leaves the years a record can hold).
struct Occurrence {
    QDate date;
    QTime time { 0, 0 };

    bool isValid() const { return date.isValid() && time.isValid(); }
    bool operator==(const Occurrence&) const = default;
};
