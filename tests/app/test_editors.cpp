// The main window's frames around the Properties dialog and the wizard: the
// snapshot, OK saving, Cancel restoring, and the firing of events while the
// dialog is open.
#include "app/TkvxForm.h"
#include "app/TrayPopupMenu.h"
#include "events/EventEdits.h"
#include "tests/app/FormFixture.h"
#include "tests/events/QtPrinters.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

#include <functional>
#include <tuple>

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so the tests can compare
// the event file byte for byte before and after an edit.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Loads the event file in folder into a fresh table through EventStore and counts its records; a
// failed load gives -1, so it never passes for an empty file.
int eventsInFile(const QString& folder)
{
    EvTable table;
    return EventStore(table, folder).LoadEvents() ? table.recordCount() : -1;
}

// Clicks the button with this object name inside dialog. ASSERT_NE in a void helper returns from
// the helper only, so a missing button records a failure naming it and the caller goes on.
void click(QWidget* dialog, const char* name)
{
    auto* button = dialog->findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// FormTest fixture whose eventFile is kalvex.dat in the fixture's folder, the folder that
// writeEvents fills and that the form made from services() reads.
class EditorsTest : public FormTest {
protected:
    QString eventFile() const { return folder.filePath(QStringLiteral("kalvex.dat")); }
};

TEST_F(EditorsTest, CancelRestoresTheTableAndLeavesTheFileAlone)
{
    writeEvents(folder.path(), {QStringLiteral("one")});
    TkvxForm form(services());
    const QByteArray before = fileBytes(eventFile());
    // Set inside the modal answer, because the lock on PropertiesOpen and both tray items holds
    // only while the dialog is up.
    bool editorsLocked = false;
    // The answer must be registered before PropItemClick, which opens the dialog modally and
    // returns only after it closes; the callback works the dialog in between.
    answerNextModal([&](QWidget* dialog) {
        editorsLocked = form.PropertiesOpen && !form.TrayPopupMenu->PropItem->isEnabled()
            && !form.TrayPopupMenu->WizItem->isEnabled();
        click(dialog, "cfgAddButton");
        click(dialog, "cfgAddButton");
        // One event from the file plus two Add clicks gives three, all in memory only until OK.
        EXPECT_EQ(form.EventCount, 3);
        click(dialog, "cfgCancelButton");
    });
    form.PropItemClick();
    EXPECT_TRUE(editorsLocked);
    EXPECT_FALSE(form.PropertiesOpen);
    EXPECT_EQ(form.EventCount, 1);
    EXPECT_EQ(form.EvTable.recordCount(), 1);
    // After Cancel the count and table are back to one, and the file still holds exactly the bytes
    // read before the dialog opened.
    EXPECT_EQ(fileBytes(eventFile()), before);
    // kb.dat is the snapshot file; the cancelled-wizard test below shows it holds the event file's
    // bytes as they were when the editor opened.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("kb.dat"))));
    EXPECT_TRUE(form.TrayPopupMenu->PropItem->isEnabled());
    EXPECT_TRUE(form.TrayPopupMenu->WizItem->isEnabled());
}

// The order chosen by a click on a column title is a view of the table, not
// an edit: Cancel keeps it, in memory and for the next start.
TEST_F(EditorsTest, CancelKeepsTheSortOrderTheUserChose)
{
    // Two events, so a change of sort direction on the name column is visible in the index name.
    writeEvents(folder.path(), {QStringLiteral("alpha"), QStringLiteral("beta")});
    {
        TkvxForm form(services());
        answerNextModal([&](QWidget* dialog) {
            auto* grid = dialog->findChild<QTableView*>(QStringLiteral("EvGrid"));
            ASSERT_NE(grid, nullptr);
            emit grid->horizontalHeader()->sectionClicked(0); // the name column, once more: descending
            click(dialog, "cfgCancelButton");
        });
        form.PropItemClick();
        // Checked both in memory and in the stored settings, since Cancel must keep the order for
        // the next start too.
        EXPECT_EQ(form.Index, QStringLiteral("DNameIndex"));
        EXPECT_EQ(storedString(QStringLiteral("Index")), QStringLiteral("DNameIndex"));
    }
    // Made after the first form's block has ended, so it reads only what the first form left in
    // the settings.
    TkvxForm restarted(services());
    EXPECT_EQ(restarted.EvTable.activeIndexName(), QStringLiteral("DNameIndex"));
}

TEST_F(EditorsTest, OkSavesSettingsThenEventsThenClockSettings)
{
    writeEvents(folder.path(), {QStringLiteral("one")});
    TkvxForm form(services());
    // Cleared after the constructor so the log holds only the writes that OK makes.
    hive.clearWriteLog();
    answerNextModal([&](QWidget* dialog) {
        click(dialog, "cfgAddButton");
        click(dialog, "cfgOkButton");
    });
    form.PropItemClick();
    EXPECT_EQ(form.EventCount, 2);
    EXPECT_EQ(eventsInFile(folder.path()), 2);
    const QStringList log = hive.writeLog();
    ASSERT_FALSE(log.isEmpty());
    // Index is the first setting written, CalWT the last, and BreakRC comes before ClockLeft in
    // the log.
    EXPECT_EQ(log.first(), QStringLiteral("Index"));
    EXPECT_EQ(log.last(), QStringLiteral("CalWT"));
    EXPECT_LT(log.indexOf(QStringLiteral("BreakRC")), log.indexOf(QStringLiteral("ClockLeft")));
    // EvNum is stored as the new count, matching the two records now in the file.
    EXPECT_EQ(storedInteger(QStringLiteral("EvNum")), 2);
}

// "Start with the desktop session" shows the user's autostart file when the
// dialog opens; OK writes the change, Cancel writes nothing.
TEST_F(EditorsTest, StartWithTheSessionShowsAndWritesTheUsersAutostartEntry)
{
    TkvxForm form(services());
    const QString override = folder.filePath(QStringLiteral("autostart/org.kalvex.Kalvex.desktop"));
    // Returns whether the box was ticked when the dialog opened, then sets it to tick and closes
    // with button, so each call checks what the previous OK or Cancel left.
    const auto run = [&form](bool tick, const char* button) {
        bool shown = false;
        answerNextModal([&](QWidget* dialog) {
            auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("cfgAutostartCheckBox"));
            ASSERT_NE(box, nullptr);
            shown = box->isChecked();
            box->setChecked(tick);
            click(dialog, button);
        });
        form.PropItemClick();
        return shown;
    };
    // No user file yet, so the box shows ticked; unticking then cancelling writes nothing.
    EXPECT_TRUE(run(false, "cfgCancelButton"));
    EXPECT_FALSE(QFile::exists(override));
    EXPECT_TRUE(run(false, "cfgOkButton"));
    // Unticked and OK writes the user's file with Hidden=true.
    EXPECT_TRUE(fileBytes(override).contains("\nHidden=true\n"));
    // The box now shows unticked; ticking and cancelling leaves the file in place.
    EXPECT_FALSE(run(true, "cfgCancelButton"));
    EXPECT_TRUE(QFile::exists(override));
    // Ticked and OK removes the user's file, so the next opening shows the box ticked again.
    EXPECT_FALSE(run(true, "cfgOkButton"));
    EXPECT_FALSE(QFile::exists(override));
    EXPECT_TRUE(run(true, "cfgOkButton"));
}

TEST_F(EditorsTest, AnEventDeletedWhileTheDialogIsOpenRefreshesItAndCancelBringsItBack)
{
    writeEvents(folder.path(), {QStringLiteral("only")});
    TkvxForm form(services());
    answerNextModal([&](QWidget* dialog) {
        // As a firing of a delete-on-completion event would.
        form.EvTable.first();
        // The deletion happens on the form while the dialog is modal; the dialog's page must
        // follow it at once.
        form.DeleteCurrentEvent();
        EXPECT_EQ(form.EventCount, 0);
        EXPECT_EQ(eventsInFile(folder.path()), 0) << "a deletion saves at once";
        auto* remove = dialog->findChild<QPushButton*>(QStringLiteral("cfgRemoveButton"));
        ASSERT_NE(remove, nullptr);
        EXPECT_FALSE(remove->isEnabled()) << "the page shows that no event is left";
        click(dialog, "cfgCancelButton");
    });
    // Cancel restores the snapshot taken at opening, so the deleted event comes back in memory.
    form.PropItemClick();
    EXPECT_EQ(form.EventCount, 1);
    EXPECT_EQ(form.EvTable.recordCount(), 1);
}

TEST_F(EditorsTest, WizardFinishAppendsSavesAndCounts)
{
    writeEvents(folder.path(), {QStringLiteral("one")});
    TkvxForm form(services());
    answerNextModal([&](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("wizNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("Water the plants"));
        auto* next = dialog->findChild<QPushButton*>(QStringLiteral("wizNextButton"));
        ASSERT_NE(next, nullptr);
        // At most 20 clicks, stopping once the wizard has closed, so a wizard that never reaches
        // Finish cannot loop forever.
        for (int page = 0; page < 20 && dialog->isVisible(); ++page)
            next->click(); // through to Finish with every default
    });
    form.WizItemClick();
    EXPECT_EQ(form.EventCount, 2);
    EXPECT_EQ(eventsInFile(folder.path()), 2);
    EXPECT_TRUE(form.TrayPopupMenu->PropItem->isEnabled());
    bool found = false;
    // Searched by name because the new record's position depends on the table's active order.
    for (int pos = 0; pos < form.EvTable.recordCount(); ++pos)
        found = found || form.EvTable.recordAt(pos).asString(EvField::EvName) == QStringLiteral("Water the plants");
    EXPECT_TRUE(found);
}

TEST_F(EditorsTest, StartedOnADamagedFileKeepsItAsideAndSavesNewEventsNormally)
{
    writeEvents(folder.path(), {QStringLiteral("one"), QStringLiteral("two")});
    // One extra byte after a valid file makes it one the form cannot load, as the zero count below
    // shows.
    const QByteArray damaged = fileBytes(eventFile()) + 'x';
    {
        QFile file(eventFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
    }
    TkvxForm form(services());
    EXPECT_EQ(form.EventCount, 0);
    // The form keeps the damaged file under a name starting kalvex.dat.damaged-; exactly one such
    // file, with the damaged bytes unchanged, is expected.
    const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("kalvex.dat.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(folder.filePath(aside[0])), damaged);

    answerNextModal([&](QWidget* dialog) {
        auto* next = dialog->findChild<QPushButton*>(QStringLiteral("wizNextButton"));
        ASSERT_NE(next, nullptr);
        for (int page = 0; page < 20 && dialog->isVisible(); ++page)
            next->click();
    });
    form.WizItemClick();
    // The wizard's event is saved into a fresh kalvex.dat holding only it, and the set-aside file
    // stays as it was.
    EXPECT_EQ(eventsInFile(folder.path()), 1);
    EXPECT_EQ(fileBytes(folder.filePath(aside[0])), damaged);
}

// A change from outside is counted, saved and planned at once, but never
// made under an open editor, whose Cancel would take it back unseen.
TEST_F(EditorsTest, OutsideChangesWaitForNoEditorAndAreSavedAtOnce)
{
    writeEvents(folder.path(), {QStringLiteral("one")});
    TkvxForm form(services());
    const QByteArray json = R"({"EvName": "two", "EvDate": "2031-01-31", "EvTime": "09:00:00", "EvType": 0})";
    // applyOutsideChange runs the given edit on the table; EventEdits::add yields an optional, and
    // has_value counts as success.
    const auto addTwo = [&](QString* error) {
        return form.applyOutsideChange(
            [&](EvTable& table, QString* why) { return EventEdits::add(table, json, why).has_value(); }, error);
    };
    QString refusedWith;
    answerNextModal([&](QWidget* dialog) {
        // Tried while the wizard is modal, so it must be refused with a reason and leave the file
        // at one event.
        EXPECT_FALSE(addTwo(&refusedWith));
        click(dialog, "wizCalncelButton");
    });
    form.WizItemClick();
    EXPECT_EQ(refusedWith, QStringLiteral("the event wizard is open; close it and try again"));
    EXPECT_EQ(eventsInFile(folder.path()), 1);

    QString error;
    // With no editor open the same change is applied, counted and saved at once: two in memory and
    // two in the file.
    ASSERT_TRUE(addTwo(&error)) << qPrintable(error);
    EXPECT_EQ(form.EventCount, 2);
    EXPECT_EQ(eventsInFile(folder.path()), 2);

    // A change that fails its checks leaves the table and the file alone.
    EXPECT_FALSE(form.applyOutsideChange(
        [](EvTable& table, QString* why) { return EventEdits::remove(table, 99, why); }, &error));
    // The refusal's message names the id, and EventCount stays at two.
    EXPECT_EQ(error, QStringLiteral("no event has the id 99"));
    EXPECT_EQ(form.EventCount, 2);
}

TEST_F(EditorsTest, CancelledWizardChangesNothingButLeavesItsSnapshot)
{
    writeEvents(folder.path(), {QStringLiteral("one")});
    TkvxForm form(services());
    const QByteArray before = fileBytes(eventFile());
    answerNextModal([](QWidget* dialog) { click(dialog, "wizCalncelButton"); });
    form.WizItemClick();
    EXPECT_EQ(form.EventCount, 1);
    EXPECT_EQ(fileBytes(eventFile()), before);
    // kb.dat equals the event file as it was before the wizard opened, and stays after Cancel.
    EXPECT_EQ(fileBytes(folder.filePath(QStringLiteral("kb.dat"))), before);
}

} // namespace

// ---- events firing while the Properties dialog is open ----------------------

namespace {

// One event of the file the tests start from.
struct FileEvent {
    QString name;
    QDate date;
    QTime time;
    bool recurs = false; // daily
    bool deleteOnCompletion = false;
};

// Builds each event as a record (append, set fields, post) and saves the table into folder through
// EventStore, failing the test if the save fails.
void writeEventFile(const QString& folder, const std::vector<FileEvent>& events)
{
    EvTable table;
    for (const FileEvent& ev : events) {
        table.append();
        table.setString(EvField::EvName, ev.name);
        table.setDate(EvField::EvDate, ev.date);
        table.setTime(EvField::EvTime, ev.time);
        table.setBool(EvField::EvRec, ev.recurs);
        // A recurring event repeats every day, so EvRecDays is 1 for it and 0 otherwise.
        table.setInteger(EvField::EvRecDays, ev.recurs ? 1 : 0);
        table.setBool(EvField::EvDelete, ev.deleteOnCompletion);
        table.post();
    }
    ASSERT_TRUE(EventStore(table, folder).SaveEvents());
}

// "name|date|time" of every event, in name order.
QStringList eventRows(const EvTable& table)
{
    QStringList rows;
    for (int pos = 0; pos < table.recordCount(); ++pos) {
        const EvRecord& r = table.recordAt(pos);
        rows.append(r.text(EvField::EvName) + u'|' + r.asDate(EvField::EvDate).toString(Qt::ISODate) + u'|'
                    + r.asTime(EvField::EvTime).toString(Qt::ISODate));
    }
    // Sorting makes the list independent of the table's active order; the name comes first in each
    // row, so this is name order.
    rows.sort();
    return rows;
}

// Reads the file in folder into a fresh table and lists it the same way, so memory and file can be
// compared row for row.
QStringList eventRowsInFile(const QString& folder)
{
    EvTable table;
    EventStore(table, folder).LoadEvents();
    return eventRows(table);
}

// The day of every firing case: Alpha and Charlie fall on it, Bravo on the next day, 2027-02-01.
const QDate kDay(2027, 1, 31);

// Selects the grid row at the record's table position, so it relies on the grid showing rows in
// table order.
void selectEvent(QWidget* dialog, const EvTable& table, const QString& name)
{
    auto* grid = child<QTableView>(dialog, "EvGrid");
    for (int pos = 0; pos < table.recordCount(); ++pos) {
        if (table.recordAt(pos).text(EvField::EvName) == name) {
            grid->selectRow(pos);
            return;
        }
    }
    ADD_FAILURE() << "no event " << name.toStdString();
}

// What the user does while the dialog is open, before the event fires: at
// the end the keyboard is in the name field of the event being edited.
using UserSteps = std::function<void(QWidget* dialog, TkvxForm& form)>;

// end(false) moves the cursor to the end without selecting, so the typed text is added: Bravo plus
// " typed" gives "Bravo typed".
void typeIntoEvent(QWidget* dialog, TkvxForm& form, const QString& event, const QString& text)
{
    selectEvent(dialog, form.EvTable, event);
    auto* name = child<QLineEdit>(dialog, "cfgEvEdit");
    name->setFocus(Qt::MouseFocusReason);
    name->end(false);
    QTest::keyClicks(name, text);
}

struct FiringCase {
    const char* name;
    FileEvent alpha; // fires at 10:00 unless removed; Bravo (tomorrow 08:00) and Charlie (11:00) stay
    UserSteps steps;
    QString currentAfterFiring; // the event the page shows, as the name field shows it
    bool keyboardToTheGrid; // the edited event went away
    // Sorted eventRows expected in memory and in the file after OK; afterCancel is the same after
    // Cancel.
    QStringList afterOk;
    QStringList afterCancel;
    // The time the alarm must be armed for once the dialog has closed, after OK or after Cancel.
    QTime alarmAfterOk;
    QTime alarmAfterCancel;
};

// Lets gtest print a case by its name.
void PrintTo(const FiringCase& c, std::ostream* out) { *out << c.name; }

enum class Close { Ok, Cancel };

// Each parameter pairs one firing case with closing by OK or by Cancel.
class FiringWhileOpen : public EditorsTest, public ::testing::WithParamInterface<std::tuple<FiringCase, Close>> { };

// Bravo and Charlie as eventRows shows them when nothing has touched them.
const QString kBravo = QStringLiteral("Bravo|2027-02-01|08:00:00");
const QString kCharlie = QStringLiteral("Charlie|2027-01-31|11:00:00");

// The user works in the dialog, the next event fires, the user types once
// more and closes the dialog with OK or Cancel. OK keeps the edits and the
// firing's effects; Cancel keeps only the firing's effects; memory and the
// event file agree either way, and the alarm is armed for what is next.
TEST_P(FiringWhileOpen, EditsStayWithTheirEventAndCloseKeepsTheFiring)
{
    const auto& [c, close] = GetParam();
    // The clock stands one minute before Alpha is due.
    time.set(QDateTime(kDay, QTime(9, 59)));
    writeEventFile(folder.path(), {c.alpha, {QStringLiteral("Bravo"), kDay.addDays(1), QTime(8, 0)},
                                   {QStringLiteral("Charlie"), kDay, QTime(11, 0)}});
    TkvxForm form(services());
    // Arms the alarm for the next event, as the start-up pass would.
    form.ScheduleNextEvent(); // as the start-up pass does

    QString currentAfterFiring;
    bool gridHasKeyboard = false;
    answerNextModal([&](QWidget* dialog) {
        // Makes the dialog the active window so setFocus takes effect and focusWidget reports the
        // widget inside it.
        QApplication::setActiveWindow(dialog);
        c.steps(dialog, form);

        // The alarm goes off at the time it is armed for.
        ASSERT_TRUE(form.AlarmClock.isEnabled());
        // The clock is moved to the pending event's date at the armed time before the alarm is
        // emitted.
        time.set(QDateTime(form.pendingEvent().EvDate, form.AlarmClock.alarmTime()));
        emit form.AlarmClock.alarm();

        currentAfterFiring = child<QLineEdit>(dialog, "cfgEvEdit")->text();
        EXPECT_EQ(form.EvTable.asString(EvField::EvName), currentAfterFiring) << "the page shows the current event";
        gridHasKeyboard = QApplication::focusWidget() == child<QTableView>(dialog, "EvGrid");
        // The "!" goes to whatever has focus: the name field when the edited event is still there,
        // giving "Bravo typed!" after OK, or the grid when it went away.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));
        click(dialog, close == Close::Ok ? "cfgOkButton" : "cfgCancelButton");
    });
    form.PropItemClick();

    EXPECT_EQ(currentAfterFiring, c.currentAfterFiring);
    EXPECT_EQ(gridHasKeyboard, c.keyboardToTheGrid);
    const QStringList expected = close == Close::Ok ? c.afterOk : c.afterCancel;
    EXPECT_EQ(eventRows(form.EvTable), expected);
    EXPECT_EQ(eventRowsInFile(folder.path()), expected) << "the event file holds what memory holds";
    // EventCount must agree with the table whichever way the dialog closed.
    EXPECT_EQ(form.EventCount, form.EvTable.recordCount());
    EXPECT_TRUE(form.AlarmClock.isEnabled());
    EXPECT_EQ(form.AlarmClock.alarmTime(), close == Close::Ok ? c.alarmAfterOk : c.alarmAfterCancel);
}

// Five cases, each run with OK and with Cancel. A daily Alpha moves on to 2027-02-01 10:00 either
// way, and the alarm goes to Charlie at 11:00; a delete-on-completion Alpha is gone either way,
// and the page falls to Bravo.
INSTANTIATE_TEST_SUITE_P(Cases, FiringWhileOpen,
    ::testing::Combine(
        ::testing::Values(
            FiringCase{"another_event_recurs",
                       {QStringLiteral("Alpha"), kDay, QTime(10, 0), true},
                       [](QWidget* d, TkvxForm& f) { typeIntoEvent(d, f, QStringLiteral("Bravo"), QStringLiteral(" typed")); },
                       QStringLiteral("Bravo typed"),
                       false,
                       {QStringLiteral("Alpha|2027-02-01|10:00:00"), QStringLiteral("Bravo typed!|2027-02-01|08:00:00"),
                        kCharlie},
                       {QStringLiteral("Alpha|2027-02-01|10:00:00"), kBravo, kCharlie},
                       QTime(11, 0),
                       QTime(11, 0)},
            FiringCase{"the_edited_event_recurs",
                       {QStringLiteral("Alpha"), kDay, QTime(10, 0), true},
                       [](QWidget* d, TkvxForm& f) { typeIntoEvent(d, f, QStringLiteral("Alpha"), QStringLiteral(" typed")); },
                       QStringLiteral("Alpha typed"),
                       false,
                       {QStringLiteral("Alpha typed!|2027-02-01|10:00:00"), kBravo, kCharlie},
                       {QStringLiteral("Alpha|2027-02-01|10:00:00"), kBravo, kCharlie},
                       QTime(11, 0),
                       QTime(11, 0)},
            FiringCase{"the_edited_event_is_deleted",
                       {QStringLiteral("Alpha"), kDay, QTime(10, 0), false, true},
                       [](QWidget* d, TkvxForm& f) { typeIntoEvent(d, f, QStringLiteral("Alpha"), QStringLiteral(" typed")); },
                       QStringLiteral("Bravo"),
                       true,
                       {kBravo, kCharlie},
                       {kBravo, kCharlie},
                       QTime(11, 0),
                       QTime(11, 0)},
            FiringCase{"the_pending_event_removed",
                       {QStringLiteral("Alpha"), kDay, QTime(10, 0)},
                       [](QWidget* d, TkvxForm& f) {
                           // Alpha is removed in the dialog before it fires, so after OK it is
                           // gone and the alarm is on Bravo's 08:00; Cancel brings Alpha back
                           // unchanged.
                           selectEvent(d, f.EvTable, QStringLiteral("Alpha"));
                           click(d, "cfgRemoveButton");
                           typeIntoEvent(d, f, QStringLiteral("Bravo"), QStringLiteral(" typed"));
                       },
                       QStringLiteral("Bravo typed"),
                       false,
                       {QStringLiteral("Bravo typed!|2027-02-01|08:00:00"), kCharlie},
                       {QStringLiteral("Alpha|2027-01-31|10:00:00"), kBravo, kCharlie},
                       QTime(8, 0),
                       QTime(8, 0)},
            FiringCase{"an_added_event_due_before_ok",
                       {QStringLiteral("Alpha"), kDay, QTime(10, 0)},
                       [](QWidget* d, TkvxForm&) {
                           // Adds an event named New, due before Alpha and deleted on completion;
                           // neither OK nor Cancel leaves it, and the alarm stays on Alpha's
                           // 10:00.
                           click(d, "cfgAddButton");
                           QTest::keyClicks(child<QLineEdit>(d, "cfgEvEdit"), QStringLiteral("New"));
                           child<QCheckBox>(d, "cfgDelCheckBox")->setChecked(true);
                           // 09:59:30 is thirty seconds after the clock's 09:59 and before Alpha's
                           // 10:00.
                           child<QTimeEdit>(d, "cfgTimePicker")->setTime(QTime(9, 59, 30));
                           child<QLineEdit>(d, "cfgEvEdit")->setFocus(Qt::MouseFocusReason);
                       },
                       QStringLiteral("Charlie"),
                       true,
                       {QStringLiteral("Alpha|2027-01-31|10:00:00"), kBravo, kCharlie},
                       {QStringLiteral("Alpha|2027-01-31|10:00:00"), kBravo, kCharlie},
                       QTime(10, 0),
                       QTime(10, 0)}),
        ::testing::Values(Close::Ok, Close::Cancel)),
    [](const auto& info) {
        // Test names are the case name plus _ok or _cancel, for example
        // the_edited_event_recurs_cancel.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == Close::Ok ? "_ok" : "_cancel");
    });

} // namespace
