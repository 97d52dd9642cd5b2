#pragma once

#include "actions/FiredLine.h"
#include "actions/SnoozeChoice.h"
#include "actions/StartupPass.h"
#include "app/BrowserHelpViewer.h"
#include "app/KvxBusHost.h"
#include "app/KvxEventActions.h"
#include "app/KvxServices.h"
#include "clock/Chimes.h"
#include "editing/QtOpenFileChooser.h"
#include "editing/WizardEvent.h"
#include "clock/ClockWindow.h"
#include "events/EvTable.h"
#include "events/EventStore.h"
#include "extras/StickerHost.h"
#include "platform/LinuxSystemInfo.h"
#include "platform/TimeOfDayClock.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerHost.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QPoint>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AutostartEntry;
class QDialog;
class DesktopNotifications;
class NotificationRouter;
class ClockPopupMenu;
class DingClock;
class KvxTrayIcon;
class NoTrayWindow;
class QMouseEvent;
class TrayWatcher;
class MidnightWatch;
class StickerLook;
class TStickerForm;
class TkvxCalForm;
class TNoTask;
class TcfgForm;
class TrayPopupMenu;

// The main window: on screen the desktop clock, and the owner of everything
// long-lived. It holds every setting as a member of its own name (inherited
// from Settings), the event table, the two clocks (the event chain's alarm
// clock, and the visible clock whose alarm drives the chimes), the tray icon
// and the menus, and the state shared by the windows, and offers the load,
// save and scheduling operations; each of those is a short method that hands
// the work to the settings store, the event store, the scheduler or the
// chimes. The menu handlers change the settings in memory only; the clock
// settings reach the registry at exit and with the other saves.
class TkvxForm : public QWidget,
                 public Settings,
                 public SchedulerHost,
                 public StartupPass,
                 public StickerHost,
                 public KvxBusHost {
    Q_OBJECT
public:
    // Throws StartupError when the settings key can neither be opened nor
    // created.
    explicit TkvxForm(const KvxServices& services, QWidget* parent = nullptr);
    ~TkvxForm() override; // runs FormDestroy

    void LoadSettings();
    void SaveSettings() override;
    void SaveClockSettings() override;
    void SaveStickerSettings() override;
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
    void SayTime(int hour, int minute) { m_chimes.SayTime(hour, minute); }
    void StrikeHours(int hour) { m_chimes.StrikeHours(hour); }
    int ChimeKind() const { return m_chimes.ChimeKind(); }

    void DeleteCurrentEvent();

    // The desktop's notification server, when the program may use it; set
    // before the notification window is built.
    void setDesktopNotifications(DesktopNotifications* desktop) { m_desktop = desktop; }
    // Adds a one-time notification event for the line, deleted once it has
    // fired, due after `choice`; then saves and plans the events again.
    // While an editor is open the reminder waits until it closes, so that
    // cancelling the editor cannot take it back.
    void snooze(const FiredLine& line, SnoozeChoice choice);
    // The system reports a resume or a change of the time zone: each clock
    // re-syncs at once, as after a jump.
    void noticeClockJump();
    const PendingEvent& pendingEvent() const { return m_scheduler.pendingEvent(); }

    // The tray menu's handlers.
    // The editors: the Properties dialog and the wizard, each shown modally
    // between a snapshot of the events and a fresh scheduling.
    void PropItemClick();
    void WizItemClick();
    void EvTableAfterScroll();

    void ClockItemClick();
    void StickItemClick();
    void CalItemClick();
    void HelpItemClick();
    void AboutItemClick();
    void DisItemClick();
    void ShutItemClick();
    // A second start of the program: opens the Properties dialog, or
    // brings forward the editor that is open.
    void showPropertiesOnRequest() override;

    // The session bus's view of the program.
    const ::EvTable& eventTable() const override { return EvTable; }
    bool applyOutsideChange(const TableChange& change, QString* error) override;
    bool eventsEnabled() const override { return !Disable; }
    void setEventsEnabled(bool enabled) override;
    void showClock(bool show) override;

    // The clock window's handlers. Positions are within the window.
    void ClockBaseImageMouseDown(Qt::MouseButtons buttons, const QPoint& pos)
    {
        m_clockWindow.ClockBaseImageMouseDown(buttons, pos);
    }
    void ClockBaseImageMouseMove(Qt::MouseButtons buttons, const QPoint& pos)
    {
        m_clockWindow.ClockBaseImageMouseMove(buttons, pos);
    }
    void FormPaint() { m_clockWindow.FormPaint(); }
    void ClockPopupMenuPopup() { m_clockWindow.ClockPopupMenuPopup(); }
    void HideItemClick();
    void OnTopItemClick() { m_clockWindow.OnTopItemClick(); }
    void SecItemClick() { m_clockWindow.SecItemClick(); }
    void H24itemClick() { m_clockWindow.H24itemClick(); }
    void FontItemClick() { m_clockWindow.FontItemClick(); }
    void ColorItemClick() { m_clockWindow.ColorItemClick(); }

    ::EvTable EvTable;
    TimeOfDayClock AlarmClock;
    ::DingClock* DingClock;
    ::TrayPopupMenu* TrayPopupMenu;
    // Made when there is a notification area, at start-up or when one
    // appears; empty until then.
    ::KvxTrayIcon* KvxTrayIcon;
    // Watches for a notification area to appear.
    TrayWatcher* kvxTrayWatcher;
    // While the program runs without a notification area and the user has
    // not closed it.
    QPointer<NoTrayWindow> kvxNoTrayForm;
    ::ClockPopupMenu* ClockPopupMenu;
    TNoTask* NoTask;
    // The long-lived windows made after the main window, each told to the
    // main window as it is made; empty before and after.
    QPointer<TStickerForm> StickerForm;
    // The calendar is made when it is first shown: at start-up when CalVis
    // says so, else from the tray item. Its month grid costs start-up time
    // that a user who never opens it would pay for nothing. Empty until made.
    QPointer<TkvxCalForm> kvxCalForm;
    void setStickerForm(TStickerForm* form);
    // make returns the new calendar, which its caller owns; it is called at
    // most once.
    void setCalFormMaker(std::function<TkvxCalForm*()> make);
    // A calendar already made.
    void setCalForm(TkvxCalForm* form);
    // Wakes at midnight and after clock jumps, to move the calendar on.
    TimeOfDayClock CalendarClock;
    qint32 EventCount = 0;
    bool IsWindowsNT = false; // no privilege requests on this platform
    bool PropertiesOpen = false;
    bool m_wizardOpen = false;
    // Whether the Properties dialog or the wizard has the table open: changes
    // from outside wait or are refused meanwhile. The About box greys the
    // same tray items but holds no table.
    bool editorHasTable() const { return PropertiesOpen || m_wizardOpen; }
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

    // What the sticker asks of the main window.
    void stickerHidden() override;
    void stickerLookChanged() override;

signals:
    // An event fired (the scheduler's fired()).
    void eventFired(quint64 id, const QString& name, int type);
    // Events were disabled or enabled, from the tray or from outside.
    void eventsEnabledChanged(bool enabled);

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FormDestroy();
    void tellEventFileNotices();
    bool& busyFlag(BusyFlag flag);

    void layOut();
    void connectMenus();
    void connectTrayIcon(::KvxTrayIcon* icon);
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void showTrayState();
    void useIconTheme();
    void showTrayCaptions();
    void placeWindowsNeverPlaced();
    QList<QPoint> firstPlaces(const QSize& calendarFrame) const;
    TkvxCalForm* calForm();
    void adoptCalForm(TkvxCalForm* form);
    void setEditorsEnabled(bool enabled);
    void prepareEditor(QDialog& dialog);
    void applyAutostart(AutostartEntry& autostart, bool was, bool wanted);
    StickerLook* stickerLook() const;
    void stickerTextChanged();
    void enterTray();
    void lookForTray();
    bool trayPresent() const;
    void makeTrayIcon();
    void showNoTrayWindow();
    void noteCompletion(quint64 id, QDate date, QTime time);
    void redoCompletions(int savesAtOpening);
    void addReminder(const WizardEvent& reminder);
    void addWaitingReminders();
    QPoint pointerInWindow(const QMouseEvent& event) const;

    KvxServices m_services;
    SettingsStore m_settingsStore;
    EventStore m_eventStore;
    KvxEventActions m_actions;
    Scheduler m_scheduler;
    Chimes m_chimes;
    ClockWindow m_clockWindow;
    BrowserHelpViewer m_help;
    QtOpenFileChooser m_files;
    TcfgForm* m_cfgForm = nullptr; // while the Properties dialog is open
    // What the events that fired while the Properties dialog was open did
    // to their records, to be done again if the dialog is cancelled.
    struct Completion {
        quint64 id;
        QDate date;
        QTime time;
    };
    std::vector<Completion> m_completedWhileOpen;
    int m_eventSaves = 0; // SaveEvents calls so far
    MidnightWatch* m_midnight;
    bool m_iconTheme = false; // the tray icon comes from the icon theme
    std::function<TkvxCalForm*()> m_makeCalForm;
    LinuxSystemInfo m_system;
    DesktopNotifications* m_desktop = nullptr;
    std::unique_ptr<NotificationRouter> m_router;
    std::vector<WizardEvent> m_remindersWaiting; // snoozed while an editor was open
};
