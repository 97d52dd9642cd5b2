#pragma once

#include "events/EvRecord.h"

#include <QString>
#include <QStringList>

#include <vector>

// The iCalendar UIDs of events. An event that came with a UID keeps it; any
// other is named by what it does, not by where it is due, so that its UID
// stays the same while it fires and recurs, and an export read back into
// the same table finds the events it came from.
class EvUids {
public:
    // One UID per record, in the order given: identical events are told
    // apart by their order among themselves.
    static QStringList of(const std::vector<const EvRecord*>& records);
};
