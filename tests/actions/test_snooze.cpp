// Snoozing a line of the notification window: when the reminder falls due,
// and which line and delay the window hands on, by mouse, menu and keyboard.
#include "actions/SnoozeChoice.h"
#include "actions/StartupPass.h"
#include "actions/TkvxNotifForm.h"
#include "tests/common/TestApplication.h"
#include "tests/common/TimeZoneGuard.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

struct DueCase {
    const char* label;
    const char* zone;
    QDateTime now; // read in `zone`
    SnoozeChoice choice;
    QDate date;
    QTime time;
};

QDateTime at(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

TEST(SnoozeDue, MinutesAreElapsedTimeAndTomorrowKeepsTheWallTime)
{
    const SnoozeChoice tomorrow = SnoozeChoice::untilTomorrow();
    const auto minutes = SnoozeChoice::forMinutes;
    const DueCase cases[] = {
        { "5 minutes, milliseconds dropped", "Europe/Berlin", at(2027, 1, 31, 9, 0, 17, 400), minutes(5),
          QDate(2027, 1, 31), QTime(9, 5, 17) },
        { "10 minutes", "Europe/Berlin", at(2027, 1, 31, 9, 0), minutes(10), QDate(2027, 1, 31), QTime(9, 10) },
        { "15 minutes", "Europe/Berlin", at(2027, 1, 31, 9, 0), minutes(15), QDate(2027, 1, 31), QTime(9, 15) },
        { "30 minutes past midnight", "Europe/Berlin", at(2027, 1, 31, 23, 50), minutes(30), QDate(2027, 2, 1),
          QTime(0, 20) },
        { "1 hour past the end of a year", "Europe/Berlin", at(2027, 12, 31, 23, 30), minutes(60), QDate(2028, 1, 1),
          QTime(0, 30) },
        { "other: 90 minutes", "Europe/Berlin", at(2027, 1, 31, 9, 0), minutes(90), QDate(2027, 1, 31),
          QTime(10, 30) },
        { "10 minutes across the skipped hour", "Europe/Berlin", at(2027, 3, 28, 1, 55), minutes(10),
          QDate(2027, 3, 28), QTime(3, 5) },
        { "1 hour across the repeated hour", "Europe/Berlin", at(2027, 10, 31, 1, 30), minutes(60),
          QDate(2027, 10, 31), QTime(2, 30) },
        { "tomorrow", "Europe/Berlin", at(2027, 1, 31, 9, 0, 5), tomorrow, QDate(2027, 2, 1), QTime(9, 0, 5) },
        { "tomorrow on the day the clock goes back: a 25-hour day", "Europe/Berlin", at(2027, 10, 30, 9, 0),
          tomorrow, QDate(2027, 10, 31), QTime(9, 0) },
        { "tomorrow into the skipped hour: kept as read", "Europe/Berlin", at(2027, 3, 27, 2, 30), tomorrow,
          QDate(2027, 3, 28), QTime(2, 30) },
        { "tomorrow at the end of February", "America/New_York", at(2028, 2, 28, 18, 0), tomorrow,
          QDate(2028, 2, 29), QTime(18, 0) },
    };
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.label);
        TimeZoneGuard zone(c.zone);
        const SnoozeChoice::Due due = c.choice.dueAfter(c.now);
        EXPECT_EQ(due.date, c.date);
        EXPECT_EQ(due.time, c.time);
    }
}

class NoPass : public StartupPass {
public:
    void CatchUpEvents() override { }
    void RunStartupEvents(NotificationSink&) override { }
    void ScheduleNextEvent() override { }
    void kvxCheckDing() override { }
};

struct Snoozed {
    FiredLine line;
    SnoozeChoice choice;
};

class SnoozeWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureTestApplication<QApplication>(); }

    void SetUp() override
    {
        form.setSnoozeHandler([this](const FiredLine& line, SnoozeChoice choice) { snoozed.push_back({ line, choice }); });
        form.addFiredLine(meeting);
        form.addFiredLine(mail);
        form.addFiredLine(failure);
    }

    QAction* item(const char* name) { return form.kvxSnoozeMenu->findChild<QAction*>(QString::fromLatin1(name)); }

    NoPass pass;
    TkvxNotifForm form{ pass };
    std::vector<Snoozed> snoozed;
    const FiredLine meeting
        = FiredLine::of(QStringLiteral("Meeting - 14:30:00"), FiredLine::Kind::Event, QStringLiteral("Meeting"),
            QStringLiteral("/sounds/gong.wav"), 7);
    const FiredLine mail = FiredLine::of(QStringLiteral("Mail - 09:00:00 New messages:3"), FiredLine::Kind::Mailbox,
        QStringLiteral("Mail"), QStringLiteral("/sounds/mail.wav"), 8);
    const FiredLine failure = FiredLine::of(QStringLiteral("Sync - 08:00:00 Failed: connection refused"),
        FiredLine::Kind::Failure, QStringLiteral("Sync"), QString(), 9);
};

TEST_F(SnoozeWindowTest, EachMenuItemSnoozesTheLastLineWhenNoneIsSelected)
{
    const struct {
        const char* item;
        int minutes;
        bool tomorrow;
    } items[] = {
        { "kvxSnooze5Item", 5, false },
        { "kvxSnooze10Item", 10, false },
        { "kvxSnooze15Item", 15, false },
        { "kvxSnooze30Item", 30, false },
        { "kvxSnooze60Item", 60, false },
        { "kvxSnoozeTomorrowItem", 0, true },
    };
    ASSERT_TRUE(form.kvxSnoozeButton->isEnabled());
    EXPECT_EQ(form.kvxSnoozeButton->menu(), form.kvxSnoozeMenu);
    for (const auto& row : items) {
        SCOPED_TRACE(row.item);
        snoozed.clear();
        QAction* action = item(row.item);
        ASSERT_NE(action, nullptr);
        action->trigger();
        ASSERT_EQ(snoozed.size(), 1u);
        EXPECT_EQ(snoozed[0].line.text, failure.text);
        EXPECT_EQ(snoozed[0].choice.tomorrow, row.tomorrow);
        if (!row.tomorrow) {
            EXPECT_EQ(snoozed[0].choice.minutes, row.minutes);
        }
    }
}

TEST_F(SnoozeWindowTest, TheSelectedLineIsSnoozedWithWhatMadeIt)
{
    form.kvxList->setCurrentRow(0);
    item("kvxSnooze5Item")->trigger();
    form.kvxList->setCurrentRow(1);
    item("kvxSnooze5Item")->trigger();
    ASSERT_EQ(snoozed.size(), 2u);
    EXPECT_EQ(snoozed[0].line.reminderName(), QStringLiteral("Meeting"));
    EXPECT_EQ(snoozed[0].line.sound, QStringLiteral("/sounds/gong.wav"));
    // A mailbox or failure line becomes a reminder with its own text.
    EXPECT_EQ(snoozed[1].line.reminderName(), mail.text);
    EXPECT_EQ(snoozed[1].line.sound, QStringLiteral("/sounds/mail.wav"));
    EXPECT_EQ(FiredLine(failure).reminderName(), failure.text);
}

TEST_F(SnoozeWindowTest, AWindowReopenedOnANewLineSnoozesOnlyThatOne)
{
    form.close();
    form.AddNotification(QStringLiteral("Plain line"));
    ASSERT_EQ(form.kvxList->count(), 1);
    item("kvxSnooze10Item")->trigger();
    ASSERT_EQ(snoozed.size(), 1u);
    EXPECT_EQ(snoozed[0].line.text, QStringLiteral("Plain line"));
    EXPECT_EQ(snoozed[0].line.reminderName(), QStringLiteral("Plain line"));
}

TEST_F(SnoozeWindowTest, OtherAsksForTheMinutesAndCancelSnoozesNothing)
{
    for (const bool accept : { false, true }) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        snoozed.clear();
        bool asked = false;
        QTimer::singleShot(0, &form, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            asked = true;
            EXPECT_EQ(dialog->objectName(), QStringLiteral("kvxSnoozeMinutesDialog"));
            dialog->setIntValue(45);
            accept ? dialog->accept() : dialog->reject();
        });
        form.snoozeForOtherMinutes();
        EXPECT_TRUE(asked);
        if (accept) {
            ASSERT_EQ(snoozed.size(), 1u);
            EXPECT_EQ(snoozed[0].choice.minutes, 45);
            EXPECT_FALSE(snoozed[0].choice.tomorrow);
        } else {
            EXPECT_TRUE(snoozed.empty());
        }
    }
}

TEST_F(SnoozeWindowTest, AltSOpensTheMenuFromTheKeyboard)
{
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.kvxList->setCurrentRow(0);
    bool opened = false;
    // The menu runs its own loop: choose "15 minutes" from inside it with
    // the keyboard too.
    QTimer::singleShot(0, &form, [&] {
        opened = form.kvxSnoozeMenu->isVisible();
        QTest::keyClick(form.kvxSnoozeMenu, Qt::Key_M);
    });
    // Returns once the menu has closed.
    QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(opened);
    ASSERT_EQ(snoozed.size(), 1u);
    EXPECT_EQ(snoozed[0].line.text, meeting.text);
    EXPECT_EQ(snoozed[0].choice.minutes, 15);
}

TEST(SnoozeWindowEmpty, NothingToSnoozeBeforeTheFirstLine)
{
    ensureTestApplication<QApplication>();
    NoPass pass;
    TkvxNotifForm form(pass);
    int calls = 0;
    form.setSnoozeHandler([&calls](const FiredLine&, SnoozeChoice) { ++calls; });
    EXPECT_FALSE(form.kvxSnoozeButton->isEnabled());
    EXPECT_EQ(form.lineToSnooze(), nullptr);
    form.snooze(SnoozeChoice::forMinutes(5));
    EXPECT_EQ(calls, 0);
}

} // namespace
