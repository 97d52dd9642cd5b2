/*
 * Builds the event wizard as a fixed 456 by 293 window with every part placed by hand: a black
 * picture panel on the left, a WizPages stack to its right, a rule, and Help, Back, Next and
 * Cancel along the bottom. WizardPage tracks the page in front. Next and Back ask WizardFlow for
 * the following page given the chosen event type, and goToPage() then updates the stack, the Back
 * button, the Next or Finish caption and the focus. Handlers keep dependent controls enabled or
 * clamped while the user works. collectedEvent() reads every page into a WizardEvent only when
 * asked, and appendEvent() is the only method here that touches the table.
 */
#include "editing/TkvxWizForm.h"

#include "platform/HelpViewer.h"
#include "editing/OpenFileChooser.h"
#include "editing/WizPages.h"
#include "editing/WizPicture.h"
#include "editing/WizardFlow.h"
#include "platform/TimeSource.h"
#include "platform/ScreenCentring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

namespace {

constexpr int kClientWidth = 456;
constexpr int kClientHeight = 293;
constexpr int kMargin = 8;
constexpr QRect kPictureRect(kMargin, kMargin, 129, 230);
// The pages start 6 pixels right of the 129-wide picture: 8 + 129 + 6 = 143.
constexpr QPoint kPagesAt(143, kMargin);
// The picture and the pages both end at 8 + 230 = 238. The rule sits at 246, and the 25-pixel
// buttons run from 256 to 281, 12 pixels above the bottom.
constexpr int kBevelTop = 246;
constexpr int kButtonTop = 256;
constexpr QSize kButtonSize(75, 25);

// These two requests are passed to OpenFileChooser: the sound browse button uses the .wav one, and
// the launch path browse button uses the all-files one.
const OpenFileChooser::Request kWavOpenDialog {
    QStringLiteral("WAVOpenDialog"), QStringLiteral("Sound files|*.wav"), QStringLiteral("wav")
};
const OpenFileChooser::Request kPathOpenDialog {
    QStringLiteral("PathOpenDialog"), QStringLiteral("All files|*.*"), QString()
};

} // namespace

// The flags give a title bar that carries only the title, with no close box.
TkvxWizForm::TkvxWizForm(const TimeSource& time, OpenFileChooser& files, HelpViewer& help, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_files(files)
    , m_help(help)
{
    // The clock is read once, here, and the same value feeds every start picker.
    const QDateTime now = time.now();
    setObjectName(QStringLiteral("kvxWizForm"));
    setWindowTitle(QStringLiteral("Events Wizard"));
    setFixedSize(kClientWidth, kClientHeight);
    buildFrame();
    buildButtons();
    connectHandlers();
    loadStartValues(now);
    // Entering the first page through goToPage() also sets Back, the Next caption and the initial
    // focus.
    goToPage(WizardFlow::Welcome);
    ::centreOnScreen(this);
}

void TkvxWizForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Not when the window manager shows it again after minimising: it stays where the user had it.
    if (!event->spontaneous())
        ::centreOnScreenWhenShown(this);
}

void TkvxWizForm::buildFrame()
{
    wizPicPanel = new QFrame(this);
    wizPicPanel->setObjectName(QStringLiteral("wizPicPanel"));
    wizPicPanel->setGeometry(kPictureRect);
    wizPicPanel->setAutoFillBackground(true);
    QPalette black = wizPicPanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    wizPicPanel->setPalette(black);
    wizImage = new QLabel(wizPicPanel);
    wizImage->setObjectName(QStringLiteral("wizImage"));
    wizImage->setGeometry(0, 0, kPictureRect.width(), kPictureRect.height());
    wizImage->setPixmap(WizPicture::paint(kPictureRect.size()));

    pages = new WizPages(this);
    pages->move(kPagesAt);

    wizMainBevel = new QFrame(this);
    wizMainBevel->setObjectName(QStringLiteral("wizMainBevel"));
    wizMainBevel->setFrameShape(QFrame::HLine);
    wizMainBevel->setFrameShadow(QFrame::Sunken);
    wizMainBevel->setGeometry(kMargin, kBevelTop, kClientWidth - 2 * kMargin, 2);
}

void TkvxWizForm::buildButtons()
{
    const auto button = [this](const char* name, const QString& caption, int left) {
        auto* result = new QPushButton(caption, this);
        result->setObjectName(QLatin1String(name));
        result->setGeometry(QRect(QPoint(left, kButtonTop), kButtonSize));
        return result;
    };
    const int cancelLeft = kClientWidth - kMargin - kButtonSize.width();
    // Example: Cancel sits at 456 - 8 - 75 = 373, Next 12 pixels to its left at 286, and Back
    // directly against Next at 211; Help stands alone at the left margin.
    const int nextLeft = cancelLeft - 12 - kButtonSize.width();
    wizHelpButton = button("wizHelpButton", QStringLiteral("Help"), kMargin);
    wizBackButton = button("wizBackButton", QStringLiteral("< Back"), nextLeft - kButtonSize.width());
    wizNextButton = button("wizNextButton", QStringLiteral("Next >"), nextLeft);
    wizCalncelButton = button("wizCalncelButton", QStringLiteral("Cancel"), cancelLeft);
    wizNextButton->setDefault(true);
    // Tab runs from the pages through Help, Back, Next and Cancel, the buttons' left-to-right
    // order on screen.
    setTabOrder(pages, wizHelpButton);
    setTabOrder(wizHelpButton, wizBackButton);
    setTabOrder(wizBackButton, wizNextButton);
    setTabOrder(wizNextButton, wizCalncelButton);
    wizNextButton->setFocus();
}

void TkvxWizForm::connectHandlers()
{
    connect(wizNextButton, &QPushButton::clicked, this, &TkvxWizForm::wizNextButtonClick);
    connect(wizBackButton, &QPushButton::clicked, this, &TkvxWizForm::wizBackButtonClick);
    connect(wizHelpButton, &QPushButton::clicked, this, &TkvxWizForm::wizHelpButtonClick);
    // Cancel calls done() itself, because reject() is overridden to do nothing.
    connect(wizCalncelButton, &QPushButton::clicked, this, [this] { done(Rejected); });
    // Lets eventFilter() see the message box's keys before the box does.
    pages->wizMMBodyEdit->installEventFilter(this);
    connect(pages->IntervalCheckBox, &QCheckBox::toggled, this, &TkvxWizForm::IntervalCheckBoxClick);
    connect(pages->IETimePicker, &QTimeEdit::timeChanged, this, &TkvxWizForm::IETimePickerChange);
    connect(pages->cfgS15Button, &QToolButton::clicked, this, &TkvxWizForm::cfgS15ButtonClick);
    connect(pages->cfgCSButton, &QToolButton::clicked, this, &TkvxWizForm::cfgCSButtonClick);
    connect(pages->wizRecCheckBox, &QCheckBox::toggled, this, &TkvxWizForm::wizRecCheckBoxClick);
    connect(pages->UseFinDateCheckBox, &QCheckBox::toggled, this, &TkvxWizForm::UseFinDateCheckBoxClick);
}

void TkvxWizForm::loadStartValues(const QDateTime& now)
{
    // Indices are enum values cast to int, so each combo's item order must follow EventType and
    // ShutdownType; chosenType() and collectedEvent() cast back the same way.
    pages->wizTypeCombo->setCurrentIndex(int(EventType::Notification));
    pages->wizShutTypeCombo->setCurrentIndex(int(ShutdownType::Shutdown));
    pages->wizDatePicker->setDate(now.date());
    pages->FinDatePicker->setDate(now.date());
    pages->wizTimePicker->setTime(now.time());
}

EventType TkvxWizForm::chosenType() const
{
    return EventType(pages->wizTypeCombo->currentIndex());
}

void TkvxWizForm::reject()
{
}

// The message box keeps Tab and Enter for the text; Ctrl+Tab and
// Ctrl+Shift+Tab leave it, and Alt+N goes on to the next page from it.
bool TkvxWizForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses and shortcut overrides aimed at the message box are handled here;
    // everything else goes to the base filter.
    if (watched != pages->wizMMBodyEdit || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool leave = key->modifiers().testFlag(Qt::ControlModifier)
                       && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab);
    // Only plain Alt qualifies: Alt+Shift+N or Ctrl+Alt+N fall through to the text box.
    const bool next = key->key() == Qt::Key_N && key->modifiers() == Qt::AltModifier;
    if (!leave && !next)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken here as a key press, before any shortcut.
        event->accept();
        return true;
    }
    if (leave)
        focusNextPrevChild(!(key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier)));
    else if (wizNextButton->isEnabled())
        wizNextButton->click();
    return true;
}

void TkvxWizForm::goToPage(int page)
{
    // The Next and Back handlers compute the following page from this value.
    WizardPage = page;
    pages->setCurrentIndex(page);
    wizBackButton->setEnabled(WizardFlow::backEnabled(page));
    wizNextButton->setText(WizardFlow::isLastPage(page) ? QStringLiteral("Finish") : QStringLiteral("Next >"));
    // What the user types next belongs to the page's first input; a page
    // without one leaves the keyboard on "Next >".
    QWidget* shown = pages->currentWidget();
    QWidget* first = wizNextButton;
    // Walks the focus chain from the page widget and stops on leaving the page's subtree or coming
    // back round to it. It takes the first enabled control that accepts Tab focus, so on the
    // welcome page, which holds only a label, focus stays on Next.
    for (QWidget* w = shown->nextInFocusChain(); w != shown && shown->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            first = w;
            break;
        }
    }
    first->setFocus(Qt::TabFocusReason);
}

void TkvxWizForm::wizNextButtonClick()
{
    const EventType type = chosenType();
    const int next = WizardFlow::nextPage(WizardPage, type);
    // Past the last page the wizard closes with Accepted; the header tells the caller to then call
    // appendEvent().
    if (next == WizardFlow::kFinish) {
        done(Accepted);
        return;
    }
    // Enabled or disabled before goToPage(), so that its focus search sees the picker's state for
    // this event type.
    if (next == WizardFlow::When)
        pages->wizTimePicker->setEnabled(WizardFlow::timePickerEnabled(type));
    goToPage(next);
}

void TkvxWizForm::wizBackButtonClick()
{
    // Back is computed from the current page and the type, not from a record of the pages visited.
    goToPage(WizardFlow::backPage(WizardPage, chosenType()));
}

void TkvxWizForm::wizHelpButtonClick()
{
    m_help.showHelpContext(kHelpContext);
}

void TkvxWizForm::IntervalCheckBoxClick()
{
    const bool interval = pages->IntervalCheckBox->isChecked();
    pages->IBTimePicker->setEnabled(interval);
    pages->IETimePicker->setEnabled(interval);
}

void TkvxWizForm::IETimePickerChange()
{
    // Keeps the end at or after the begin: with a begin of 09:30, an end changed to 08:00 is set
    // to 09:30.
    if (pages->IETimePicker->time() < pages->IBTimePicker->time())
        pages->IETimePicker->setTime(pages->IBTimePicker->time());
}

void TkvxWizForm::cfgS15ButtonClick()
{
    const QString file = m_files.chooseFile(this, kPathOpenDialog);
    // An empty result leaves the field as it was.
    if (!file.isEmpty())
        pages->wizPathEdit->setText(file);
}

void TkvxWizForm::cfgCSButtonClick()
{
    const QString file = m_files.chooseFile(this, kWavOpenDialog);
    // As above, an empty result keeps the current sound file.
    if (!file.isEmpty())
        pages->wizCSEdit->setText(file);
}

void TkvxWizForm::wizRecCheckBoxClick()
{
    const bool recurring = pages->wizRecCheckBox->isChecked();
    const QList<QWidget*> steps {
        pages->wizRecMonthsEdit, pages->wizRecDaysEdit, pages->wizRecHoursEdit, pages->wizRecMinutesEdit,
        pages->wizRecMonthsLabel, pages->wizRecDaysLabel, pages->wizRecHoursLabel, pages->wizRecMinutesLabel,
        pages->UseFinDateCheckBox,
    };
    for (QWidget* step : steps)
        step->setEnabled(recurring);
    // The picker needs both boxes checked, so unchecking Recurring disables it even while Recur
    // till stays checked.
    pages->FinDatePicker->setEnabled(recurring && pages->UseFinDateCheckBox->isChecked());
}

void TkvxWizForm::UseFinDateCheckBoxClick()
{
    pages->FinDatePicker->setEnabled(pages->UseFinDateCheckBox->isChecked());
}

WizardEvent TkvxWizForm::collectedEvent() const
{
    WizardEvent event;
    event.name = pages->wizNameEdit->text();
    event.inactive = pages->wizInactiveCheckBox->isChecked();
    event.deleteOnCompletion = pages->wizDeleteCheckBox->isChecked();
    event.type = chosenType();
    event.shutdownType = ShutdownType(pages->wizShutTypeCombo->currentIndex());
    event.path = pages->wizPathEdit->text();
    event.parameters = pages->wizParamEdit->text();
    event.url = pages->wizURLEdit->text();
    event.mailAddress = pages->wizMMAddressEdit->text();
    event.mailSubject = pages->wizMMSubjEdit->text();
    // Blank lines and tabs left at the end are no part of the message.
    QString body = pages->wizMMBodyEdit->toPlainText();
    // Example: "See you\n\n\t" becomes "See you"; leading spaces and spaces within the text stay.
    while (!body.isEmpty() && body.back().isSpace())
        body.chop(1);
    event.mailBody = body;
    event.customSound = pages->wizCSEdit->text();
    event.interval = pages->IntervalCheckBox->isChecked();
    event.intervalBegin = pages->IBTimePicker->time();
    event.intervalEnd = pages->IETimePicker->time();
    event.date = pages->wizDatePicker->date();
    event.time = pages->wizTimePicker->time();
    event.recurring = pages->wizRecCheckBox->isChecked();
    event.recMonths = pages->wizRecMonthsEdit->value();
    event.recDays = pages->wizRecDaysEdit->value();
    event.recHours = pages->wizRecHoursEdit->value();
    event.recMinutes = pages->wizRecMinutesEdit->value();
    event.useFinishDate = pages->UseFinDateCheckBox->isChecked();
    // The steps and the finish date are read even when their boxes are unchecked; the flags are
    // carried alongside them.
    event.finishDate = pages->FinDatePicker->date();
    return event;
}

void TkvxWizForm::appendEvent(EvTable& table) const
{
    // Reads the pages afresh at the moment of the call.
    collectedEvent().appendTo(table);
}

#include "moc_TkvxWizForm.cpp"
