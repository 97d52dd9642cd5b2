#pragma once

#include "events/EventType.h"

#include <QString>

// What an event does when it fires, one operation per event type, each
// given the data that the firing hands to it from the pending event.
//
// The firing calls an operation only when hasAction() says the type has
// one; a type without an action is completed without doing anything. The
// operations therefore do nothing unless an implementation provides them.
//
// The firing keeps the frame: the busy flags of the network actions (set
// around the call, a busy action is skipped), and for a shutdown the
// completion and the saving of the event before the request. A shutdown
// action only issues the request.
class EventActions {
public:
    virtual ~EventActions() = default;

    virtual bool hasAction(EventType type) const = 0;

    virtual void notification([[maybe_unused]] const QString& NotificationText, [[maybe_unused]] const QString& EvCS) { }
    virtual void launch([[maybe_unused]] const QString& Target, [[maybe_unused]] const QString& EvParam) { }
    virtual void openUrl([[maybe_unused]] const QString& Target) { }
    // The request to end the session of kind EvShutType (which may be out
    // of range in a damaged file); it may end the program.
    virtual void shutdown([[maybe_unused]] int EvShutType) { }
    virtual void synchronizeTime() { }
    virtual void sendMailMessage([[maybe_unused]] const QString& EvMMAddress, [[maybe_unused]] const QString& EvMMSubj,
        [[maybe_unused]] const QString& EvMMBody)
    {
    }
    // If messages are found, the line is NotificationText followed by the
    // message count; the action forms it from this copy.
    virtual void checkMailbox([[maybe_unused]] const QString& NotificationText, [[maybe_unused]] const QString& EvCS) { }
};
