// The notification window itself, on the offscreen platform.
#include "actions/StartupPass.h"
#include "actions/TkvxNotifForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include "tests/common/TestApplication.h"

namespace {

// Records the start-up calls; startup messages, when given, are added from
// RunStartupEvents as the real pass does.
class RecordingPass : public StartupPass {
public:
    void CatchUpEvents() override { calls.append(QStringLiteral("CatchUpEvents")); }
    void RunStartupEvents(NotificationSink& notifications) override
    {
        calls.append(QStringLiteral("RunStartupEvents"));
        sink = &notifications;
        for (const QString& message : startupMessages)
            notifications.AddNotification(message);
    }
    void ScheduleNextEvent() override { calls.append(QStringLiteral("ScheduleNextEvent")); }
    void kvxCheckDing() override { calls.append(QStringLiteral("kvxCheckDing")); }

    QStringList startupMessages;
    QStringList calls;
    NotificationSink* sink = nullptr;
};

QStringList linesOf(const QListWidget& list)
{
    QStringList lines;
    for (int row = 0; row < list.count(); ++row)
        lines.append(list.item(row)->text());
    return lines;
}

class NotifFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureTestApplication<QApplication>();
    }

    RecordingPass pass;
};

TEST_F(NotifFormTest, IsAFixedDialogWindowWithItsListAndASnoozeButton)
{
    TkvxNotifForm form(pass);

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Notifications"));
    EXPECT_TRUE(form.isWindow());
    EXPECT_FALSE(form.isVisible());
    // The list keeps its size; the Snooze button's row lies below it.
    EXPECT_EQ(form.minimumSize(), QSize(442, 205));
    EXPECT_EQ(form.maximumSize(), QSize(442, 205));
    EXPECT_EQ(form.font().pixelSize(), 13);

    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowStaysOnTopHint);

    auto* list = form.findChild<QListWidget*>(QStringLiteral("kvxList"));
    ASSERT_EQ(list, form.kvxList);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);

    form.AddNotification(QStringLiteral("Meeting - 14:30:00"));
    EXPECT_EQ(form.size(), QSize(442, 205));
    EXPECT_EQ(list->geometry(), QRect(0, 0, 442, 173));
}

TEST_F(NotifFormTest, ConstructorRunsTheStartUpPassInOrderOnTheFinishedWindow)
{
    pass.startupMessages = {QStringLiteral("Back up the disk"), QStringLiteral("Call home")};

    TkvxNotifForm form(pass);

    EXPECT_EQ(pass.calls, (QStringList{QStringLiteral("CatchUpEvents"),
                                       QStringLiteral("RunStartupEvents"),
                                       QStringLiteral("ScheduleNextEvent"),
                                       QStringLiteral("kvxCheckDing")}));
    EXPECT_EQ(pass.sink, static_cast<NotificationSink*>(&form));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(linesOf(*form.kvxList), pass.startupMessages);
}

TEST_F(NotifFormTest, WithoutStartupMessagesTheWindowStaysHidden)
{
    TkvxNotifForm form(pass);

    EXPECT_EQ(pass.calls.size(), 4);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(NotifFormTest, HiddenWindowOpensOnTheNewLineAloneAndLeavesTheKeyboardWhereItWas)
{
    pass.startupMessages = {QStringLiteral("Back up the disk"), QStringLiteral("Call home")};
    TkvxNotifForm form(pass);
    ASSERT_TRUE(form.close());
    ASSERT_FALSE(form.isVisible());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    form.AddNotification(QStringLiteral("Meeting - 14:30:00"));

    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(linesOf(*form.kvxList), QStringList{QStringLiteral("Meeting - 14:30:00")});
    // The offscreen platform activates every window it shows; the tests
    // under X (tests/app) see that a window manager does not.
    EXPECT_TRUE(form.testAttribute(Qt::WA_ShowWithoutActivating)) << "the window manager would give it the keyboard";
}

TEST_F(NotifFormTest, VisibleWindowAppendsInOrderAndStaysBehind)
{
    TkvxNotifForm form(pass);
    form.AddNotification(QStringLiteral("Meeting - 14:30:00"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    form.AddNotification(QStringLiteral("Lunch - 12:00:00"));
    form.AddNotification(QStringLiteral("Mail - 09:00:00 New messages:3"));
    QApplication::processEvents();

    EXPECT_EQ(linesOf(*form.kvxList),
              (QStringList{QStringLiteral("Meeting - 14:30:00"), QStringLiteral("Lunch - 12:00:00"),
                           QStringLiteral("Mail - 09:00:00 New messages:3")}));
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

TEST_F(NotifFormTest, ClosingOnlyHidesAndKeepsTheLines)
{
    TkvxNotifForm form(pass);
    form.AddNotification(QStringLiteral("Meeting - 14:30:00"));
    form.AddNotification(QStringLiteral("Lunch - 12:00:00"));

    EXPECT_TRUE(form.close());

    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.kvxList->count(), 2);
}

// The program lives on in the tray: closing this window, even when it is the
// only one showing, must not end the message loop.
TEST_F(NotifFormTest, ClosingTheOnlyShownWindowDoesNotEndTheProgram)
{
    QApplication::setQuitOnLastWindowClosed(true);
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    TkvxNotifForm form(pass);
    form.AddNotification(QStringLiteral("Meeting - 14:30:00"));

    QTimer::singleShot(0, &form, [&form] {
        form.close();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    QApplication::exec();

    EXPECT_EQ(lastClosed.count(), 0);
}

TEST_F(NotifFormTest, OpensCentredFirstAndThenWhereItWasLeft)
{
    TkvxNotifForm form(pass);
    form.AddNotification(QStringLiteral("Meeting - 14:30:00"));
    const QPoint screenCentre = form.screen()->geometry().center();
    EXPECT_LE((form.frameGeometry().center() - screenCentre).manhattanLength(), 1);

    const QPoint moved = form.pos() + QPoint(-37, 52);
    form.move(moved);
    form.close();
    form.AddNotification(QStringLiteral("Lunch - 12:00:00"));

    EXPECT_EQ(form.pos(), moved);
}

TEST_F(NotifFormTest, LinesAreSixteenPixelsHigh)
{
    TkvxNotifForm form(pass);
    form.AddNotification(QStringLiteral("Meeting - 14:30:00"));
    form.AddNotification(QStringLiteral("Lunch - 12:00:00"));
    form.AddNotification(QStringLiteral("Mail - 09:00:00 New messages:3"));
    QApplication::processEvents();

    for (int row = 0; row < 3; ++row) {
        const QRect rect = form.kvxList->visualItemRect(form.kvxList->item(row));
        EXPECT_EQ(rect.height(), 16) << "row " << row;
        EXPECT_EQ(rect.top(), 16 * row) << "row " << row;
    }
}

TEST_F(NotifFormTest, HorizontalScrollRangeCoversTheWidestLineUntilCleared)
{
    TkvxNotifForm form(pass);
    const QString wide = QStringLiteral("Wide ").repeated(200);
    form.AddNotification(QStringLiteral("Meeting - 14:30:00"));
    form.AddNotification(wide);
    QApplication::processEvents();

    const QFontMetrics metrics(form.kvxList->font());
    const int needed = metrics.horizontalAdvance(wide) + metrics.horizontalAdvance(QLatin1Char('x'));
    const QScrollBar* bar = form.kvxList->horizontalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_GE(bar->maximum() + form.kvxList->viewport()->width(), needed);

    // Reopening clears the list, and the range goes with the wide line.
    form.close();
    form.AddNotification(QStringLiteral("Lunch - 12:00:00"));
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);
}

// A click as the window system delivers it, so that a window blocked by a
// modal dialog does not get it.
void clickThroughTheWindowSystem(QListWidget& list, QListWidgetItem* item)
{
    const QPoint inList = list.visualItemRect(item).center();
    const QPoint inWindow = list.viewport()->mapTo(list.window(), inList);
    QTest::mouseClick(list.window()->windowHandle(), Qt::LeftButton, {}, inWindow);
}

void clickThroughTheWindowSystem(TkvxNotifForm& form, QListWidgetItem* item)
{
    clickThroughTheWindowSystem(*form.kvxList, item);
}

// Where the notification window stands when a line arrives while a modal
// dialog is open.
enum class Before { Hidden, OverTheDialog, ClearOfTheDialog };

struct ModalCase {
    const char* name;
    Before before;
    bool nested; // a second modal dialog opened from the first
};

void PrintTo(const ModalCase& c, std::ostream* out) { *out << c.name; }

class NotifBesideModal : public NotifFormTest, public ::testing::WithParamInterface<ModalCase> { };

// A line added while a modal dialog is open: the window opens beside the
// dialog (or stays where it stands clear of it), takes clicks although the
// dialog is modal, and the keyboard stays in the dialog's field.
TEST_P(NotifBesideModal, OpensBesideTheDialogUsableWithoutTakingTheKeyboard)
{
    const ModalCase& c = GetParam();
    TkvxNotifForm form(pass);
    if (c.before != Before::Hidden)
        form.AddNotification(QStringLiteral("Earlier - 08:00:00"));

    QDialog outer;
    outer.resize(360, 220);
    auto* outerField = new QLineEdit(&outer);
    (new QVBoxLayout(&outer))->addWidget(outerField);
    QDialog inner(&outer);
    inner.resize(200, 120);
    auto* innerField = new QLineEdit(&inner);
    (new QVBoxLayout(&inner))->addWidget(innerField);
    QDialog& top = c.nested ? inner : outer;
    QLineEdit* field = c.nested ? innerField : outerField;

    QPoint clearPlace;
    bool ran = false;
    // Runs inside the innermost dialog's loop, before it closes.
    const auto check = [&] {
        ran = true;
        ASSERT_EQ(QApplication::activeModalWidget(), &top);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(linesOf(*form.kvxList).last(), QStringLiteral("Meeting - 14:30:00"));
        EXPECT_FALSE(form.frameGeometry().intersects(top.frameGeometry()))
            << "window " << form.frameGeometry().x() << "," << form.frameGeometry().y() << " dialog "
            << top.frameGeometry().x() << "," << top.frameGeometry().y();
        EXPECT_TRUE(form.screen()->availableGeometry().contains(form.frameGeometry()));
        if (c.before == Before::ClearOfTheDialog) {
            EXPECT_EQ(form.pos(), clearPlace) << "a place clear of the dialog is kept";
        }
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(QApplication::activeWindow(), &top);

        // A click reaches the list: the modal dialog does not block it.
        QApplication::processEvents();
        QListWidgetItem* item = form.kvxList->item(form.kvxList->count() - 1);
        clickThroughTheWindowSystem(form, item);
        EXPECT_EQ(form.kvxList->currentItem(), item);
    };
    const auto fire = [&] {
        QApplication::setActiveWindow(&top);
        field->setFocus();
        if (c.before == Before::OverTheDialog)
            form.move(top.frameGeometry().topLeft());
        if (c.before == Before::ClearOfTheDialog) {
            form.move(0, 0);
            ASSERT_FALSE(form.frameGeometry().intersects(top.frameGeometry()));
            clearPlace = form.pos();
        }
        form.AddNotification(QStringLiteral("Meeting - 14:30:00"));
        check();
    };
    QTimer::singleShot(0, &outer, [&] {
        if (c.nested) {
            QTimer::singleShot(0, &inner, [&] {
                fire();
                inner.accept();
            });
            inner.exec();
            // Back in the outer dialog, the window is still usable.
            QApplication::processEvents();
            form.kvxList->setCurrentRow(-1);
            clickThroughTheWindowSystem(form, form.kvxList->item(0));
            EXPECT_EQ(form.kvxList->currentRow(), 0) << "blocked by the outer dialog";
        } else {
            fire();
        }
        outer.accept();
    });
    outer.exec();
    ASSERT_TRUE(ran);

    // Once the dialogs are gone the window is an ordinary one again, and it
    // stays where it was opened.
    const QPoint place = form.pos();
    EXPECT_EQ(form.windowHandle()->transientParent(), nullptr);
    form.close();
    form.AddNotification(QStringLiteral("Lunch - 12:00:00"));
    EXPECT_EQ(form.pos(), place);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotifBesideModal,
    ::testing::Values(ModalCase{"opens_beside", Before::Hidden, false},
                      ModalCase{"moves_off_the_dialog", Before::OverTheDialog, false},
                      ModalCase{"keeps_a_clear_place", Before::ClearOfTheDialog, false},
                      ModalCase{"beside_the_inner_dialog", Before::Hidden, true},
                      ModalCase{"moves_off_the_inner_dialog", Before::OverTheDialog, true}),
    [](const ::testing::TestParamInfo<ModalCase>& info) { return std::string(info.param.name); });

// A window already open when a modal dialog opens moves off the dialog and
// stays usable, without a new line.
TEST_F(NotifFormTest, AWindowOpenBeforeAModalDialogStaysUsableBesideIt)
{
    TkvxNotifForm form(pass);
    form.AddNotification(QStringLiteral("Earlier - 08:00:00"));
    QDialog dialog;
    dialog.resize(200, 120);
    QTimer::singleShot(0, &dialog, [&] {
        form.move(dialog.frameGeometry().topLeft());
        QApplication::processEvents();
        QApplication::processEvents();
        form.kvxList->setCurrentRow(-1);
        clickThroughTheWindowSystem(form, form.kvxList->item(0));
        EXPECT_EQ(form.kvxList->currentRow(), 0) << "blocked by the dialog";
        EXPECT_FALSE(form.frameGeometry().intersects(dialog.frameGeometry()));
        dialog.accept();
    });
    dialog.exec();
}

// A dialog with no room beside it on the screen: the window covers some of
// it, but not the field being typed in nor the buttons, which sit where the
// window would cover the least of the dialog.
TEST_F(NotifFormTest, ADialogTooLargeToStandBesideKeepsItsFieldAndButtonsUncovered)
{
    TkvxNotifForm form(pass);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    dialog.setGeometry(screen.adjusted(50, 40, -50, -40));
    auto* field = new QLineEdit(&dialog);
    field->setGeometry(10, 10, 250, 24);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setGeometry(dialog.width() / 2 - 90, dialog.height() - 40, 80, 28);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setGeometry(dialog.width() / 2 + 10, dialog.height() - 40, 80, 28);
    const auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    bool ran = false;
    QTimer::singleShot(0, &dialog, [&] {
        ran = true;
        QApplication::setActiveWindow(&dialog);
        field->setFocus();
        form.AddNotification(QStringLiteral("Meeting - 14:30:00"));
        const QRect window = form.frameGeometry();
        EXPECT_TRUE(window.intersects(dialog.frameGeometry())) << "the case needs a dialog with no room beside it";
        EXPECT_TRUE(screen.contains(window));
        for (const QWidget* keep : {static_cast<QWidget*>(field), static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)})
            EXPECT_FALSE(window.intersects(onScreen(keep))) << keep->metaObject()->className();
        EXPECT_EQ(QApplication::focusWidget(), field);
        dialog.accept();
    });
    dialog.exec();
    ASSERT_TRUE(ran);
}

// Without a transient link to the modal dialog, the same click is lost: the
// checks above are not ones that pass anyway.
TEST_F(NotifFormTest, AWindowLeftBehindAModalDialogIsBlocked)
{
    QListWidget other;
    other.addItem(QStringLiteral("Earlier - 08:00:00"));
    other.show();
    QDialog dialog;
    dialog.resize(200, 120);
    QTimer::singleShot(0, &dialog, [&] {
        QApplication::processEvents();
        other.setCurrentRow(-1);
        clickThroughTheWindowSystem(other, other.item(0));
        EXPECT_EQ(other.currentRow(), -1);
        dialog.accept();
    });
    dialog.exec();
}

} // namespace
