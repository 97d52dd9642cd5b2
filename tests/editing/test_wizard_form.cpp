// The wizard window on the offscreen platform, driven through its objectNames.
#include <QApplication>
#include <QLineEdit>
#include "WizardFixture.h"

#include "events/EventType.h"
#include "events/ShutdownType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

namespace {

TEST_F(WizardTest, OpensOnTheWelcomePageWithoutCloseBox)
{
    EXPECT_EQ(wiz->windowTitle(), QStringLiteral("Events Wizard"));
    // Equal minimum and maximum sizes of 456 by 293 make the window fixed.
    EXPECT_EQ(wiz->minimumSize(), QSize(456, 293));
    EXPECT_EQ(wiz->maximumSize(), QSize(456, 293));
    const Qt::WindowFlags flags = wiz->windowFlags();
    // CustomizeWindowHint is needed for the window system to honour the missing close, system menu
    // and minimise or maximise hints.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinMaxButtonsHint);

    EXPECT_EQ(wiz->wizardPage(), WizardFlow::Welcome);
    EXPECT_EQ(pageInFront(), QStringLiteral("wizWelcomePanel"));
    EXPECT_EQ(control<QLabel>("wizWelcomeLabel")->text(),
              QStringLiteral("This wizard will help you to create new event.\n\nClick the \"Next\" button to proceed."));
    // Back is disabled on the welcome page, the only page it stays disabled on in the walk test.
    EXPECT_FALSE(button("wizBackButton")->isEnabled());
    EXPECT_EQ(button("wizBackButton")->text(), QStringLiteral("< Back"));
    EXPECT_EQ(button("wizNextButton")->text(), QStringLiteral("Next >"));
    EXPECT_TRUE(button("wizNextButton")->isDefault());
    EXPECT_EQ(button("wizHelpButton")->text(), QStringLiteral("Help"));
    EXPECT_EQ(button("wizCalncelButton")->text(), QStringLiteral("Cancel"));
    // The side image must have loaded; a null pixmap means the resource was not found.
    EXPECT_FALSE(control<QLabel>("wizImage")->pixmap().isNull());
}

// Centred on the screen, not over the main window that owns it (the desktop
// clock, which sits wherever the user put it).
TEST_F(WizardTest, OpensCentredOnTheScreenWhereverItsOwnerIs)
{
    QWidget owner;
    // The owner is placed near the top-left corner, away from the screen centre. This means a
    // wizard centred on its owner would fail the check.
    owner.setGeometry(10, 10, 120, 40);
    owner.show();
    TkvxWizForm owned(time, files, help, &owner);
    owned.show();
    const QPoint offset = owned.frameGeometry().center() - owned.screen()->geometry().center();
    // The frame's centre may be at most 2 pixels (Manhattan) from the screen centre, which allows
    // for rounding of odd sizes.
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

TEST_F(WizardTest, StartsWithTheDescribedValues)
{
    auto* type = control<QComboBox>("wizTypeCombo");
    EXPECT_EQ(type->currentText(), QStringLiteral("Notification"));
    QStringList types;
    for (int i = 0; i < type->count(); ++i)
        types.append(type->itemText(i));
    // The combo's items must be exactly EventTypes::captions(), in that order.
    EXPECT_EQ(types, EventTypes::captions());
    auto* shut = control<QComboBox>("wizShutTypeCombo");
    EXPECT_EQ(shut->currentText(), QStringLiteral("Shutdown"));
    EXPECT_EQ(shut->count(), ShutdownTypes::kCount);

    EXPECT_EQ(control<QDateEdit>("wizDatePicker")->date(), kOpened.date());
    EXPECT_EQ(control<QDateEdit>("FinDatePicker")->date(), kOpened.date());
    EXPECT_EQ(control<QTimeEdit>("wizTimePicker")->time(), kOpened.time());
    // These starting interval times are the values later stored when Finish is pressed with every
    // default.
    EXPECT_EQ(control<QTimeEdit>("IBTimePicker")->time(), QTime(18, 19, 56));
    EXPECT_EQ(control<QTimeEdit>("IETimePicker")->time(), QTime(18, 20, 1));

    for (QLineEdit* edit : wiz->findChildren<QLineEdit*>()) {
        // Line edits inside spin, date and time boxes hold their numbers. They are skipped so that
        // only free-text edits must start empty.
        if (!edit->parentWidget()->inherits("QAbstractSpinBox")) {
            EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
        }
    }
    EXPECT_TRUE(control<QPlainTextEdit>("wizMMBodyEdit")->toPlainText().isEmpty());
    for (QCheckBox* box : wiz->findChildren<QCheckBox*>())
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    // The four recurrence steps start at 0 and allow 0 to 999, like the schedule dialog's steps.
    for (const char* name : { "wizRecMonthsEdit", "wizRecDaysEdit", "wizRecHoursEdit", "wizRecMinutesEdit" }) {
        auto* step = control<QSpinBox>(name);
        EXPECT_EQ(step->value(), 0) << name;
        EXPECT_EQ(step->maximum(), 999) << name;
        EXPECT_EQ(step->minimum(), 0) << name;
    }
    // Disabled until their check boxes say otherwise.
    for (const char* name : { "IBTimePicker", "IETimePicker", "wizRecMonthsEdit", "wizRecMonthsLabel",
                              "UseFinDateCheckBox", "FinDatePicker" })
        EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
}

TEST_F(WizardTest, EveryPageHasItsBoldHeading)
{
    // Listed in the stack's page order, so each index's page must carry this objectName and
    // heading.
    const std::vector<std::pair<const char*, const char*>> headings {
        { "wizWelcomePanel", "Welcome to the Kalvex! Events Wizard" },
        { "wizNamePanel", "Select new event's name and click \"Next\"" },
        { "wizTypePanel", "Select new event's type and click \"Next\"" },
        { "wizShutPanel", "Select shutdown type and click \"Next\"" },
        { "wizLaunchPanel", "Select application or document and click \"Next\"" },
        { "wizMMPanel", "Select mail message parameters and click \"Next\"" },
        { "wizURLPanel", "Select URL to open and click \"Next\"" },
        { "wizStartupPanel", "Select startup interval and click \"Next\"" },
        { "wizCSPanel", "Select event's custom sound file and click \"Next\"" },
        { "wizWhenPanel", "Select event's date and time and click \"Next\"" },
        { "wizRecPanel", "Select event's recurrence and click \"Finish\"" },
    };
    ASSERT_EQ(wiz->pages->count(), int(headings.size()));
    for (int index = 0; index < wiz->pages->count(); ++index) {
        QWidget* page = wiz->pages->widget(index);
        EXPECT_EQ(page->objectName(), QLatin1String(headings[size_t(index)].first));
        // The heading is the first label findChild returns, so it must come before the page's
        // other labels.
        auto* heading = page->findChild<QLabel*>();
        ASSERT_NE(heading, nullptr);
        // Read as UTF-8 so the heading's punctuation compares exactly.
        EXPECT_EQ(heading->text(), QString::fromUtf8(headings[size_t(index)].second));
        EXPECT_TRUE(heading->font().bold()) << headings[size_t(index)].first;
    }
}

struct TypeWalk {
    EventType type;
    // Set only for TimeSynchronization, which goes from Type straight to When.
    const char* ownPanel; // nullptr: the type has no page of its own
    // Whether the When page's time picker is enabled for this type; StartupMessage is the only one
    // without it.
    bool timePicker;
};

// For every type: Next through its pages to the last one, then Back to the
// welcome page, watching the page in front and the two buttons.
TEST_F(WizardTest, WalksEachTypesPagesForwardAndBack)
{
    const std::vector<TypeWalk> walks {
        { EventType::Notification, "wizCSPanel", true },
        { EventType::LaunchOpen, "wizLaunchPanel", true },
        { EventType::Shutdown, "wizShutPanel", true },
        { EventType::CheckMailbox, "wizCSPanel", true },
        { EventType::StartupMessage, "wizStartupPanel", false },
        { EventType::TimeSynchronization, nullptr, true },
        { EventType::MailMessage, "wizMMPanel", true },
        { EventType::OpenUrl, "wizURLPanel", true },
    };
    for (const TypeWalk& walk : walks) {
        SCOPED_TRACE(EventTypes::caption(int(walk.type)).toStdString());
        // Rebuilds the wizard for each type so no earlier walk's page or choice carries over.
        SetUp();
        QStringList forward;
        // Welcome and Name come before Type for every type, so they are walked before the type is
        // chosen.
        for (int page = WizardFlow::Welcome; page < WizardFlow::Type; ++page) {
            forward.append(pageInFront());
            next();
        }
        chooseType(walk.type);
        while (wiz->wizardPage() != WizardFlow::Recurrence) {
            ASSERT_EQ(button("wizNextButton")->text(), QStringLiteral("Next >"));
            forward.append(pageInFront());
            next();
            // 11 is the page count; more entries would mean the walk cycles.
            ASSERT_LE(forward.size(), 11);
        }
        forward.append(pageInFront());
        // On the recurrence page, the last one, Next reads Finish.
        EXPECT_EQ(button("wizNextButton")->text(), QStringLiteral("Finish"));
        EXPECT_EQ(control<QTimeEdit>("wizTimePicker")->isEnabled(), walk.timePicker);

        QStringList expected { "wizWelcomePanel", "wizNamePanel", "wizTypePanel" };
        if (walk.ownPanel)
            expected.append(QLatin1String(walk.ownPanel));
        expected << "wizWhenPanel" << "wizRecPanel";
        EXPECT_EQ(forward, expected);

        QStringList backward { pageInFront() };
        // Back is disabled only on the welcome page, so the loop retraces the whole walk.
        while (button("wizBackButton")->isEnabled()) {
            back();
            backward.append(pageInFront());
            ASSERT_LE(backward.size(), 11);
            EXPECT_EQ(button("wizNextButton")->text(), QStringLiteral("Next >"));
        }
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(backward, expected);
        EXPECT_EQ(wiz->wizardPage(), WizardFlow::Welcome);
    }
}

TEST_F(WizardTest, TimePickerFollowsTheTypeChosenLast)
{
    auto* picker = control<QTimeEdit>("wizTimePicker");
    // goPastType leaves the type's own page in front, so one Next reaches When.
    goPastType(EventType::StartupMessage);
    next();
    ASSERT_EQ(pageInFront(), QStringLiteral("wizWhenPanel"));
    EXPECT_FALSE(picker->isEnabled());

    // Two Backs go from When through the type's own page to Type.
    back();
    back();
    chooseType(EventType::Notification);
    next();
    next();
    ASSERT_EQ(pageInFront(), QStringLiteral("wizWhenPanel"));
    EXPECT_TRUE(picker->isEnabled());

    back();
    back();
    chooseType(EventType::StartupMessage);
    next();
    next();
    // The picker is enabled or disabled by the last type chosen, not the first.
    EXPECT_FALSE(picker->isEnabled());
}

// A type whose walk passes through the page.
EventType typeShowing(int page)
{
    // For each parameter page, this returns a type whose walk passes through it. Any other page,
    // such as CustomSound, When or the common first pages, falls to Notification, whose walk
    // passes all of them.
    switch (page) {
    case WizardFlow::Shutdown:
        return EventType::Shutdown;
    case WizardFlow::Launch:
        return EventType::LaunchOpen;
    case WizardFlow::MailMessage:
        return EventType::MailMessage;
    case WizardFlow::Url:
        return EventType::OpenUrl;
    case WizardFlow::Startup:
        return EventType::StartupMessage;
    default:
        return EventType::Notification;
    }
}

// The wizard ends only through Cancel or Finish: Esc and the window system's
// close request leave it open on its page, whatever page that is.
TEST_F(WizardTest, EscAndCloseDoNothingCancelClosesOnEveryPage)
{
    for (int page = 0; page < WizardFlow::kPageCount; ++page) {
        SCOPED_TRACE(page);
        // A fresh wizard for each page, then Next until the page in front is the one wanted.
        SetUp();
        wiz->show();
        chooseType(typeShowing(page));
        while (wiz->wizardPage() != page)
            next();

        QWidget* focused = wiz->focusWidget();
        // Esc goes to the focused widget when there is one, as a real key press would.
        QTest::keyClick(focused ? focused : wiz.get(), Qt::Key_Escape);
        EXPECT_TRUE(wiz->isVisible());
        // close() returning false shows the close request was refused, not merely ignored.
        EXPECT_FALSE(wiz->close());
        EXPECT_TRUE(wiz->isVisible());
        EXPECT_EQ(wiz->wizardPage(), page);

        QTest::mouseClick(button("wizCalncelButton"), Qt::LeftButton);
        EXPECT_FALSE(wiz->isVisible());
        // Cancel hides the wizard and sets Rejected on every page.
        EXPECT_EQ(wiz->result(), QDialog::Rejected);
    }
}

TEST_F(WizardTest, EnterPressesNextExceptInTheMessageWhereEnterAndTabAreTyped)
{
    wiz->show();
    next();
    auto* name = control<QLineEdit>("wizNameEdit");
    name->setFocus();
    // Return in a single-line edit presses the default Next button.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(wiz->wizardPage(), WizardFlow::Type);

    chooseType(EventType::MailMessage);
    next();
    ASSERT_EQ(pageInFront(), QStringLiteral("wizMMPanel"));
    auto* body = control<QPlainTextEdit>("wizMMBodyEdit");
    body->setFocus();
    QTest::keyClicks(body, QStringLiteral("a"));
    // In the message body, Return and Tab are typed as text instead of moving on or moving focus.
    QTest::keyClick(body, Qt::Key_Return);
    QTest::keyClick(body, Qt::Key_Tab);
    QTest::keyClicks(body, QStringLiteral("b"));
    EXPECT_EQ(wiz->wizardPage(), WizardFlow::MailMessage);
    EXPECT_EQ(body->toPlainText(), QStringLiteral("a\n\tb"));
}

// A user who uses only the keyboard, each key going where the keyboard is,
// goes from the welcome page to Finish; Alt+N and Ctrl+Tab leave the message
// box, and what they leave typed at its end is not part of the message.
TEST_F(WizardTest, TheKeyboardAloneLeadsFromTheFirstPageToFinish)
{
    wiz->show();
    wiz->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wiz.get()));
    // Sends each key of the sequence to whichever widget holds focus at that moment, so every step
    // depends on focus having moved correctly.
    const auto press = [](QKeySequence keys) {
        for (int i = 0; i < keys.count(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, keys[i].key(), keys[i].keyboardModifiers());
        }
    };
    const auto type = [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };

    press(Qt::Key_Return);
    ASSERT_EQ(wiz->wizardPage(), WizardFlow::Name);
    type(QStringLiteral("Report"));
    press(Qt::Key_Return);
    ASSERT_EQ(wiz->wizardPage(), WizardFlow::Type);
    auto* types = control<QComboBox>("wizTypeCombo");
    // Type's first input, the combo, already has focus.
    ASSERT_EQ(QApplication::focusWidget(), types);
    // Down is pressed until the index reaches MailMessage's value, which requires the combo's
    // order to match EventType's values.
    while (types->currentIndex() < int(EventType::MailMessage))
        press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_EQ(wiz->wizardPage(), WizardFlow::MailMessage);
    type(QStringLiteral("bob@example.test"));
    // Tab goes from the address to the subject, then on to the body.
    press(Qt::Key_Tab);
    type(QStringLiteral("Weekly"));
    press(Qt::Key_Tab);
    auto* body = control<QPlainTextEdit>("wizMMBodyEdit");
    ASSERT_EQ(QApplication::focusWidget(), body);
    type(QStringLiteral("Hello"));
    // Typed into the body, leaving "Hello\n\t" in it.
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    press(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    EXPECT_NE(QApplication::focusWidget(), body) << "Ctrl+Tab leaves the message";
    EXPECT_EQ(body->toPlainText(), QStringLiteral("Hello\n\t"));
    // Shift+Tab comes back to the body from the widget Ctrl+Tab reached.
    press(QKeySequence(Qt::SHIFT | Qt::Key_Tab));
    ASSERT_EQ(QApplication::focusWidget(), body);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>("wizMMSubjEdit")) << "Ctrl+Shift+Tab leaves backwards";
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), body);
    // Alt+N presses Next even while the focused body would otherwise take the key as text.
    press(QKeySequence(Qt::ALT | Qt::Key_N));
    ASSERT_EQ(wiz->wizardPage(), WizardFlow::When) << "Alt+N goes on from the message";
    EXPECT_EQ(body->toPlainText(), QStringLiteral("Hello\n\t"));
    press(Qt::Key_Return);
    ASSERT_EQ(wiz->wizardPage(), WizardFlow::Recurrence);
    ASSERT_EQ(button("wizNextButton")->text(), QStringLiteral("Finish"));
    press(Qt::Key_Return);

    EXPECT_FALSE(wiz->isVisible());
    EXPECT_EQ(wiz->result(), QDialog::Accepted);
    const WizardEvent event = wiz->collectedEvent();
    EXPECT_EQ(event.name, QStringLiteral("Report"));
    EXPECT_EQ(event.mailAddress, QStringLiteral("bob@example.test"));
    EXPECT_EQ(event.mailSubject, QStringLiteral("Weekly"));
    // The box still shows "Hello\n\t", but the collected message drops the trailing newline and
    // tab typed at its end.
    EXPECT_EQ(event.mailBody, QStringLiteral("Hello"));
}

TEST_F(WizardTest, IntervalEnablesTheTimesAndTheEndNeverPrecedesTheBegin)
{
    auto* interval = control<QCheckBox>("IntervalCheckBox");
    auto* begin = control<QTimeEdit>("IBTimePicker");
    auto* end = control<QTimeEdit>("IETimePicker");
    interval->setChecked(true);
    EXPECT_TRUE(begin->isEnabled());
    EXPECT_TRUE(end->isEnabled());

    begin->setTime(QTime(10, 0));
    // An end before the begin is raised to the begin: 9:59:59 becomes 10:00.
    end->setTime(QTime(9, 59, 59));
    EXPECT_EQ(end->time(), QTime(10, 0));
    end->setTime(QTime(11, 30));
    EXPECT_EQ(end->time(), QTime(11, 30));
    // Moving the begin past the end is left as the user set it.
    begin->setTime(QTime(12, 0));
    EXPECT_EQ(end->time(), QTime(11, 30));

    interval->setChecked(false);
    EXPECT_FALSE(begin->isEnabled());
    EXPECT_FALSE(end->isEnabled());
}

TEST_F(WizardTest, RecurringEnablesTheStepsAndRecurTillTheFinishDate)
{
    auto* recurring = control<QCheckBox>("wizRecCheckBox");
    auto* till = control<QCheckBox>("UseFinDateCheckBox");
    auto* finish = control<QDateEdit>("FinDatePicker");
    const std::vector<const char*> steps { "wizRecMonthsEdit", "wizRecDaysEdit", "wizRecHoursEdit",
                                           "wizRecMinutesEdit", "wizRecMonthsLabel", "wizRecDaysLabel",
                                           "wizRecHoursLabel", "wizRecMinutesLabel" };
    struct Step {
        const char* action;
        bool recurring;
        bool till;
        bool finishEnabled;
    };
    // Each row gives the check states after the action and whether the finish date picker is then
    // enabled. That is true only when both boxes are checked and Recurring has enabled Recur till.
    const std::vector<Step> sequence {
        { "check Recurring", true, false, false },
        { "check Recur till", true, true, true },
        { "clear Recurring", false, true, false },
        { "check Recurring again", true, true, true },
        { "clear Recur till", true, false, false },
    };
    for (const Step& step : sequence) {
        SCOPED_TRACE(step.action);
        recurring->setChecked(step.recurring);
        // A disabled box is left alone, as a user could not click it. So after "clear Recurring",
        // Recur till stays checked but disabled, and the picker with it.
        if (till->isEnabled())
            till->setChecked(step.till);
        for (const char* name : steps)
            EXPECT_EQ(control<QWidget>(name)->isEnabled(), step.recurring) << name;
        EXPECT_EQ(till->isEnabled(), step.recurring);
        EXPECT_EQ(finish->isEnabled(), step.finishEnabled);
    }
}

// The objectNames of the browse button and its edit, plus the dialog name, filter and default
// extension the file chooser must be asked with.
struct BrowseCase {
    const char* button;
    const char* edit;
    const char* dialog;
    const char* filter;
    const char* defaultExt;
};

TEST_F(WizardTest, BrowseButtonsFillTheirEditsAndCancelChangesNothing)
{
    const std::vector<BrowseCase> cases {
        { "cfgS15Button", "wizPathEdit", "PathOpenDialog", "All files|*.*", "" },
        { "cfgCSButton", "wizCSEdit", "WAVOpenDialog", "Sound files|*.wav", "wav" },
    };
    for (const BrowseCase& c : cases) {
        SCOPED_TRACE(c.button);
        auto* browse = control<QToolButton>(c.button);
        auto* edit = control<QLineEdit>(c.edit);
        EXPECT_EQ(browse->toolTip(), QStringLiteral("Browse"));
        edit->setText(QStringLiteral("typed"));

        // Cleared so each case counts only its own requests; the fake answers the first click with
        // the path set here.
        files.requests.clear();
        files.setNextFileName(QStringLiteral("/home/me/chosen"));
        QTest::mouseClick(browse, Qt::LeftButton);
        EXPECT_EQ(edit->text(), QStringLiteral("/home/me/chosen"));
        ASSERT_EQ(files.requests.size(), 1);
        EXPECT_EQ(files.requests[0].dialogName, QLatin1String(c.dialog));
        EXPECT_EQ(files.requests[0].filter, QLatin1String(c.filter));
        EXPECT_EQ(files.requests[0].defaultExt, QLatin1String(c.defaultExt));

        // With no next name set, the fake's answer is a cancelled choice. The edit keeps the
        // earlier path, but the request is still made.
        QTest::mouseClick(browse, Qt::LeftButton); // cancelled
        EXPECT_EQ(files.requests.size(), 2);
        EXPECT_EQ(edit->text(), QStringLiteral("/home/me/chosen"));
    }
}

TEST_F(WizardTest, HelpOpensContextElevenAndStaysOnThePage)
{
    next();
    QTest::mouseClick(button("wizHelpButton"), Qt::LeftButton);
    // One Help click asks for context 11 exactly once and does not change the page.
    EXPECT_EQ(help.contexts, std::vector<int> { 11 });
    EXPECT_EQ(wiz->wizardPage(), WizardFlow::Name);
}

// Each page hands the keyboard to its first input, so what the user types
// lands there; the welcome page has none and keeps it on "Next >".
TEST_F(WizardTest, EachPageFocusesItsFirstInput)
{
    wiz->show();
    // Made active so focusWidget reports the wizard's focus; on the welcome page that is Next.
    QApplication::setActiveWindow(wiz.get());
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    EXPECT_EQ(focused(), QStringLiteral("wizNextButton"));
    next();
    EXPECT_EQ(focused(), QStringLiteral("wizNameEdit"));
    // Typing to whatever holds focus must land in the name edit.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typed"));
    EXPECT_EQ(control<QLineEdit>("wizNameEdit")->text(), QStringLiteral("Typed"));
    next();
    EXPECT_EQ(focused(), QStringLiteral("wizTypeCombo"));
    chooseType(EventType::MailMessage);
    next();
    EXPECT_EQ(focused(), QStringLiteral("wizMMAddressEdit"));
    next();
    EXPECT_EQ(focused(), QStringLiteral("wizDatePicker"));
    next();
    EXPECT_EQ(focused(), QStringLiteral("wizRecCheckBox"));
}

} // namespace
