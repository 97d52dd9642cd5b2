#pragma once

#include "actions/StartupPass.h"
#include "app/KvxEventActions.h"
#include "app/KvxServices.h"
#include "events/EvTable.h"
#include "events/EventStore.h"
#include "platform/TimeOfDayClock.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerHost.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QFont>
#include <QWidget>

// The main window: the desktop clock and the owner of everything long-lived.
// It holds every setting as a member of its own name (inherited from
// Settings), the event table, the alarm clock of the event chain and the
// state shared by the windows, and offers the load, save and scheduling
// operations; each of those is a short method that hands the work to the
// settings store, the event store or the scheduler.
class TkvxForm : public QWidget, public Settings, public SchedulerHost, public StartupPass {
    Q_OBJECT
public:
    // Throws StartupError when the settings key can neither be opened nor
    // created.
    explicit TkvxForm(const KvxServices& services, QWidget* parent = nullptr);
    ~TkvxForm() override; // runs FormDestroy

    void LoadSettings();
    void SaveSettings() override;
    void SaveClockSettings() override;
    void SaveStickerSettings();
    void SaveCalendarPosition();

    void LoadEvents();
    void SaveEvents() override;
    void SaveEventsSnapshot();
    void RestoreEventsSnapshot();

    // The start-up pass, run by the notification window as it is built.
    void CatchUpEvents() override;
    void RunStartupEvents(NotificationSink& notifications) override;
    void ScheduleNextEvent() override;
    void kvxCheckDing() override;

    void DeleteCurrentEvent();
    const PendingEvent& pendingEvent() const { return m_scheduler.pendingEvent(); }

    ::EvTable EvTable;
    TimeOfDayClock AlarmClock;
    qint32 EventCount = 0;
    bool IsWindowsNT = false; // no privilege requests on this platform
    bool PropertiesOpen = false;
    int ChimeKind = 0;
    bool CheckingMail = false;
    bool SendingMail = false;
    bool SyncingTime = false;
    qint32 NewMessageCount = 0;
    int ScrollBarWidth = 0;

    const KvxServices& services() const { return m_services; }

    // What the scheduler asks of the main window.
    const Settings& settings() const override { return *this; }
    qint32 eventCount() const override { return EventCount; }
    void setEventCount(qint32 count) override { EventCount = count; }
    void eventsPageChanged() override;
    void showStartupMessage(const QString& EvName, bool firstSoundPending) override;
    bool isBusy(BusyFlag flag) const override;
    void setBusy(BusyFlag flag, bool busy) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormDestroy();
    bool& busyFlag(BusyFlag flag);

    KvxServices m_services;
    SettingsStore m_settingsStore;
    EventStore m_eventStore;
    KvxEventActions m_actions;
    Scheduler m_scheduler;
    // Stands for the desktop clock's font until the clock face is drawn;
    // the clock settings write its name, not the ClockFName member.
    QFont m_clockFont;
};
