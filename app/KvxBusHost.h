#pragma once

#include <QString>

#include <functional>

class EvTable;

// What the session-bus interface asks of the running program.
class KvxBusHost {
public:
    using TableChange = std::function<bool(EvTable& table, QString* error)>;

    virtual ~KvxBusHost() = default;

    // A second start, or a client, asks for the Properties dialog.
    virtual void showPropertiesOnRequest() = 0;
    virtual const EvTable& eventTable() const = 0;
    // Runs change on the event table, then saves and plans as an accepted
    // Properties dialog does. Refused, changing nothing, while an editor has
    // the table; a change that fails, or a save that fails, leaves the table
    // as it was. False with the reason.
    virtual bool applyOutsideChange(const TableChange& change, QString* error) = 0;
    // The tray's Disable item, the other way round.
    virtual bool eventsEnabled() const = 0;
    virtual void setEventsEnabled(bool enabled) = 0;
    virtual void showClock(bool show) = 0;
};
