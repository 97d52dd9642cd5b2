// What "Finish" stores: the wizard's values become one new record.
#include "WizardFixture.h"

#include "events/EvTable.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs the wizard modally and collects its result into a table of its own. That table stays empty
// until appendEvent is called after an accepted run.
class WizardFinishTest : public WizardTest {
protected:
    // Runs the wizard modally, as the main window does; `steps` runs inside
    // the dialog's own loop. A wizard that is still open after them is
    // ended with -1, so the test fails instead of waiting for ever.
    int runModal(std::function<void()> steps)
    {
        // With the wizard as the context object, the timer is dropped if the wizard is destroyed
        // first. It fires inside exec's own loop, so the steps drive the open dialog.
        QTimer::singleShot(0, wiz.get(), [this, steps = std::move(steps)] {
            steps();
            // Ending with -1 makes the result match neither Accepted nor Rejected, so the caller's
            // assertion reports it.
            if (wiz->isVisible())
                wiz->done(-1);
        });
        return wiz->exec();
    }

    // Next until the wizard closes with Finish.
    void finish() const
    {
        // Capped at kPageCount clicks, so a Finish that never closes the wizard cannot loop for
        // ever.
        for (int clicks = 0; wiz->isVisible() && clicks < WizardFlow::kPageCount; ++clicks)
            next();
    }

    template <typename W>
    void type(const char* name, const QString& text) const
    {
        // Finds the control by objectName and sends the text as key presses, so edit limits and
        // validators apply as for a user.
        QTest::keyClicks(control<W>(name), text);
    }

    EvTable table;
};

TEST_F(WizardFinishTest, FinishWithEveryDefaultAddsAnActiveOneTimeNotificationAtTheOpeningTime)
{
    ASSERT_EQ(runModal([this] { finish(); }), QDialog::Accepted);
    // As in the main window, the record is appended only after an Accepted run.
    wiz->appendEvent(table);

    ASSERT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.asString(EvField::EvName), QString());
    EXPECT_EQ(table.asInteger(EvField::EvType), 0);
    EXPECT_EQ(table.asDate(EvField::EvDate), kOpened.date());
    EXPECT_EQ(table.asTime(EvField::EvTime), kOpened.time());
    EXPECT_FALSE(table.asBool(EvField::EvInactive));
    EXPECT_FALSE(table.asBool(EvField::EvDelete));
    EXPECT_FALSE(table.asBool(EvField::EvRec));
    EXPECT_FALSE(table.asBool(EvField::EVRecUseFinDate));
    EXPECT_FALSE(table.asBool(EvField::EvInterval));
    EXPECT_EQ(table.asString(EvField::EvCS), QString());
    EXPECT_EQ(table.asInteger(EvField::EvShutType), 0);
    // The interval times are the wizard's starting values, stored even though Interval is off.
    EXPECT_EQ(table.asTime(EvField::EvIntBTime), QTime(18, 19, 56));
    EXPECT_EQ(table.asTime(EvField::EvIntETime), QTime(18, 20, 1));
    // The finish date defaults to the opening date even with no recurrence.
    EXPECT_EQ(table.asDate(EvField::EvRecFinDate), kOpened.date());
    EXPECT_EQ(table.asInteger(EvField::EvRecMonths), 0);
}

// Every control of every page is written, whatever type was chosen and
// whether or not its page was seen.
TEST_F(WizardFinishTest, FinishWritesEveryFieldFromEveryPage)
{
    // Every control is set before the run, mostly on pages never shown; the run then only clicks
    // Next.
    type<QLineEdit>("wizNameEdit", QStringLiteral("Dentist"));
    control<QCheckBox>("wizInactiveCheckBox")->setChecked(true);
    control<QCheckBox>("wizDeleteCheckBox")->setChecked(true);
    control<QComboBox>("wizShutTypeCombo")->setCurrentIndex(int(ShutdownType::Reboot));
    type<QLineEdit>("wizPathEdit", QStringLiteral("/usr/bin/xclock"));
    type<QLineEdit>("wizParamEdit", QStringLiteral("-digital -update 1"));
    type<QLineEdit>("wizMMAddressEdit", QStringLiteral("me@example.org"));
    type<QLineEdit>("wizMMSubjEdit", QStringLiteral("Reminder"));
    control<QPlainTextEdit>("wizMMBodyEdit")->setPlainText(QStringLiteral("Line one\nLine two"));
    type<QLineEdit>("wizURLEdit", QStringLiteral("https://example.org/"));
    control<QCheckBox>("IntervalCheckBox")->setChecked(true);
    control<QTimeEdit>("IBTimePicker")->setTime(QTime(7, 30));
    control<QTimeEdit>("IETimePicker")->setTime(QTime(22, 0, 5));
    type<QLineEdit>("wizCSEdit", QStringLiteral("/home/me/bell.wav"));
    control<QDateEdit>("wizDatePicker")->setDate(QDate(2027, 3, 15));
    control<QTimeEdit>("wizTimePicker")->setTime(QTime(13, 45, 10));
    control<QCheckBox>("wizRecCheckBox")->setChecked(true);
    control<QSpinBox>("wizRecMonthsEdit")->setValue(1);
    control<QSpinBox>("wizRecDaysEdit")->setValue(2);
    control<QSpinBox>("wizRecHoursEdit")->setValue(3);
    // 999, the steps' maximum, must be stored unchanged.
    control<QSpinBox>("wizRecMinutesEdit")->setValue(999);
    control<QCheckBox>("UseFinDateCheckBox")->setChecked(true);
    control<QDateEdit>("FinDatePicker")->setDate(QDate(2027, 12, 31));
    // CheckMailbox is one of the two types that keep the custom sound. Its path, URL and mail
    // fields are stored anyway.
    chooseType(EventType::CheckMailbox);
    ASSERT_EQ(runModal([this] { finish(); }), QDialog::Accepted);
    wiz->appendEvent(table);

    ASSERT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.asString(EvField::EvName), QStringLiteral("Dentist"));
    EXPECT_EQ(table.asDate(EvField::EvDate), QDate(2027, 3, 15));
    EXPECT_EQ(table.asTime(EvField::EvTime), QTime(13, 45, 10));
    EXPECT_EQ(table.asInteger(EvField::EvType), qint32(EventType::CheckMailbox));
    EXPECT_EQ(table.asInteger(EvField::EvShutType), qint32(ShutdownType::Reboot));
    EXPECT_EQ(table.asString(EvField::EvPath), QStringLiteral("/usr/bin/xclock"));
    EXPECT_EQ(table.asString(EvField::EvParam), QStringLiteral("-digital -update 1"));
    EXPECT_EQ(table.asString(EvField::EvURL), QStringLiteral("https://example.org/"));
    EXPECT_EQ(table.asString(EvField::EvMMAddress), QStringLiteral("me@example.org"));
    EXPECT_EQ(table.asString(EvField::EvMMSubj), QStringLiteral("Reminder"));
    EXPECT_EQ(table.asString(EvField::EvCS), QStringLiteral("/home/me/bell.wav"));
    EXPECT_EQ(table.asTime(EvField::EvIntBTime), QTime(7, 30));
    EXPECT_EQ(table.asTime(EvField::EvIntETime), QTime(22, 0, 5));
    EXPECT_TRUE(table.asBool(EvField::EvInterval));
    EXPECT_TRUE(table.asBool(EvField::EvInactive));
    EXPECT_TRUE(table.asBool(EvField::EvRec));
    EXPECT_EQ(table.asInteger(EvField::EvRecDays), 2);
    EXPECT_EQ(table.asInteger(EvField::EvRecHours), 3);
    EXPECT_EQ(table.asInteger(EvField::EvRecMinutes), 999);
    EXPECT_EQ(table.asInteger(EvField::EvRecMonths), 1);
    EXPECT_TRUE(table.asBool(EvField::EvDelete));
    EXPECT_EQ(table.asString(EvField::EvMMBody), QStringLiteral("Line one\nLine two"));
    EXPECT_TRUE(table.asBool(EvField::EVRecUseFinDate));
    EXPECT_EQ(table.asDate(EvField::EvRecFinDate), QDate(2027, 12, 31));
}

TEST_F(WizardFinishTest, WhatWasTypedForAFormerTypeIsStoredWithTheNewOne)
{
    const int result = runModal([this] {
        goPastType(EventType::LaunchOpen);
        // Typed on the launch page; the later change to Notification must not drop it.
        type<QLineEdit>("wizPathEdit", QStringLiteral("/usr/bin/xterm"));
        back();
        chooseType(EventType::Notification);
        next();
        finish();
    });
    ASSERT_EQ(result, QDialog::Accepted);
    wiz->appendEvent(table);

    EXPECT_EQ(table.asInteger(EvField::EvType), qint32(EventType::Notification));
    EXPECT_EQ(table.asString(EvField::EvPath), QStringLiteral("/usr/bin/xterm"));
}

// The sound page belongs to notifications and mailbox checks only: a sound
// chosen there is dropped when the type becomes a startup message.
TEST_F(WizardFinishTest, AStartupMessageKeepsNoSoundChosenForAFormerNotification)
{
    const int result = runModal([this] {
        goPastType(EventType::Notification);
        // The fake chooser answers the next browse with this path, which cfgCSButton puts into the
        // sound edit.
        files.setNextFileName(QStringLiteral("/home/me/bell.wav"));
        QTest::mouseClick(control<QToolButton>("cfgCSButton"), Qt::LeftButton);
        back();
        chooseType(EventType::StartupMessage);
        next();
        // Interval is checked so the test also shows the startup page's own setting is stored.
        control<QCheckBox>("IntervalCheckBox")->setChecked(true);
        finish();
    });
    ASSERT_EQ(result, QDialog::Accepted);
    wiz->appendEvent(table);

    EXPECT_EQ(table.asInteger(EvField::EvType), qint32(EventType::StartupMessage));
    // The sound is emptied on store because StartupMessage plays none.
    EXPECT_EQ(table.asString(EvField::EvCS), QString());
    EXPECT_TRUE(table.asBool(EvField::EvInterval));
}

TEST_F(WizardFinishTest, ANameOf300CharactersIsStoredAsItsFirst256)
{
    QString name;
    // i % 26 cycles the letters, e.g. i = 27 gives 'b', so the 300 characters are a..z repeated.
    for (int i = 0; i < 300; ++i)
        name.append(QChar(u'a' + i % 26));
    type<QLineEdit>("wizNameEdit", name);
    // The edit itself holds all 300 characters; only the stored name is cut to 256.
    ASSERT_EQ(control<QLineEdit>("wizNameEdit")->text(), name);
    ASSERT_EQ(runModal([this] { finish(); }), QDialog::Accepted);
    wiz->appendEvent(table);

    EXPECT_EQ(table.asString(EvField::EvName), name.left(256));
}

// Cancel ends the modal run with Rejected on any page; the main window
// appends only after Accepted, and the wizard has no table until then.
TEST_F(WizardFinishTest, CancelEndsTheRunRejectedAfterAnyNumberOfPages)
{
    // Cancel is tried after 0 up to kPageCount - 1 Next clicks. SetUp rebuilds the wizard each
    // round so every run starts on the welcome page.
    for (int clicks = 0; clicks < WizardFlow::kPageCount; ++clicks) {
        SCOPED_TRACE(clicks);
        SetUp();
        const int result = runModal([this, clicks] {
            for (int i = 0; i < clicks; ++i)
                next();
            // Cancel is clicked inside the modal loop, on whatever page the Next clicks reached.
            QTest::mouseClick(button("wizCalncelButton"), Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Rejected);
    }
}

} // namespace
