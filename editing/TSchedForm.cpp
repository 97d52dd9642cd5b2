/*
 * Builds a fixed-size schedule dialog that shows and edits the recurrence fields of the current
 * event table record. It has four step spin boxes, a "Recur till" check box and a finish date
 * picker, with OK, Cancel and Help stacked on the right. The constructor lays out the controls and
 * wires the signals before it loads the record, so the check box's toggled signal already drives
 * the picker's enabled state during loading. Nothing reaches the table until the caller invokes
 * storeRecurrence(), which puts the record in edit mode, writes every control and posts it.
 */
#include "editing/TSchedForm.h"

#include "editing/CfgWidgets.h"
#include "platform/HelpViewer.h"
#include "events/EvTable.h"
#include "platform/ScreenCentring.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TSchedForm::TSchedForm(const EvTable& table, QDate eventDate, HelpViewer& help, QWidget* parent)
    : QDialog(parent, CfgWidgets::fixedDialogFlags())
    , m_help(help)
{
    setObjectName(QStringLiteral("SchedForm"));
    setWindowTitle(QStringLiteral("Schedule"));
    setFixedSize(333, 144);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(4);
    fields->addLayout(buildInterval());
    fields->addLayout(buildFinishDate());
    fields->addStretch(1);
    auto* buttons = new QGridLayout;
    buildButtons(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(8);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    connect(UseFinDateCheckBox, &QCheckBox::toggled, this, &TSchedForm::UseFinDateCheckBoxClick);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, &TSchedForm::HelpButtonClick);
    // Runs last: the controls and the toggled connection must exist before values are loaded into
    // them.
    loadControls(table, eventDate);
}

QSpinBox* TSchedForm::stepEdit(const QString& name)
{
    auto* edit = new QSpinBox(this);
    edit->setObjectName(name);
    // kMaxStep is 999, the largest value three characters can hold, so this range and the
    // three-character limit below agree.
    edit->setRange(0, kMaxStep);
    edit->setFixedWidth(50);
    // At most three characters, so a fourth digit is refused as typed.
    if (auto* text = edit->findChild<QLineEdit*>())
        text->setMaxLength(3);
    return edit;
}

QGridLayout* TSchedForm::buildInterval()
{
    RecMonthsEdit = stepEdit(QStringLiteral("RecMonthsEdit"));
    RecDaysEdit = stepEdit(QStringLiteral("RecDaysEdit"));
    RecHoursEdit = stepEdit(QStringLiteral("RecHoursEdit"));
    RecMinutesEdit = stepEdit(QStringLiteral("RecMinutesEdit"));

    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    // Columns 1 and 3 hold the unit captions and take the spare width, while the spin boxes in
    // columns 0 and 2 keep their fixed 50-pixel width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->addLayout(
        CfgWidgets::heading(this, QStringLiteral("Label4"), QStringLiteral("Bevel1"), QStringLiteral("Interval")), 0, 0,
        1, 4);
    grid->addWidget(RecMonthsEdit, 1, 0);
    grid->addWidget(CfgWidgets::label(QStringLiteral("&month(s)"), RecMonthsEdit, this), 1, 1);
    grid->addWidget(RecDaysEdit, 1, 2);
    grid->addWidget(CfgWidgets::label(QStringLiteral("&day(s)"), RecDaysEdit, this), 1, 3);
    grid->addWidget(RecHoursEdit, 2, 0);
    grid->addWidget(CfgWidgets::label(QStringLiteral("&hour(s)"), RecHoursEdit, this), 2, 1);
    grid->addWidget(RecMinutesEdit, 2, 2);
    grid->addWidget(CfgWidgets::label(QStringLiteral("mi&nute(s)"), RecMinutesEdit, this), 2, 3);
    return grid;
}

QGridLayout* TSchedForm::buildFinishDate()
{
    UseFinDateCheckBox = new QCheckBox(QStringLiteral("&Recur till"), this);
    UseFinDateCheckBox->setObjectName(QStringLiteral("UseFinDateCheckBox"));
    FinDatePicker = CfgWidgets::datePicker(this, QStringLiteral("FinDatePicker"));

    auto* grid = new QGridLayout;
    grid->addLayout(
        CfgWidgets::heading(this, QStringLiteral("Label1"), QStringLiteral("Bevel2"), QStringLiteral("Finish date")), 0,
        0, 1, 2);
    grid->addWidget(UseFinDateCheckBox, 1, 0);
    grid->addWidget(FinDatePicker, 1, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}

void TSchedForm::buildButtons(QGridLayout* layout)
{
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Enter presses OK from any control that does not use the key itself.
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    for (QPushButton* button : { OKButton, CancelButton, HelpButton })
        button->setFixedWidth(75);
    layout->setSpacing(4);
    layout->addWidget(OKButton, 0, 0);
    layout->addWidget(CancelButton, 1, 0);
    layout->addWidget(HelpButton, 2, 0);
    layout->setRowStretch(3, 1);
}

void TSchedForm::loadControls(const EvTable& table, QDate eventDate)
{
    RecMonthsEdit->setValue(table.asInteger(EvField::EvRecMonths));
    RecDaysEdit->setValue(table.asInteger(EvField::EvRecDays));
    RecHoursEdit->setValue(table.asInteger(EvField::EvRecHours));
    RecMinutesEdit->setValue(table.asInteger(EvField::EvRecMinutes));
    const bool useFinDate = table.asBool(EvField::EVRecUseFinDate);
    UseFinDateCheckBox->setChecked(useFinDate);
    // Without a finish date the picker offers the event's own date. For example, a record with
    // Recur till off, for an event on the 5th, shows the 5th here, and storeRecurrence() later
    // writes that shown date while the flag stays false.
    FinDatePicker->setDate(useFinDate ? table.asDate(EvField::EvRecFinDate) : eventDate);
    // Called directly because setChecked() emits toggled only on a change. Loading false into an
    // already unchecked box would otherwise leave the picker enabled.
    UseFinDateCheckBoxClick(useFinDate);
}

void TSchedForm::storeRecurrence(EvTable& table) const
{
    // If the record cannot be put in edit mode, nothing is written or posted.
    if (!table.edit())
        return;
    table.setInteger(EvField::EvRecMonths, RecMonthsEdit->value());
    table.setInteger(EvField::EvRecDays, RecDaysEdit->value());
    table.setInteger(EvField::EvRecHours, RecHoursEdit->value());
    table.setInteger(EvField::EvRecMinutes, RecMinutesEdit->value());
    // The date is written whether or not Recur till is checked; the flag written next records
    // whether it is used.
    table.setDate(EvField::EvRecFinDate, FinDatePicker->date());
    table.setBool(EvField::EVRecUseFinDate, UseFinDateCheckBox->isChecked());
    // A single post follows all six setters.
    table.post();
}

void TSchedForm::UseFinDateCheckBoxClick(bool checked)
{
    FinDatePicker->setEnabled(checked);
}

void TSchedForm::HelpButtonClick()
{
    m_help.showHelpContext(kHelpContext);
}

void TSchedForm::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the dialog; Cancel and the close box do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSchedForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring follows the base class's show, so the window exists on screen when it is placed.
    centreOnScreenWhenShown(this);
}

#include "moc_TSchedForm.cpp"
