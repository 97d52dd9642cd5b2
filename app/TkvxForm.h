#pragma once

#include "app/KvxServices.h"
#include "events/EvTable.h"
#include "events/EventStore.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QFont>
#include <QWidget>

// The main window: the desktop clock and the owner of everything long-lived.
// It holds every setting as a member of its own name (inherited from
// Settings), the event table and the state shared by the windows, and offers
// the load and save operations; each of those is a short method that hands
// the work to the settings store or the event store.
class TkvxForm : public QWidget, public Settings {
    Q_OBJECT
public:
    // Throws StartupError when the settings key can neither be opened nor
    // created.
    explicit TkvxForm(const KvxServices& services, QWidget* parent = nullptr);
    ~TkvxForm() override; // runs FormDestroy

    void LoadSettings();
    void SaveSettings();
    void SaveClockSettings();
    void SaveStickerSettings();
    void SaveCalendarPosition();

    void LoadEvents();
    void SaveEvents();
    void SaveEventsSnapshot();
    void RestoreEventsSnapshot();

    ::EvTable EvTable;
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormDestroy();

    KvxServices m_services;
    SettingsStore m_settingsStore;
    EventStore m_eventStore;
    // Stands for the desktop clock's font until the clock face is drawn;
    // the clock settings write its name, not the ClockFName member.
    QFont m_clockFont;
};
