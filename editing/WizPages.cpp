/*
 * Builds the eleven wizard pages as a fixed 305 by 230 stacked widget, one child per page in the
 * order the constructor adds them. Their controls are exposed as members for TkvxWizForm to wire
 * up and read. Each page is a zero-margin vertical layout opened by a bold caption over a sunken
 * rule, with captions bound as buddies so each caption's mnemonic moves focus to its control. The
 * controls that depend on a check box start disabled and are enabled by the wizard's handlers: the
 * interval times, the recurrence steps and their labels, Recur till and the finish date.
 */
#include "editing/WizPages.h"

#include "events/EventType.h"
#include "events/ShutdownType.h"
#include "platform/MnemonicText.h"
#include "scheduler/LongTimeFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPageWidth = 305;
constexpr int kPageHeight = 230;
// Each recurrence step runs from 0 to 999.
constexpr int kMaxRecurrenceStep = 999;

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A bold caption over a rule, as every page and every group opens.
void addSection(QVBoxLayout* layout, const QString& caption)
{
    // Word wrap lets a long heading take two lines within the 305-pixel page.
    auto* label = new QLabel(caption);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setWordWrap(true);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setMinimumHeight(2);
    layout->addWidget(label);
    layout->addWidget(rule);
}

QLabel* labelFor(const QString& caption, QWidget* buddy)
{
    auto* label = new FittedLabel(caption);
    // The buddy takes the focus when the caption's & mnemonic is pressed.
    label->setBuddy(buddy);
    return label;
}

// A caption above its control.
void addLabelled(QVBoxLayout* layout, const QString& caption, QWidget* control)
{
    layout->addWidget(labelFor(caption, control));
    layout->addWidget(control);
}

// Like a speed button: it is clicked, never focused.
QToolButton* browseButton(const char* name)
{
    auto* button = named(new QToolButton, name);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Browse"));
    // With NoFocus, Tab passes from the edit straight on, and the edit stays the label's buddy.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget* withBrowse(QLineEdit* edit, QToolButton* button)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // Zero margins keep the edit flush with the page's other controls.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    layout->addWidget(button);
    return row;
}

QComboBox* dropDownList(const char* name, const QStringList& items)
{
    auto* combo = named(new QComboBox, name);
    combo->addItems(items);
    return combo;
}

// The user's short date format with the year in full: a picker that shows
// two digits of the year cannot tell the centuries apart when typed into.
QString shortDateFormat()
{
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QDateEdit* datePicker(const char* name)
{
    auto* picker = named(new QDateEdit, name);
    // The calendar popup gives the picker a drop-down month view.
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(shortDateFormat());
    return picker;
}

QTimeEdit* timePicker(const char* name)
{
    auto* picker = named(new QTimeEdit, name);
    picker->setDisplayFormat(LongTimeFormat::system());
    return picker;
}

QSpinBox* recurrenceStep(const char* name)
{
    auto* spin = named(new QSpinBox, name);
    spin->setRange(0, kMaxRecurrenceStep);
    // Disabled until Recurring is checked.
    spin->setEnabled(false);
    return spin;
}

} // namespace

WizPages::WizPages(QWidget* parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("wizPages"));
    setFixedSize(kPageWidth, kPageHeight);
    // The build order fixes the stack indices 0 to 10. TkvxWizForm::goToPage() passes WizardFlow
    // page numbers straight to setCurrentIndex(), so this order must match them.
    buildWelcomePage();
    buildNamePage();
    buildTypePage();
    buildShutdownPage();
    buildLaunchPage();
    buildMailPage();
    buildUrlPage();
    buildStartupPage();
    buildSoundPage();
    buildWhenPage();
    buildRecurrencePage();
}

QVBoxLayout* WizPages::addPage(const QString& panelName, const QString& heading)
{
    // Created without a parent; addWidget() below makes the stack its parent.
    auto* page = new QWidget;
    page->setObjectName(panelName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page heading is the first thing on every page, above its controls.
    addSection(layout, heading);
    addWidget(page);
    return layout;
}

void WizPages::buildWelcomePage()
{
    QVBoxLayout* page = addPage(QStringLiteral("wizWelcomePanel"), QStringLiteral("Welcome to the Kalvex! Events Wizard"));
    auto* text = named(new QLabel(QStringLiteral("This wizard will help you to create new event.\n\n"
                                                 "Click the \"Next\" button to proceed.")),
                       "wizWelcomeLabel");
    text->setWordWrap(true);
    page->addWidget(text);
    page->addStretch();
}

void WizPages::buildNamePage()
{
    QVBoxLayout* page = addPage(QStringLiteral("wizNamePanel"), QStringLiteral("Select new event's name and click \"Next\""));
    wizNameEdit = named(new QLineEdit, "wizNameEdit");
    wizInactiveCheckBox = named(new QCheckBox(QStringLiteral("&Inactive")), "wizInactiveCheckBox");
    wizDeleteCheckBox = named(new QCheckBox(QStringLiteral("Delete &on completion")), "wizDeleteCheckBox");
    addLabelled(page, QStringLiteral("N&ame"), wizNameEdit);
    page->addWidget(wizInactiveCheckBox);
    page->addWidget(wizDeleteCheckBox);
    page->addStretch();
}

void WizPages::buildTypePage()
{
    QVBoxLayout* page = addPage(QStringLiteral("wizTypePanel"), QStringLiteral("Select new event's type and click \"Next\""));
    // Items follow the order of EventTypes::captions(), and the wizard casts the current index
    // straight to EventType.
    wizTypeCombo = dropDownList("wizTypeCombo", EventTypes::captions());
    addLabelled(page, QStringLiteral("Event t&ype"), wizTypeCombo);
    page->addStretch();
}

void WizPages::buildShutdownPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("wizShutPanel"), QStringLiteral("Select shutdown type and click \"Next\""));
    // Likewise, the wizard casts this index to ShutdownType.
    wizShutTypeCombo = dropDownList("wizShutTypeCombo", ShutdownTypes::captions());
    addLabelled(page, QStringLiteral("Shutdo&wn type"), wizShutTypeCombo);
    page->addStretch();
}

void WizPages::buildLaunchPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("wizLaunchPanel"),
                                QStringLiteral("Select application or document and click \"Next\""));
    wizPathEdit = named(new QLineEdit, "wizPathEdit");
    cfgS15Button = browseButton("cfgS15Button");
    wizParamEdit = named(new QLineEdit, "wizParamEdit");
    page->addWidget(labelFor(QStringLiteral("P&ath"), wizPathEdit));
    page->addWidget(withBrowse(wizPathEdit, cfgS15Button));
    addLabelled(page, QStringLiteral("Para&meters"), wizParamEdit);
    page->addStretch();
}

void WizPages::buildMailPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("wizMMPanel"),
                                QStringLiteral("Select mail message parameters and click \"Next\""));
    wizMMAddressEdit = named(new QLineEdit, "wizMMAddressEdit");
    wizMMSubjEdit = named(new QLineEdit, "wizMMSubjEdit");
    // The message keeps Enter and Tab for itself: both type into the text.
    wizMMBodyEdit = named(new QPlainTextEdit, "wizMMBodyEdit");
    wizMMBodyEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    wizMMBodyEdit->setTabChangesFocus(false);
    auto* fields = new QFormLayout;
    fields->addRow(labelFor(QStringLiteral("&To"), wizMMAddressEdit), wizMMAddressEdit);
    fields->addRow(labelFor(QStringLiteral("&Subject"), wizMMSubjEdit), wizMMSubjEdit);
    page->addLayout(fields);
    page->addWidget(labelFor(QStringLiteral("&Message"), wizMMBodyEdit));
    // Stretch 1 and no trailing stretch, so the message box takes all the height left on the page.
    page->addWidget(wizMMBodyEdit, 1);
}

void WizPages::buildUrlPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("wizURLPanel"), QStringLiteral("Select URL to open and click \"Next\""));
    wizURLEdit = named(new QLineEdit, "wizURLEdit");
    addLabelled(page, QStringLiteral("&URL"), wizURLEdit);
    page->addStretch();
}

void WizPages::buildStartupPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("wizStartupPanel"),
                                QStringLiteral("Select startup interval and click \"Next\""));
    IntervalCheckBox = named(new QCheckBox(QStringLiteral("&Interval")), "IntervalCheckBox");
    cfgstupPanel = named(new QFrame, "cfgstupPanel");
    cfgstupPanel->setFrameShape(QFrame::StyledPanel);
    cfgstupPanel->setFrameShadow(QFrame::Sunken);
    IBTimePicker = timePicker("IBTimePicker");
    IETimePicker = timePicker("IETimePicker");
    // The times the window was laid out with.
    IBTimePicker->setTime(QTime(18, 19, 56));
    IETimePicker->setTime(QTime(18, 20, 1));
    // Both time pickers stay disabled until Interval is checked.
    IBTimePicker->setEnabled(false);
    IETimePicker->setEnabled(false);
    // The form layout is set on the framed panel, so the two times sit inside its border.
    auto* times = new QFormLayout(cfgstupPanel);
    times->addRow(labelFor(QStringLiteral("&Begin"), IBTimePicker), IBTimePicker);
    times->addRow(labelFor(QStringLiteral("E&nd"), IETimePicker), IETimePicker);
    page->addWidget(IntervalCheckBox);
    page->addWidget(cfgstupPanel);
    page->addStretch();
}

void WizPages::buildSoundPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("wizCSPanel"),
                                QStringLiteral("Select event's custom sound file and click \"Next\""));
    wizCSEdit = named(new QLineEdit, "wizCSEdit");
    cfgCSButton = browseButton("cfgCSButton");
    page->addWidget(labelFor(QStringLiteral("&Sound file"), wizCSEdit));
    page->addWidget(withBrowse(wizCSEdit, cfgCSButton));
    page->addStretch();
}

void WizPages::buildWhenPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("wizWhenPanel"),
                                QStringLiteral("Select event's date and time and click \"Next\""));
    wizDatePicker = datePicker("wizDatePicker");
    wizTimePicker = timePicker("wizTimePicker");
    auto* fields = new QFormLayout;
    fields->addRow(labelFor(QStringLiteral("&Date"), wizDatePicker), wizDatePicker);
    fields->addRow(labelFor(QStringLiteral("&Time"), wizTimePicker), wizTimePicker);
    page->addLayout(fields);
    page->addStretch();
}

void WizPages::buildRecurrencePage()
{
    QVBoxLayout* page = addPage(QStringLiteral("wizRecPanel"),
                                QStringLiteral("Select event's recurrence and click \"Finish\""));
    // The fullest page: tighter spacing keeps its two rules in view.
    page->setSpacing(4);
    wizRecCheckBox = named(new QCheckBox(QStringLiteral("Rec&urring")), "wizRecCheckBox");
    page->addWidget(wizRecCheckBox);
    addSection(page, QStringLiteral("Interval"));
    buildRecurrenceSteps(page);
    addSection(page, QStringLiteral("Finish date"));
    UseFinDateCheckBox = named(new QCheckBox(QStringLiteral("&Recur till")), "UseFinDateCheckBox");
    // Starts disabled with the steps. The wizard enables it with Recurring, and enables the picker
    // only when both boxes are checked.
    UseFinDateCheckBox->setEnabled(false);
    FinDatePicker = datePicker("FinDatePicker");
    FinDatePicker->setEnabled(false);
    auto* finish = new QHBoxLayout;
    finish->addWidget(UseFinDateCheckBox);
    finish->addWidget(FinDatePicker, 1);
    page->addLayout(finish);
    page->addStretch();
}

void WizPages::buildRecurrenceSteps(QVBoxLayout* page)
{
    wizRecMonthsEdit = recurrenceStep("wizRecMonthsEdit");
    wizRecDaysEdit = recurrenceStep("wizRecDaysEdit");
    wizRecHoursEdit = recurrenceStep("wizRecHoursEdit");
    wizRecMinutesEdit = recurrenceStep("wizRecMinutesEdit");
    // Each label gets its own object name, and the wizard enables and disables it together with
    // its spin box.
    wizRecMonthsLabel = named(labelFor(QStringLiteral("&month(s)"), wizRecMonthsEdit), "wizRecMonthsLabel");
    wizRecDaysLabel = named(labelFor(QStringLiteral("d&ay(s)"), wizRecDaysEdit), "wizRecDaysLabel");
    wizRecHoursLabel = named(labelFor(QStringLiteral("&hour(s)"), wizRecHoursEdit), "wizRecHoursLabel");
    wizRecMinutesLabel = named(labelFor(QStringLiteral("minute(&s)"), wizRecMinutesEdit), "wizRecMinutesLabel");
    auto* steps = new QGridLayout;
    const QList<QPair<QSpinBox*, QLabel*>> cells {
        { wizRecMonthsEdit, wizRecMonthsLabel },
        { wizRecDaysEdit, wizRecDaysLabel },
        { wizRecHoursEdit, wizRecHoursLabel },
        { wizRecMinutesEdit, wizRecMinutesLabel },
    };
    for (int i = 0; i < cells.size(); ++i) {
        // Labels start disabled like the spin boxes, so the whole group reads as inactive until
        // Recurring is checked.
        cells[i].second->setEnabled(false);
        // Two cells per row: i = 0 and 1 fill row 0, and i = 2 and 3 fill row 1. Each spin box
        // goes in column 0 or 2, with its label in the next column.
        steps->addWidget(cells[i].first, i / 2, (i % 2) * 2);
        steps->addWidget(cells[i].second, i / 2, (i % 2) * 2 + 1);
    }
    page->addLayout(steps);
}

#include "moc_WizPages.cpp"
