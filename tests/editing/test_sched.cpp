// The schedule dialog: built from the current record, written back on OK,
// opened from the events page's "&Schedule..." button.
#include "CfgFixture.h"

#include "editing/CfgEventsSheet.h"
#include "editing/TSchedForm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class SchedTest : public CfgFixture {
protected:
    // A recurring event, current in the table.
    void addRecurring(bool useFinDate)
    {
        // The recurrence fields are written in one edit and post, so the record is back in browse
        // state before any dialog reads it. Minutes are never set here, which is what the load
        // test's "a null step shows 0" relies on.
        addEvent(QStringLiteral("r"), QDate(2027, 3, 1));
        table.edit();
        table.setBool(EvField::EvRec, true);
        table.setInteger(EvField::EvRecMonths, 1);
        table.setInteger(EvField::EvRecDays, 2);
        table.setInteger(EvField::EvRecHours, 3);
        table.setBool(EvField::EVRecUseFinDate, useFinDate);
        // The finish date is stored even when the flag is off. This lets the load test tell
        // whether the dialog shows this date or the event's own date.
        table.setDate(EvField::EvRecFinDate, QDate(2028, 12, 31));
        table.post();
    }

    // The four step spin boxes, in month, day, hour, minute order.
    std::vector<QSpinBox*> steps(TSchedForm& d)
    {
        return { d.RecMonthsEdit, d.RecDaysEdit, d.RecHoursEdit, d.RecMinutesEdit };
    }

    // Clicks "&Schedule..." and lets `answer` work the dialog it opens.
    void runScheduleDialog(const std::function<void(TSchedForm&)>& answer)
    {
        // Checked after the click returns, so a dialog that never opened, or whose answer never
        // ran, fails the test.
        bool answered = false;
        // A zero-delay timer only runs once the event loop turns. That happens inside the loop the
        // click starts, so the dialog is already the active modal widget when this runs.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<TSchedForm*>(modal);
            // If something else is modal, it is closed so the click below can return instead of
            // waiting for ever.
            if (!dialog) {
                ADD_FAILURE() << "no schedule dialog open";
                if (modal)
                    modal->close();
                return;
            }
            // The dialog must be owned by the configuration form.
            EXPECT_EQ(dialog->parentWidget(), form.get());
            answer(*dialog);
            answered = true;
            // If `answer` left the dialog open, rejecting it ends the modal loop so the click
            // returns.
            if (dialog->isVisible())
                dialog->reject();
        });
        QTest::mouseClick(form->cfgEventsSheet->ScheduleButton, Qt::LeftButton);
        EXPECT_TRUE(answered);
    }
};

// Equal minimum and maximum sizes of 333 by 144 make the dialog fixed.
TEST_F(SchedTest, IsAFixedDialogWithItsCaptions)
{
    addRecurring(false);
    TSchedForm dialog(table, QDate(2027, 3, 1), help);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Schedule"));
    EXPECT_EQ(dialog.minimumSize(), QSize(333, 144));
    EXPECT_EQ(dialog.maximumSize(), QSize(333, 144));
    EXPECT_TRUE(dialog.OKButton->isDefault());
    EXPECT_EQ(dialog.UseFinDateCheckBox->text(), QStringLiteral("&Recur till"));
    QStringList captions;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        captions.append((label->buddy() ? label->buddy()->objectName() + QLatin1Char('=') : QString()) + label->text());
    for (const char* caption : { "RecMonthsEdit=&month(s)", "RecDaysEdit=&day(s)", "RecHoursEdit=&hour(s)",
             "RecMinutesEdit=mi&nute(s)", "Interval", "Finish date" })
        EXPECT_TRUE(captions.contains(QString::fromLatin1(caption))) << caption;
    for (const char* name : { "RecMonthsEdit", "RecDaysEdit", "RecHoursEdit", "RecMinutesEdit", "UseFinDateCheckBox",
             "FinDatePicker", "OKButton", "CancelButton", "HelpButton" })
        EXPECT_NE(dialog.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;

    QTest::mouseClick(dialog.HelpButton, Qt::LeftButton);
    // The fake help records each context it is asked for; one click must give exactly the single
    // context 19.
    EXPECT_EQ(help.contexts, QList<int> { 19 });
}

TEST_F(SchedTest, LoadsTheRecurrenceOfTheCurrentEvent)
{
    struct Case {
        const char* name;
        bool useFinDate;
        QDate shown;
    };
    const Case cases[] = {
        { "without a finish date: the event's date", false, QDate(2027, 3, 1) },
        { "with a finish date: that date", true, QDate(2028, 12, 31) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied each round, so addRecurring's event is the only and current record.
        table.emptyTable();
        addRecurring(c.useFinDate);
        // The date passed is the event's date. With the flag off the picker shows it (2027-03-01),
        // not the stored 2028-12-31.
        TSchedForm dialog(table, QDate(2027, 3, 1), help);
        EXPECT_EQ(dialog.RecMonthsEdit->value(), 1);
        EXPECT_EQ(dialog.RecDaysEdit->value(), 2);
        EXPECT_EQ(dialog.RecHoursEdit->value(), 3);
        EXPECT_EQ(dialog.RecMinutesEdit->value(), 0) << "a null step shows 0";
        EXPECT_EQ(dialog.UseFinDateCheckBox->isChecked(), c.useFinDate);
        EXPECT_EQ(dialog.FinDatePicker->isEnabled(), c.useFinDate);
        EXPECT_EQ(dialog.FinDatePicker->date(), c.shown);
        // Toggling the check box must flip the picker's enabled state in both directions.
        dialog.UseFinDateCheckBox->setChecked(!c.useFinDate);
        EXPECT_EQ(dialog.FinDatePicker->isEnabled(), !c.useFinDate);
    }
}

TEST_F(SchedTest, StepsTakeAtMostThreeDigits)
{
    addRecurring(false);
    TSchedForm dialog(table, QDate(2027, 3, 1), help);
    dialog.show();
    for (QSpinBox* step : steps(dialog)) {
        EXPECT_EQ(step->minimum(), 0);
        EXPECT_EQ(step->maximum(), 999);
        step->setFocus();
        // Typing "1234" over the selected value keeps 123, because the 999 maximum allows only
        // three digits.
        step->selectAll();
        QTest::keyClicks(step, QStringLiteral("1234"));
        EXPECT_EQ(step->value(), 123) << step->objectName().toStdString();
    }
}

TEST_F(SchedTest, EscDoesNotCloseTheCloseBoxCancels)
{
    addRecurring(false);
    TSchedForm dialog(table, QDate(2027, 3, 1), help);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // A result of -1 set beforehand proves that Rejected afterwards comes from close(), not from a
    // leftover value.
    dialog.setResult(-1);
    // Esc must leave the dialog open; only the close request below ends it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(SchedTest, OkStoresTheStepsTheFinishDateAndTheFlag)
{
    addRecurring(false);
    openDialog();
    EXPECT_TRUE(form->cfgEventsSheet->ScheduleButton->isEnabled());
    runScheduleDialog([](TSchedForm& d) {
        d.RecMinutesEdit->setValue(45);
        // 999, the maximum, is accepted and stored unchanged.
        d.RecMonthsEdit->setValue(999);
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
    });
    // OK must leave the table posted, not in edit state.
    EXPECT_EQ(table.state(), EvTable::State::Browse) << "posted";
    EXPECT_EQ(table.asInteger(EvField::EvRecMonths), 999);
    EXPECT_EQ(table.asInteger(EvField::EvRecDays), 2);
    EXPECT_EQ(table.asInteger(EvField::EvRecHours), 3);
    EXPECT_EQ(table.asInteger(EvField::EvRecMinutes), 45);
    EXPECT_FALSE(table.isNull(EvField::EvRecMinutes));
    EXPECT_FALSE(table.asBool(EvField::EVRecUseFinDate));
    // With the flag off the picker showed the event's date, 2027-03-01, and that is what gets
    // stored.
    EXPECT_EQ(table.asDate(EvField::EvRecFinDate), QDate(2027, 3, 1))
        << "the finish date shown is stored even when unused";
}

TEST_F(SchedTest, TheFinishDateOfferedIsTheOneThePageShows)
{
    addRecurring(false);
    openDialog();
    // The page's date is posted as it changes, so the dialog sees it either way.
    form->cfgEventsSheet->cfgDatePicker->setDate(QDate(2027, 7, 14));
    runScheduleDialog([](TSchedForm& d) {
        EXPECT_EQ(d.FinDatePicker->date(), QDate(2027, 7, 14));
        d.UseFinDateCheckBox->setChecked(true);
        d.FinDatePicker->setDate(QDate(2027, 12, 24));
        // Accepting directly must store the same way as clicking OK.
        d.accept();
    });
    EXPECT_TRUE(table.asBool(EvField::EVRecUseFinDate));
    EXPECT_EQ(table.asDate(EvField::EvRecFinDate), QDate(2027, 12, 24));
}

TEST_F(SchedTest, CancelLeavesTheRecurrenceAsItWas)
{
    addRecurring(true);
    // A full record snapshot, compared whole after each way of closing.
    const EvRecord before = table.currentRecord();
    openDialog();
    // The unary plus turns both captureless lambdas into plain function pointers, so they share
    // one type in the initializer list.
    for (auto close : { +[](TSchedForm& d) { QTest::mouseClick(d.CancelButton, Qt::LeftButton); },
             +[](TSchedForm& d) { d.close(); } }) {
        runScheduleDialog([close](TSchedForm& d) {
            for (QSpinBox* step : { d.RecMonthsEdit, d.RecDaysEdit, d.RecHoursEdit, d.RecMinutesEdit })
                step->setValue(7);
            d.UseFinDateCheckBox->setChecked(false);
            close(d);
        });
        EXPECT_EQ(table.state(), EvTable::State::Browse);
        EXPECT_TRUE(table.currentRecord() == before);
    }
}

// An event fires while the schedule dialog is open: the scheduler moves the
// cursor to it, or deletes the event being edited.
TEST_F(SchedTest, OkStoresIntoTheEventItWasOpenedForEvenAfterAFiring)
{
    struct Case {
        const char* name;
        bool deleteEdited;
    };
    for (const Case& c : { Case { "cursor moved away", false }, Case { "edited event deleted", true } }) {
        SCOPED_TRACE(c.name);
        table.emptyTable();
        addRecurring(false);
        // addEvent leaves the new record current, so the edited event's id is taken first and
        // located again before opening.
        const quint64 edited = table.currentId();
        const quint64 other = addEvent(QStringLiteral("s"), QDate(2027, 3, 2));
        const EvRecord otherBefore = table.recordAt(table.positionOf(other));
        table.locateId(edited);
        openDialog();
        // The firing is simulated from inside the open dialog: either the edited event is deleted
        // or the cursor is moved to the other one.
        runScheduleDialog([&](TSchedForm& d) {
            if (c.deleteEdited)
                DeleteCurrentEvent();
            else
                table.locateId(other);
            d.RecMinutesEdit->setValue(45);
            d.accept();
        });
        // The other event must be untouched: OK may not write into whichever record happens to be
        // current.
        EXPECT_TRUE(table.recordAt(table.positionOf(other)) == otherBefore);
        if (!c.deleteEdited) {
            // The cursor returns to the edited event, and the page shows its name "r".
            EXPECT_EQ(table.currentId(), edited);
            EXPECT_EQ(table.asInteger(EvField::EvRecMinutes), 45);
            EXPECT_EQ(form->cfgEventsSheet->cfgEvEdit->text(), QStringLiteral("r"));
        }
        // Destroys the form before the next case empties the table and opens it again.
        form.reset();
    }
}

} // namespace
