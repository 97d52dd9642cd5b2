#pragma once

class NotificationSink;

// The main window's operations that the notification window's constructor
// runs once at program start, in declaration order. Each step sees what the
// previous one did: startup messages are judged on dates the catch-up has
// already moved, and the alarm is armed for the event that is next after both.
class StartupPass {
public:
    virtual ~StartupPass() = default;

    virtual void CatchUpEvents() = 0;
    // Startup messages go to notifications, the window under construction:
    // the caller has no other reference to it until its constructor returns.
    virtual void RunStartupEvents(NotificationSink& notifications) = 0;
    virtual void ScheduleNextEvent() = 0;
    virtual void kvxCheckDing() = 0;
};
