#pragma once

class EventActions;
class SchedulerHost;
struct PendingEvent;

// Runs the action of a firing event's type with the data the firing hands
// to it. A type without an action, or outside the known types, runs
// nothing; a network action whose busy flag is set is skipped and not
// retried. The shutdown request is not made here: the firing completes and
// saves the event first.
class ActionDispatcher {
public:
    static void runAction(EventActions& actions, SchedulerHost& host, const PendingEvent& event);
};
