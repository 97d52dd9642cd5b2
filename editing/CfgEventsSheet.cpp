#include "editing/CfgEventsSheet.h"

#include "editing/CfgParamPanels.h"
#include "editing/CfgWidgets.h"
#include "editing/EvGridView.h"
#include "events/EventType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

CfgEventsSheet::CfgEventsSheet(EvTable& table, Settings& settings, int scrollBarWidth, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cfgEventsSheet"));

    auto* fields = new QVBoxLayout;
    fields->setSpacing(5);
    fields->addLayout(buildEventFields());
    fields->addLayout(buildDateFields());
    fields->addLayout(buildRecurrenceFields());
    fields->addLayout(buildSoundFields());
    fields->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addLayout(fields, 1);
    top->addLayout(buildGridColumn(table, settings, scrollBarWidth));

    panels = new CfgParamPanels(this);
    panels->setObjectName(QStringLiteral("cfgParamPanels"));

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->addLayout(top, 1);
    page->addSpacing(4);
    page->addWidget(panels, 0, Qt::AlignLeft);
}

QLayout* CfgEventsSheet::buildEventFields()
{
    cfgEvEdit = new QLineEdit(this);
    cfgEvEdit->setObjectName(QStringLiteral("cfgEvEdit"));
    cfgTypeCombo = new QComboBox(this);
    cfgTypeCombo->setObjectName(QStringLiteral("cfgTypeCombo"));
    cfgTypeCombo->addItems(EventTypes::captions());
    cfgTypeCombo->setEnabled(false);
    cfgInactiveCheckBox = new QCheckBox(QStringLiteral("Inacti&ve"), this);
    cfgInactiveCheckBox->setObjectName(QStringLiteral("cfgInactiveCheckBox"));
    cfgDelCheckBox = new QCheckBox(QStringLiteral("Delete on co&mpletion"), this);
    cfgDelCheckBox->setObjectName(QStringLiteral("cfgDelCheckBox"));

    auto* grid = new QGridLayout;
    grid->addLayout(
        CfgWidgets::heading(this, QStringLiteral("EvLabel"), QStringLiteral("Bevel3"), QStringLiteral("Event")), 0, 0,
        1, 2);
    QLabel* nameLabel = CfgWidgets::label(QStringLiteral("&Name"), cfgEvEdit, this);
    QLabel* typeLabel = CfgWidgets::label(QStringLiteral("Ty&pe"), cfgTypeCombo, this);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(cfgEvEdit, 1, 1);
    grid->addWidget(typeLabel, 2, 0);
    grid->addWidget(cfgTypeCombo, 2, 1);
    // The check boxes stand under the fields where the column has room, and
    // move left where it has not (a larger font), so the grid beside keeps
    // its width.
    auto* flags = new QHBoxLayout;
    const int indent = std::max(nameLabel->sizeHint().width(), typeLabel->sizeHint().width());
    flags->addSpacerItem(new QSpacerItem(indent, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    flags->addWidget(cfgInactiveCheckBox);
    flags->addWidget(cfgDelCheckBox);
    flags->addStretch(1);
    grid->addLayout(flags, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return grid;
}

QLayout* CfgEventsSheet::buildDateFields()
{
    cfgDatePicker = CfgWidgets::datePicker(this, QStringLiteral("cfgDatePicker"));
    cfgTimePicker = CfgWidgets::timePicker(this, QStringLiteral("cfgTimePicker"));

    auto* grid = new QGridLayout;
    grid->addLayout(CfgWidgets::heading(this, QStringLiteral("Label4"), QStringLiteral("Bevel1"),
                        QStringLiteral("Date && Time"), cfgDatePicker),
        0, 0, 1, 4);
    grid->addWidget(CfgWidgets::label(QStringLiteral("&Date"), cfgDatePicker, this), 1, 0);
    grid->addWidget(cfgDatePicker, 1, 1);
    // The row is the column's widest: without a spacer of its own it leaves
    // the grid beside it its whole width.
    grid->addWidget(CfgWidgets::label(QStringLiteral("&Time"), cfgTimePicker, this), 1, 2, Qt::AlignRight);
    grid->addWidget(cfgTimePicker, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

QLayout* CfgEventsSheet::buildRecurrenceFields()
{
    cfgRecDBCheckBox = new QCheckBox(QStringLiteral("Re&curring"), this);
    cfgRecDBCheckBox->setObjectName(QStringLiteral("cfgRecDBCheckBox"));
    ScheduleButton = new QPushButton(QStringLiteral("&Schedule..."), this);
    ScheduleButton->setObjectName(QStringLiteral("ScheduleButton"));

    auto* column = new QVBoxLayout;
    column->addLayout(
        CfgWidgets::heading(this, QStringLiteral("Label5"), QStringLiteral("Bevel2"), QStringLiteral("Recurrence")));
    auto* row = new QHBoxLayout;
    row->addWidget(cfgRecDBCheckBox);
    row->addStretch(1);
    row->addWidget(ScheduleButton);
    column->addLayout(row);
    return column;
}

QLayout* CfgEventsSheet::buildSoundFields()
{
    cfgCSEdit = new QLineEdit(this);
    cfgCSEdit->setObjectName(QStringLiteral("cfgCSEdit"));
    cfgCSButton = CfgWidgets::speedButton(
        this, QStringLiteral("cfgCSButton"), QStringLiteral("Browse"), QStyle::SP_DirOpenIcon);
    cfgCSTestButton = CfgWidgets::speedButton(
        this, QStringLiteral("cfgCSTestButton"), QStringLiteral("Test"), QStyle::SP_MediaPlay);

    auto* column = new QVBoxLayout;
    column->addLayout(
        CfgWidgets::heading(this, QStringLiteral("Label6"), QStringLiteral("Bevel4"), QStringLiteral("Custom sound")));
    auto* row = new QHBoxLayout;
    row->addWidget(cfgCSEdit, 1);
    row->addWidget(cfgCSButton);
    row->addWidget(cfgCSTestButton);
    column->addLayout(row);
    return column;
}

QLayout* CfgEventsSheet::buildGridColumn(EvTable& table, Settings& settings, int scrollBarWidth)
{
    EvGrid = new EvGridView(table, settings, scrollBarWidth, this);
    cfgAddButton = new QPushButton(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("&Add"), this);
    cfgAddButton->setObjectName(QStringLiteral("cfgAddButton"));
    cfgRemoveButton = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("&Remove"), this);
    cfgRemoveButton->setObjectName(QStringLiteral("cfgRemoveButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cfgAddButton);
    buttons->addWidget(cfgRemoveButton);

    auto* column = new QVBoxLayout;
    column->addWidget(EvGrid, 1);
    column->addLayout(buttons);
    return column;
}

#include "moc_CfgEventsSheet.cpp"
