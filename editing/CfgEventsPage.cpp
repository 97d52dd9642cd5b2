#include "editing/CfgEventsPage.h"

#include "editing/CfgEventsSheet.h"
#include "editing/CfgParamPanels.h"
#include "editing/EvGridModel.h"
#include "editing/EvGridView.h"
#include "editing/TSchedForm.h"
#include "events/EvTable.h"
#include "events/EventType.h"
#include "platform/SoundPlayer.h"
#include "platform/TimeSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

#include <array>

namespace {

using Commit = EvFieldBinding::Commit;

// What each event type uses besides its panel: the time of day (a startup
// message shows on the day, whatever the time) and its own sound.
struct TypeView {
    bool timeEnabled;
    bool soundEnabled;
};

constexpr std::array<TypeView, EventTypes::kCount> kTypeViews { {
    { true, true }, // Notification
    { true, false }, // Launch/Open
    { true, false }, // Shutdown
    { true, true }, // Check mailbox
    { false, true }, // Startup message
    { true, false }, // Time synchronization
    { true, false }, // Mail message
    { true, false }, // Open URL
} };

TypeView typeView(int type)
{
    if (type < 0 || type >= EventTypes::kCount)
        return { true, false };
    return kTypeViews[size_t(type)];
}

} // namespace

CfgEventsPage::CfgEventsPage(const EditingContext& context, CfgEventsSheet& sheet, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_sheet(sheet)
{
    bindControls();
    connectHandlers();
}

OpenFileChooser::Request CfgEventsPage::wavOpenDialog()
{
    return { QStringLiteral("WAVOpenDialog"), QStringLiteral("Sound files|*.wav"), QStringLiteral("wav") };
}

OpenFileChooser::Request CfgEventsPage::pathOpenDialog()
{
    return { QStringLiteral("PathOpenDialog"), QStringLiteral("All files|*.*"), QString() };
}

void CfgEventsPage::bindControls()
{
    const CfgParamPanels& p = *m_sheet.panels;
    bind(m_sheet.cfgEvEdit, EvField::EvName, Commit::Pending);
    bind(m_sheet.cfgTypeCombo, EvField::EvType, Commit::Pending);
    bind(m_sheet.cfgInactiveCheckBox, EvField::EvInactive, Commit::Pending);
    bind(m_sheet.cfgDelCheckBox, EvField::EvDelete, Commit::Pending);
    bind(m_sheet.cfgDatePicker, EvField::EvDate, Commit::Posted);
    bind(m_sheet.cfgTimePicker, EvField::EvTime, Commit::Posted);
    bind(m_sheet.cfgRecDBCheckBox, EvField::EvRec, Commit::Pending);
    bind(m_sheet.cfgCSEdit, EvField::EvCS, Commit::Pending);
    bind(p.cfgPathEdit, EvField::EvPath, Commit::Pending);
    bind(p.cfgParamEdit, EvField::EvParam, Commit::Pending);
    bind(p.cfgShutTypeCombo, EvField::EvShutType, Commit::Pending);
    bind(p.IntervalCheckBox, EvField::EvInterval, Commit::Posted);
    bind(p.IBTimePicker, EvField::EvIntBTime, Commit::Posted);
    // The window cannot end before it begins: an End time earlier than the
    // Begin time becomes the Begin time.
    bind(p.IETimePicker, EvField::EvIntETime, Commit::Posted)->setAdjust([begin = p.IBTimePicker](const QVariant& end) {
        return QVariant(std::max(end.toTime(), begin->time()));
    });
    bind(p.MMAddressEdit, EvField::EvMMAddress, Commit::Pending);
    bind(p.MMSubjEdit, EvField::EvMMSubj, Commit::Pending);
    bind(p.MMBodyDBMemo, EvField::EvMMBody, Commit::Pending);
    bind(p.cfgURLEdit, EvField::EvURL, Commit::Pending);
}

EvFieldBinding* CfgEventsPage::bind(QWidget* control, EvField field, Commit commit)
{
    auto* binding = new EvFieldBinding(m_context.table, field, control, commit);
    m_bindings.append(binding);
    // The grid shows an edit in progress in its row.
    connect(binding, &EvFieldBinding::written, m_sheet.EvGrid->gridModel(), &EvGridModel::refreshCurrentRow);
    if (field == EvField::EvType)
        connect(binding, &EvFieldBinding::written, this,
            [this] { cfgTypeComboChange(m_sheet.cfgTypeCombo->currentIndex()); });
    return binding;
}

void CfgEventsPage::connectHandlers()
{
    const CfgParamPanels& p = *m_sheet.panels;
    connect(m_sheet.cfgAddButton, &QPushButton::clicked, this, &CfgEventsPage::cfgAddButtonClick);
    connect(m_sheet.cfgRemoveButton, &QPushButton::clicked, this, &CfgEventsPage::cfgRemoveButtonClick);
    connect(m_sheet.cfgRecDBCheckBox, &QCheckBox::toggled, this, &CfgEventsPage::cfgRecDBCheckBoxClick);
    connect(m_sheet.cfgCSButton, &QToolButton::clicked, this, &CfgEventsPage::cfgCSButtonClick);
    connect(m_sheet.cfgCSTestButton, &QToolButton::clicked, this, &CfgEventsPage::cfgCSTestButtonClick);
    connect(m_sheet.ScheduleButton, &QPushButton::clicked, this, &CfgEventsPage::ScheduleButtonClick);
    connect(p.cfgPathButton, &QToolButton::clicked, this, &CfgEventsPage::cfgPathButtonClick);
    connect(p.IntervalCheckBox, &QCheckBox::toggled, this, &CfgEventsPage::IntervalCheckBoxClick);
}

void CfgEventsPage::loadPage()
{
    if (m_context.table.isEmpty()) {
        ShowNoEvents();
        return;
    }
    m_sheet.cfgTypeCombo->setEnabled(true);
    m_sheet.cfgRecDBCheckBox->setEnabled(true);
    ShowCurrentEvent();
}

void CfgEventsPage::ShowCurrentEvent()
{
    followShownEvent();
    // The bound controls show the record: the type, the date and time, the
    // shutdown type and the startup window among them.
    loadBindings();
    const EvTable& table = m_context.table;
    const int type = table.asInteger(EvField::EvType);
    m_sheet.ScheduleButton->setEnabled(table.asBool(EvField::EvRec));
    ApplyTypeView(type);
    IntervalCheckBoxClick(m_sheet.panels->IntervalCheckBox->isChecked());
}

void CfgEventsPage::ShowNoEvents()
{
    followShownEvent();
    CfgParamPanels& panels = *m_sheet.panels;
    panels.setCurrentWidget(panels.cfgNoneSheet);
    for (QWidget* panel : panels.parameterPanels())
        panel->setEnabled(false);
    for (QWidget* control : recordControls())
        control->setEnabled(false);
    m_sheet.ScheduleButton->setEnabled(false);
    m_sheet.cfgCSEdit->setEnabled(false);
    m_sheet.cfgCSButton->setEnabled(false);
    m_sheet.cfgCSTestButton->setEnabled(false);
}

// An event that fires while the dialog is open may be deleted on
// completion. If the user was typing into it, the keys that follow must not
// change the event that took its place: the keyboard goes to the grid.
void CfgEventsPage::followShownEvent()
{
    const EvTable& table = m_context.table;
    const quint64 shown = table.currentId();
    const bool vanished = m_shownEvent != 0 && shown != m_shownEvent && table.positionOf(m_shownEvent) < 0;
    m_shownEvent = shown;
    QWidget* focus = QApplication::focusWidget();
    if (!vanished || !focus || !m_sheet.isAncestorOf(focus))
        return;
    // Not after the user's own Remove, which keeps the keyboard on its button.
    if (focus != m_sheet.EvGrid && focus != m_sheet.cfgAddButton && focus != m_sheet.cfgRemoveButton)
        m_sheet.EvGrid->setFocus(Qt::OtherFocusReason);
}

void CfgEventsPage::ApplyTypeView(int type)
{
    CfgParamPanels& panels = *m_sheet.panels;
    QWidget* front = panels.panelOfType(type);
    panels.setCurrentWidget(front);
    front->setEnabled(true);
    for (QWidget* panel : panels.parameterPanels())
        panel->setEnabled(panel == front);
    const TypeView view = typeView(type);
    m_sheet.cfgTimePicker->setEnabled(view.timeEnabled);
    m_sheet.cfgCSEdit->setEnabled(view.soundEnabled);
    m_sheet.cfgCSButton->setEnabled(view.soundEnabled);
    m_sheet.cfgCSTestButton->setEnabled(view.soundEnabled);
}

void CfgEventsPage::cfgAddButtonClick()
{
    for (QWidget* control : recordControls())
        control->setEnabled(true);
    EvTable& table = m_context.table;
    table.append();
    ++m_context.eventCount;

    // Today and the time of day to the second, as the pickers show them.
    const QDateTime now = m_context.time.now();
    const QTime time = now.time();
    table.setInteger(EvField::EvType, int(EventType::Notification));
    table.setDate(EvField::EvDate, now.date());
    table.setTime(EvField::EvTime, QTime(time.hour(), time.minute(), time.second()));
    for (EvField flag : { EvField::EvRec, EvField::EVRecUseFinDate, EvField::EvDelete, EvField::EvInactive })
        table.setBool(flag, false);
    loadBindings();

    ApplyTypeView(int(EventType::Notification));
    m_sheet.ScheduleButton->setEnabled(false);
    m_sheet.cfgEvEdit->setFocus(Qt::OtherFocusReason);
    table.post();
}

void CfgEventsPage::cfgRemoveButtonClick()
{
    if (!m_context.table.deleteRecord())
        return;
    --m_context.eventCount;
    if (m_context.eventCount == 0)
        ShowNoEvents();
}

void CfgEventsPage::cfgTypeComboChange(int type)
{
    // The type itself is written by the list's binding, left pending; a
    // new type starts with its own parameters empty.
    EvTable& table = m_context.table;
    switch (EventType(type)) {
    case EventType::LaunchOpen:
        EvFieldBinding::write(table, EvField::EvPath, QString(), Commit::Pending);
        EvFieldBinding::write(table, EvField::EvParam, QString(), Commit::Pending);
        break;
    case EventType::Shutdown:
        EvFieldBinding::write(table, EvField::EvShutType, 0, Commit::Pending);
        break;
    case EventType::MailMessage:
        EvFieldBinding::write(table, EvField::EvMMAddress, QString(), Commit::Pending);
        EvFieldBinding::write(table, EvField::EvMMSubj, QString(), Commit::Pending);
        break;
    case EventType::OpenUrl:
        EvFieldBinding::write(table, EvField::EvURL, QString(), Commit::Pending);
        break;
    default:
        break;
    }
    loadBindings();
    ApplyTypeView(type);
}

void CfgEventsPage::cfgRecDBCheckBoxClick(bool checked)
{
    m_sheet.ScheduleButton->setEnabled(checked);
}

void CfgEventsPage::cfgCSButtonClick()
{
    chooseFileFor(EvField::EvCS, wavOpenDialog());
}

void CfgEventsPage::cfgPathButtonClick()
{
    chooseFileFor(EvField::EvPath, pathOpenDialog());
}

void CfgEventsPage::chooseFileFor(EvField field, const OpenFileChooser::Request& request)
{
    const quint64 event = m_context.table.currentId();
    const QString file = m_context.files.chooseFile(m_sheet.window(), request);
    if (file.isEmpty() || !returnToEvent(event))
        return;
    EvFieldBinding::write(m_context.table, field, file, Commit::Posted);
}

bool CfgEventsPage::returnToEvent(quint64 event)
{
    // Events go on firing while a modal dialog is open, and firing moves
    // the cursor or deletes the event; what the user chose belongs to the
    // event that was current when the dialog opened.
    EvTable& table = m_context.table;
    return table.currentId() == event || table.locateId(event);
}

void CfgEventsPage::cfgCSTestButtonClick()
{
    // The player stays silent on an empty or unusable file; nothing to report.
    m_context.sound.playAsync(m_context.table.asString(EvField::EvCS));
}

void CfgEventsPage::IntervalCheckBoxClick(bool checked)
{
    m_sheet.panels->IBTimePicker->setEnabled(checked);
    m_sheet.panels->IETimePicker->setEnabled(checked);
}

void CfgEventsPage::ScheduleButtonClick()
{
    const quint64 event = m_context.table.currentId();
    TSchedForm schedule(m_context.table, m_sheet.cfgDatePicker->date(), m_context.help, m_sheet.window());
    if (schedule.exec() == QDialog::Accepted && returnToEvent(event))
        schedule.storeRecurrence(m_context.table);
}

void CfgEventsPage::loadBindings()
{
    for (EvFieldBinding* binding : std::as_const(m_bindings))
        binding->load();
}

QList<QWidget*> CfgEventsPage::recordControls() const
{
    // The controls of an event's own fields: disabled while there is none,
    // enabled again by Add.
    return { m_sheet.cfgRemoveButton, m_sheet.cfgDatePicker, m_sheet.cfgTimePicker, m_sheet.cfgEvEdit,
        m_sheet.cfgRecDBCheckBox, m_sheet.cfgTypeCombo, m_sheet.cfgInactiveCheckBox, m_sheet.cfgDelCheckBox };
}

#include "moc_CfgEventsPage.cpp"
