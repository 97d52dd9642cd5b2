// The notification window itself, on the offscreen platform.
#include "actions/StartupPass.h"
#include "actions/TkvxNotifForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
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

TEST_F(NotifFormTest, IsAFixedDialogWindowHoldingOnlyItsList)
{
    TkvxNotifForm form(pass);

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Notifications"));
    EXPECT_TRUE(form.isWindow());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.minimumSize(), QSize(442, 173));
    EXPECT_EQ(form.maximumSize(), QSize(442, 173));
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
    EXPECT_EQ(form.size(), QSize(442, 173));
    EXPECT_EQ(list->geometry(), form.rect());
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

TEST_F(NotifFormTest, HiddenWindowOpensOnTheNewLineAloneAndComesToTheFront)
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
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
}

TEST_F(NotifFormTest, VisibleWindowAppendsInOrderAndStaysBehind)
{
    TkvxNotifForm form(pass);
    form.AddNotification(QStringLiteral("Meeting - 14:30:00"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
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

} // namespace
