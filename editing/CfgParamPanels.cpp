#include "editing/CfgParamPanels.h"

#include "editing/CfgWidgets.h"
#include "events/EventType.h"
#include "events/ShutdownType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

CfgParamPanels::CfgParamPanels(QWidget* parent)
    : QStackedWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    buildNonePanel();
    buildAppPanel();
    buildShutPanel();
    buildStartupPanel();
    buildMailPanel();
    buildUrlPanel();
    setCurrentWidget(cfgNoneSheet);
}

QWidget* CfgParamPanels::panelOfType(int type) const
{
    switch (EventType(type)) {
    case EventType::LaunchOpen:
        return cfgAppSheet;
    case EventType::Shutdown:
        return cfgShutSheet;
    case EventType::StartupMessage:
        return cfgStartupSheet;
    case EventType::MailMessage:
        return cfgMMSheet;
    case EventType::OpenUrl:
        return cfgURLSheet;
    default:
        return cfgNoneSheet;
    }
}

QList<QWidget*> CfgParamPanels::parameterPanels() const
{
    return { cfgAppSheet, cfgShutSheet, cfgStartupSheet, cfgMMSheet, cfgURLSheet };
}

QWidget* CfgParamPanels::addPanel(const QString& name, const QString& heading, QVBoxLayout** body)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(name);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(
        CfgWidgets::heading(panel, name + QStringLiteral("Label"), name + QStringLiteral("Bevel"), heading));
    *body = column;
    addWidget(panel);
    return panel;
}

QLineEdit* CfgParamPanels::lineEdit(QWidget* panel, const QString& name)
{
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(name);
    return edit;
}

void CfgParamPanels::buildNonePanel()
{
    QVBoxLayout* body = nullptr;
    cfgNoneSheet = addPanel(
        QStringLiteral("cfgNoneSheet"), QStringLiteral("No additional parameters for this event type"), &body);
    body->addStretch(1);
}

void CfgParamPanels::buildAppPanel()
{
    QVBoxLayout* body = nullptr;
    cfgAppSheet
        = addPanel(QStringLiteral("cfgAppSheet"), QStringLiteral("Launch/Open  - additional parameters"), &body);
    cfgPathEdit = lineEdit(cfgAppSheet, QStringLiteral("cfgPathEdit"));
    cfgPathButton = CfgWidgets::speedButton(
        cfgAppSheet, QStringLiteral("cfgPathButton"), QStringLiteral("Browse"), QStyle::SP_DirOpenIcon);
    cfgParamEdit = lineEdit(cfgAppSheet, QStringLiteral("cfgParamEdit"));

    auto* grid = new QGridLayout;
    grid->addWidget(CfgWidgets::label(QStringLiteral("Pat&h"), cfgPathEdit, cfgAppSheet), 0, 0);
    grid->addWidget(cfgPathEdit, 0, 1);
    grid->addWidget(cfgPathButton, 0, 2);
    grid->addWidget(CfgWidgets::label(QStringLiteral("Param&eters"), cfgParamEdit, cfgAppSheet), 1, 0);
    grid->addWidget(cfgParamEdit, 1, 1);
    body->addLayout(grid);
    body->addStretch(1);
}

void CfgParamPanels::buildShutPanel()
{
    QVBoxLayout* body = nullptr;
    cfgShutSheet = addPanel(QStringLiteral("cfgShutSheet"), QStringLiteral("Shutdown  - additional parameters"), &body);
    cfgShutTypeCombo = new QComboBox(cfgShutSheet);
    cfgShutTypeCombo->setObjectName(QStringLiteral("cfgShutTypeCombo"));
    cfgShutTypeCombo->addItems(ShutdownTypes::captions());

    auto* row = new QHBoxLayout;
    row->addWidget(CfgWidgets::label(QStringLiteral("Shutdo&wn type"), cfgShutTypeCombo, cfgShutSheet));
    row->addWidget(cfgShutTypeCombo);
    row->addStretch(1);
    body->addLayout(row);
    body->addStretch(1);
}

void CfgParamPanels::buildStartupPanel()
{
    QVBoxLayout* body = nullptr;
    cfgStartupSheet = addPanel(
        QStringLiteral("cfgStartupSheet"), QStringLiteral("Startup message  - additional parameters"), &body);
    IntervalCheckBox = new QCheckBox(QStringLiteral("Interva&l"), cfgStartupSheet);
    IntervalCheckBox->setObjectName(QStringLiteral("IntervalCheckBox"));

    cfgstupPanel = new QFrame(cfgStartupSheet);
    cfgstupPanel->setObjectName(QStringLiteral("cfgstupPanel"));
    cfgstupPanel->setFrameShape(QFrame::StyledPanel);
    IBTimePicker = CfgWidgets::timePicker(cfgstupPanel, QStringLiteral("IBTimePicker"));
    IETimePicker = CfgWidgets::timePicker(cfgstupPanel, QStringLiteral("IETimePicker"));
    // The window applies only once "Interval" is checked.
    IBTimePicker->setEnabled(false);
    IETimePicker->setEnabled(false);

    auto* window = new QHBoxLayout(cfgstupPanel);
    window->setContentsMargins(6, 3, 6, 3);
    window->addWidget(CfgWidgets::label(QStringLiteral("&Begin"), IBTimePicker, cfgstupPanel));
    window->addWidget(IBTimePicker);
    window->addSpacing(12);
    window->addWidget(CfgWidgets::label(QStringLiteral("E&nd"), IETimePicker, cfgstupPanel));
    window->addWidget(IETimePicker);
    window->addStretch(1);

    auto* row = new QHBoxLayout;
    row->addWidget(IntervalCheckBox);
    row->addWidget(cfgstupPanel, 1);
    body->addLayout(row);
    body->addStretch(1);
}

void CfgParamPanels::buildMailPanel()
{
    QVBoxLayout* body = nullptr;
    cfgMMSheet = addPanel(QStringLiteral("cfgMMSheet"), QStringLiteral("Mail message additional parameters"), &body);
    MMAddressEdit = lineEdit(cfgMMSheet, QStringLiteral("MMAddressEdit"));
    MMSubjEdit = lineEdit(cfgMMSheet, QStringLiteral("MMSubjEdit"));
    MMBodyDBMemo = new QPlainTextEdit(cfgMMSheet);
    MMBodyDBMemo->setObjectName(QStringLiteral("MMBodyDBMemo"));
    MMBodyDBMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The Tab key types a tab into the message.
    MMBodyDBMemo->setTabChangesFocus(false);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    grid->addWidget(CfgWidgets::label(QStringLiteral("T&o"), MMAddressEdit, cfgMMSheet), 0, 0);
    grid->addWidget(MMAddressEdit, 0, 1);
    grid->addWidget(CfgWidgets::label(QStringLiteral("Su&bject"), MMSubjEdit, cfgMMSheet), 1, 0);
    grid->addWidget(MMSubjEdit, 1, 1);
    grid->addWidget(CfgWidgets::label(QStringLiteral("Messa&ge"), MMBodyDBMemo, cfgMMSheet), 0, 2, Qt::AlignTop);
    grid->addWidget(MMBodyDBMemo, 0, 3, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    body->addLayout(grid, 1);
}

void CfgParamPanels::buildUrlPanel()
{
    QVBoxLayout* body = nullptr;
    cfgURLSheet = addPanel(QStringLiteral("cfgURLSheet"), QStringLiteral("Open URL  - additional parameters"), &body);
    cfgURLEdit = lineEdit(cfgURLSheet, QStringLiteral("cfgURLEdit"));

    auto* row = new QHBoxLayout;
    row->addWidget(CfgWidgets::label(QStringLiteral("UR&L"), cfgURLEdit, cfgURLSheet));
    row->addWidget(cfgURLEdit, 1);
    body->addLayout(row);
    body->addStretch(1);
}

#include "moc_CfgParamPanels.cpp"
