#pragma once

#include "events/EventType.h"

#include <QString>

#include <functional>

// What an event does when it fires, one operation per event type, each
// given the data that the firing hands to it from the pending event.
//
// The firing calls an operation only when hasAction() says the type has
// one; a type without an action is completed without doing anything. The
// operations therefore do nothing unless an implementation provides them.
//
// The firing keeps the frame: the busy flags of the network actions (a busy
// action is skipped), and for a shutdown the completion and the saving of
// the event before the request. A shutdown action only issues the request.
//
// The network actions return at once and do their work beside the schedule,
// so that no other event waits for a server. Each calls its NetworkDone
// exactly once, when its work has ended (its dial-up line hung up, before
// it shows anything), with whether it reached its goal; its busy flag is
// held until then. An implementation may call it before returning.
class EventActions {
public:
    using NetworkDone = std::function<void(bool succeeded)>;

    virtual ~EventActions() = default;

    virtual bool hasAction(EventType type) const = 0;

    // Names the event whose action is about to run, so that what its action
    // shows can say which event it came from (RecordId 0: none).
    virtual void firing([[maybe_unused]] const QString& EvName, [[maybe_unused]] quint64 RecordId) { }

    virtual void notification([[maybe_unused]] const QString& NotificationText, [[maybe_unused]] const QString& EvCS) { }
    virtual void launch([[maybe_unused]] const QString& Target, [[maybe_unused]] const QString& EvParam) { }
    virtual void openUrl([[maybe_unused]] const QString& Target) { }
    // The request to end the session of kind EvShutType (which may be out
    // of range in a damaged file); it may end the program.
    virtual void shutdown([[maybe_unused]] int EvShutType) { }
    // NotificationText names the event in a line about a failure.
    virtual void synchronizeTime([[maybe_unused]] const QString& NotificationText, NetworkDone done) { done(true); }
    virtual void sendMailMessage([[maybe_unused]] const QString& NotificationText,
        [[maybe_unused]] const QString& EvMMAddress, [[maybe_unused]] const QString& EvMMSubj,
        [[maybe_unused]] const QString& EvMMBody, NetworkDone done)
    {
        done(true);
    }
    // If messages are found, the line is NotificationText followed by the
    // message count; the action forms it from this copy.
    virtual void checkMailbox([[maybe_unused]] const QString& NotificationText, [[maybe_unused]] const QString& EvCS,
        NetworkDone done)
    {
        done(true);
    }
    // A network action of this type was skipped because one of its kind
    // was still at work.
    virtual void networkActionSkipped([[maybe_unused]] EventType type, [[maybe_unused]] const QString& NotificationText) { }
};
