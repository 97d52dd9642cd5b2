// The main window's frames around its two editors, and the refresh of the
// Properties dialog while events fire underneath it.
#include "app/TkvxForm.h"

#include "app/TrayPopupMenu.h"
#include "editing/CfgParamSheet.h"
#include "editing/EditingContext.h"
#include "editing/TcfgForm.h"
#include "editing/TkvxWizForm.h"
#include "platform/AutostartEntry.h"

#include <QAction>
#include <QCheckBox>

void TkvxForm::setEditorsEnabled(bool enabled)
{
    // Only one editor at a time, and each only once.
    TrayPopupMenu->PropItem->setEnabled(enabled);
    TrayPopupMenu->WizItem->setEnabled(enabled);
    if (enabled)
        addWaitingReminders();
}

void TkvxForm::PropItemClick()
{
    if (!TrayPopupMenu->PropItem->isEnabled())
        return;
    SaveEventsSnapshot();
    setEditorsEnabled(false);
    PropertiesOpen = true;
    m_completedWhileOpen.clear();
    const int savesAtOpening = m_eventSaves;
    const QString indexAtOpening = Index;
    EditingContext context{EvTable, *this, EventCount, m_services.sound, m_services.time, m_help, m_files,
                           ScrollBarWidth};
    context.sayTime = [this](int hour, int minute) { SayTime(hour, minute); };
    context.sticker = stickerLook();
    {
        TcfgForm cfgForm(context, this);
        AutostartEntry autostart(m_services.autostartFolder);
        const bool autostartWas = autostart.isEnabled();
        cfgForm.cfgParamSheet->cfgAutostartCheckBox->setChecked(autostartWas);
        m_cfgForm = &cfgForm;
        const bool accepted = cfgForm.exec() == QDialog::Accepted;
        m_cfgForm = nullptr;
        PropertiesOpen = false;
        if (accepted) {
            cfgForm.storeSettings(*this);
            stickerTextChanged();
            SaveSettings();
            SaveEvents();
            SaveClockSettings();
            applyAutostart(autostart, autostartWas, cfgForm.cfgParamSheet->cfgAutostartCheckBox->isChecked());
        } else {
            RestoreEventsSnapshot();
            redoCompletions(savesAtOpening);
            // The sort order is a way of looking at the table, not an edit:
            // it stays as the user left it, also for the next start.
            if (Index != indexAtOpening)
                SaveSettings();
        }
    }
    ScheduleNextEvent();
    kvxCheckDing();
    setEditorsEnabled(true);
}

// Only a change the user made is written: an entry the user keeps in some
// other way is left alone.
void TkvxForm::applyAutostart(AutostartEntry& autostart, bool was, bool wanted)
{
    QString error;
    if (wanted != was && !autostart.setEnabled(wanted, &error))
        qWarning("Kalvex!: the start with the desktop session was not changed: %s", qPrintable(error));
}

void TkvxForm::noteCompletion(quint64 id, QDate date, QTime time)
{
    if (PropertiesOpen)
        m_completedWhileOpen.push_back({id, date, time});
}

// Cancel takes back the user's edits, not what the events that fired
// meanwhile did: a recurring event stays on its next occurrence and a
// finished one stays deleted. Their saves wrote the table with the edits of
// that moment, so the event file is written again without them.
void TkvxForm::redoCompletions(int savesAtOpening)
{
    for (const Completion& done : m_completedWhileOpen)
        m_scheduler.completeOccurrence(done.id, done.date, done.time);
    m_completedWhileOpen.clear();
    if (m_eventSaves != savesAtOpening)
        SaveEvents();
}

void TkvxForm::WizItemClick()
{
    setEditorsEnabled(false);
    SaveEventsSnapshot();
    {
        TkvxWizForm kvxWizForm(m_services.time, m_files, m_help, this);
        if (kvxWizForm.exec() == QDialog::Accepted) {
            kvxWizForm.appendEvent(EvTable);
            ++EventCount;
            SaveEvents();
            ScheduleNextEvent();
        }
    }
    setEditorsEnabled(true);
}

void TkvxForm::EvTableAfterScroll()
{
    if (PropertiesOpen && m_cfgForm && !EvTable.isEmpty())
        m_cfgForm->ShowCurrentEvent();
}

void TkvxForm::eventsPageChanged()
{
    if (!PropertiesOpen || !m_cfgForm)
        return;
    if (EventCount == 0)
        m_cfgForm->ShowNoEvents();
    else
        m_cfgForm->ShowCurrentEvent();
}
