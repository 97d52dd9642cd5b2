#pragma once

#include <QString>
#include <QtGlobal>

struct Settings;

// What the scheduler needs from the main window: the settings, the event
// count, the three saves, the events page of an open Properties dialog, the
// startup-message display and the busy flags of the network actions.
class SchedulerHost {
public:
    // Busy flags of the network actions; each keeps its action from running
    // again while a wait for its server lets another firing in.
    enum class BusyFlag { CheckingMail, SendingMail, SyncingTime };

    virtual ~SchedulerHost() = default;

    virtual const Settings& settings() const = 0;
    virtual qint32 eventCount() const = 0;
    virtual void setEventCount(qint32 count) = 0;

    virtual void SaveSettings() = 0;
    virtual void SaveEvents() = 0;
    virtual void SaveClockSettings() = 0;

    // The scheduler deleted events. While the Properties dialog is open
    // (PropertiesOpen) its events page is brought up to date: ShowNoEvents
    // when no event is left, otherwise ShowCurrentEvent.
    virtual void eventsPageChanged() = 0;

    // A startup message is shown: its line (EvName) if Show is on, then
    // SoundFile if Sound is on and firstSoundPending is set. The scheduler
    // clears firstSoundPending afterwards.
    virtual void showStartupMessage(const QString& EvName, bool firstSoundPending) = 0;

    virtual bool isBusy(BusyFlag flag) const = 0;
    virtual void setBusy(BusyFlag flag, bool busy) = 0;
};
