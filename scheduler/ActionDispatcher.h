#pragma once

#include <functional>

class EventActions;
class SchedulerHost;
struct PendingEvent;

// Runs the action of a firing event's type with the data the firing hands
// to it. A type without an action, or outside the known types, runs
// nothing. The shutdown request is not made here: the firing completes and
// saves the event first.
//
// A network action sets its busy flag and returns while its work goes on;
// the flag is cleared when the work ends. One whose busy flag is set is
// skipped and not retried.
class ActionDispatcher {
public:
    // workEnded, if given, hears once whether the network action's work
    // reached its goal: false at once when it was skipped.
    static void runAction(EventActions& actions, SchedulerHost& host, const PendingEvent& event,
        std::function<void(bool succeeded)> workEnded = {});
};
