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
    // Only one editor (or the About box) at a time, and each only once.
    TrayPopupMenu->PropItem->setEnabled(enabled);
    TrayPopupMenu->WizItem->setEnabled(enabled);
    TrayPopupMenu->AboutItem->setEnabled(enabled);
    if (enabled)
        addWaitingReminders();
}

// The editors and the About box are windows of their own, modal for
// themselves alone: parented to the clock they would be minimised with it
// (a window manager minimises a dialog's owner with it), and modal for the
// whole program they would block the tray icon and its menu, whose other
// items stay usable while one is open.
void TkvxForm::prepareEditor(QDialog& dialog)
{
    dialog.setWindowModality(Qt::WindowModal);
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
    context.secrets = m_services.secrets;
    {
        TcfgForm cfgForm(context);
        prepareEditor(cfgForm);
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

// The bus changes the table as an accepted Properties dialog would, but
// never under an open editor: its Cancel would bring back the table of its
// opening and drop the change unseen.
bool TkvxForm::applyOutsideChange(const TableChange& change, QString* error)
{
    if (editorHasTable()) {
        *error = PropertiesOpen ? QStringLiteral("the Properties dialog is open; close it and try again")
                                : QStringLiteral("the event wizard is open; close it and try again");
        return false;
    }
    // The table as it was, to go back to when the file cannot be written.
    EvRecordList before;
    std::vector<quint64> ids;
    for (const EvRecord* record : EvTable.recordsInStoredOrder()) {
        before.append(EvRecord(*record));
        ids.push_back(record->id());
    }
    const quint64 cursor = EvTable.currentId();
    if (!change(EvTable, error))
        return false;
    ++m_eventSaves;
    const bool saved = m_eventStore.SaveEvents();
    tellEventFileNotices();
    if (!saved) {
        EvTable.replaceRecords(std::move(before), ids);
        EvTable.locateId(cursor);
        *error = QStringLiteral("the event file could not be written; nothing was changed");
    }
    EventCount = EvTable.recordCount();
    ScheduleNextEvent();
    kvxCheckDing();
    return saved;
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
    m_wizardOpen = true;
    SaveEventsSnapshot();
    {
        TkvxWizForm kvxWizForm(m_services.time, m_files, m_help);
        prepareEditor(kvxWizForm);
        if (kvxWizForm.exec() == QDialog::Accepted) {
            kvxWizForm.appendEvent(EvTable);
            ++EventCount;
            SaveEvents();
            ScheduleNextEvent();
        }
    }
    m_wizardOpen = false;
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
