// Editing on the events page: the type change, the controls that follow the
// cursor, pending and posted changes, the startup window, files and sounds.
#include "EventsPageFixture.h"

#include <functional>

namespace {

// Which panel each type brings to the front, and which of the time and
// custom-sound controls it uses; the type change clears the new type's own
// parameters and leaves everything else, pending.
TEST_F(EventsPageTest, ATypeChangeShowsTheTypesPanelAndClearsItsParameters)
{
    struct Case {
        int type;
        const char* panel;
        bool time;
        bool sound;
        std::vector<EvField> cleared;
    };
    const Case cases[] = {
        { 0, "cfgNoneSheet", true, true, {} },
        { 1, "cfgAppSheet", true, false, { EvField::EvPath, EvField::EvParam } },
        { 2, "cfgShutSheet", true, false, {} },
        { 3, "cfgNoneSheet", true, true, {} },
        { 4, "cfgStartupSheet", false, true, {} },
        { 5, "cfgNoneSheet", true, false, {} },
        { 6, "cfgMMSheet", true, false, { EvField::EvMMAddress, EvField::EvMMSubj } },
        { 7, "cfgURLSheet", true, false, { EvField::EvURL } },
    };
    const std::vector<EvField> parameters { EvField::EvPath, EvField::EvParam, EvField::EvURL, EvField::EvMMAddress,
        EvField::EvMMSubj, EvField::EvMMBody, EvField::EvCS };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        table.emptyTable();
        // Start from a type other than the new one, so that the list changes.
        addFullEvent(QStringLiteral("e"), c.type == 4 ? 6 : 4);
        openDialog();
        sheet().cfgTypeCombo->setCurrentIndex(c.type);

        EXPECT_EQ(table.state(), EvTable::State::Edit) << "the change is left pending";
        EXPECT_EQ(table.asInteger(EvField::EvType), c.type);
        for (EvField f : parameters) {
            const bool cleared = std::find(c.cleared.begin(), c.cleared.end(), f) != c.cleared.end();
            EXPECT_EQ(table.asString(f).isEmpty(), cleared) << EvFieldCatalog::name(f).toStdString();
        }
        EXPECT_EQ(table.asInteger(EvField::EvShutType), c.type == 2 ? 0 : 3);
        EXPECT_EQ(panels().cfgShutTypeCombo->currentIndex(), c.type == 2 ? 0 : 3);

        QWidget* front = control<QWidget>(c.panel);
        EXPECT_EQ(panels().currentWidget(), front);
        EXPECT_TRUE(front->isEnabled());
        for (QWidget* panel : panels().parameterPanels())
            EXPECT_EQ(panel->isEnabled(), panel == front) << panel->objectName().toStdString();
        EXPECT_EQ(sheet().cfgTimePicker->isEnabled(), c.time);
        EXPECT_EQ(sheet().cfgCSEdit->isEnabled(), c.sound);
        EXPECT_EQ(sheet().cfgCSButton->isEnabled(), c.sound);
        EXPECT_EQ(sheet().cfgCSTestButton->isEnabled(), c.sound);
        // The panel's edits show the cleared fields.
        EXPECT_EQ(panels().cfgPathEdit->text(), table.asString(EvField::EvPath));
        EXPECT_EQ(panels().cfgURLEdit->text(), table.asString(EvField::EvURL));
        form.reset();
        table.cancel();
    }
}

TEST_F(EventsPageTest, MovingTheCursorShowsEachEventsTypeAndValues)
{
    addFullEvent(QStringLiteral("a startup"), 4);
    table.edit();
    table.setBool(EvField::EvInterval, true);
    table.setTime(EvField::EvIntBTime, QTime(8, 0));
    table.setTime(EvField::EvIntETime, QTime(9, 30));
    table.post();
    addFullEvent(QStringLiteral("b startup"), 4);
    table.edit();
    table.setTime(EvField::EvIntBTime, QTime(10, 0));
    table.setTime(EvField::EvIntETime, QTime(11, 0));
    table.post();
    addFullEvent(QStringLiteral("c shutdown"), 2);
    addFullEvent(QStringLiteral("d mail"), 6);
    openDialog();

    EXPECT_TRUE(panels().IntervalCheckBox->isChecked());
    EXPECT_EQ(panels().IBTimePicker->time(), QTime(8, 0));
    EXPECT_EQ(panels().IETimePicker->time(), QTime(9, 30));
    EXPECT_TRUE(panels().IBTimePicker->isEnabled());
    EXPECT_FALSE(sheet().cfgTimePicker->isEnabled());

    table.next();
    EXPECT_FALSE(panels().IntervalCheckBox->isChecked());
    EXPECT_EQ(panels().IBTimePicker->time(), QTime(10, 0));
    EXPECT_EQ(panels().IETimePicker->time(), QTime(11, 0));
    EXPECT_FALSE(panels().IBTimePicker->isEnabled());
    EXPECT_FALSE(panels().IETimePicker->isEnabled());

    table.next();
    EXPECT_EQ(panels().currentWidget(), panels().cfgShutSheet);
    EXPECT_EQ(panels().cfgShutTypeCombo->currentIndex(), 3);
    EXPECT_TRUE(sheet().cfgTimePicker->isEnabled());

    table.next();
    EXPECT_EQ(panels().currentWidget(), panels().cfgMMSheet);
    EXPECT_EQ(sheet().cfgEvEdit->text(), QStringLiteral("d mail"));
    EXPECT_EQ(panels().MMBodyDBMemo->toPlainText(), QStringLiteral("EvMMBody value"));
    EXPECT_EQ(sheet().cfgTypeCombo->currentIndex(), 6);
    EXPECT_EQ(table.state(), EvTable::State::Browse) << "showing an event changes nothing";
}

TEST_F(EventsPageTest, EditsArePendingOrPostedAsEachControlDoes)
{
    const quint64 early = addEvent(QStringLiteral("early"), QDate(2027, 3, 1));
    addEvent(QStringLiteral("late"), QDate(2027, 5, 1));
    table.setActiveIndex(EvIndex::ADateIndex);
    table.locateId(early);
    openDialog();

    // Text, check boxes and the shutdown type are left pending ...
    sheet().cfgEvEdit->setText(QStringLiteral("renamed"));
    sheet().cfgDelCheckBox->setChecked(true);
    EXPECT_EQ(table.state(), EvTable::State::Edit);
    EXPECT_EQ(table.asString(EvField::EvName), QStringLiteral("renamed"));
    EXPECT_EQ(table.recordAt(0).text(EvField::EvName), QStringLiteral("early"));

    // ... the date is posted at once, with the pending edits, and the record
    // takes its new place.
    sheet().cfgDatePicker->setDate(QDate(2027, 6, 1));
    EXPECT_EQ(table.state(), EvTable::State::Browse);
    EXPECT_EQ(table.recNo(), 1);
    EXPECT_EQ(table.recordAt(1).text(EvField::EvName), QStringLiteral("renamed"));
    EXPECT_TRUE(table.recordAt(1).asBool(EvField::EvDelete));

    sheet().cfgTimePicker->setTime(QTime(7, 45, 10));
    EXPECT_EQ(table.state(), EvTable::State::Browse);
    EXPECT_EQ(table.asTime(EvField::EvTime), QTime(7, 45, 10));
}

TEST_F(EventsPageTest, RecurringEnablesTheScheduleButton)
{
    addEvent(QStringLiteral("e"));
    openDialog();
    EXPECT_FALSE(sheet().ScheduleButton->isEnabled());
    sheet().cfgRecDBCheckBox->setChecked(true);
    EXPECT_TRUE(sheet().ScheduleButton->isEnabled());
    EXPECT_TRUE(table.asBool(EvField::EvRec));
    EXPECT_EQ(table.state(), EvTable::State::Edit);
    sheet().cfgRecDBCheckBox->setChecked(false);
    EXPECT_FALSE(sheet().ScheduleButton->isEnabled());
}

TEST_F(EventsPageTest, TheStartupWindowCannotEndBeforeItBegins)
{
    addEvent(QStringLiteral("s"), QDate(2027, 3, 1), QTime(12, 0), 4);
    openDialog();
    panels().IntervalCheckBox->setChecked(true);
    EXPECT_TRUE(table.asBool(EvField::EvInterval));
    EXPECT_EQ(table.state(), EvTable::State::Browse) << "Interval is posted";
    EXPECT_TRUE(panels().IBTimePicker->isEnabled());
    EXPECT_TRUE(panels().IETimePicker->isEnabled());

    panels().IBTimePicker->setTime(QTime(10, 0));
    panels().IETimePicker->setTime(QTime(9, 0));
    EXPECT_EQ(panels().IETimePicker->time(), QTime(10, 0));
    EXPECT_EQ(table.asTime(EvField::EvIntETime), QTime(10, 0));
    EXPECT_EQ(table.state(), EvTable::State::Browse);

    // Moving Begin past End is stored as entered.
    panels().IBTimePicker->setTime(QTime(11, 0));
    EXPECT_EQ(table.asTime(EvField::EvIntBTime), QTime(11, 0));
    EXPECT_EQ(table.asTime(EvField::EvIntETime), QTime(10, 0));

    panels().IntervalCheckBox->setChecked(false);
    EXPECT_FALSE(panels().IBTimePicker->isEnabled());
    EXPECT_FALSE(table.asBool(EvField::EvInterval));
}

TEST_F(EventsPageTest, BrowseStoresTheChosenPathAndCancelKeepsTheOldOne)
{
    const QString path = QStringLiteral("/home/u/My \"loud\" sounds/it's a bell.wav");
    struct Case {
        const char* button;
        EvField field;
        const char* dialog;
        const char* filter;
        const char* ext;
    };
    const Case cases[] = {
        { "cfgCSButton", EvField::EvCS, "WAVOpenDialog", "Sound files|*.wav", "wav" },
        { "cfgPathButton", EvField::EvPath, "PathOpenDialog", "All files|*.*", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        table.emptyTable();
        addEvent(QStringLiteral("e"), QDate(2027, 3, 1), QTime(12, 0), c.field == EvField::EvPath ? 1 : 0);
        table.edit();
        table.setString(c.field, QStringLiteral("old.wav"));
        table.post();
        openDialog();
        files.requests.clear();

        QTest::mouseClick(control<QToolButton>(c.button), Qt::LeftButton);
        EXPECT_EQ(table.asString(c.field), QStringLiteral("old.wav"));
        EXPECT_EQ(table.state(), EvTable::State::Browse);

        files.setNextFileName(path);
        QTest::mouseClick(control<QToolButton>(c.button), Qt::LeftButton);
        EXPECT_EQ(table.asString(c.field), path);
        EXPECT_EQ(table.state(), EvTable::State::Browse) << "a chosen file is posted";
        auto* edit = c.field == EvField::EvCS ? sheet().cfgCSEdit : panels().cfgPathEdit;
        EXPECT_EQ(edit->text(), path);

        ASSERT_EQ(files.requests.size(), 2);
        EXPECT_EQ(files.requests[1].dialogName, QString::fromLatin1(c.dialog));
        EXPECT_EQ(files.requests[1].filter, QString::fromLatin1(c.filter));
        EXPECT_EQ(files.requests[1].defaultExt, QString::fromLatin1(c.ext));
        form.reset();
    }
}

// Answers with a file after letting an event fire, as a modal file dialog's
// own event loop would.
class FiringFileChooser final : public OpenFileChooser {
public:
    QString chooseFile(QWidget*, const Request&) override
    {
        whileOpen();
        return QStringLiteral("/sounds/chosen.wav");
    }
    std::function<void()> whileOpen;
};

TEST_F(EventsPageTest, AFileChosenWhileAnEventFiresGoesToTheEventItWasChosenFor)
{
    const quint64 edited = addEvent(QStringLiteral("a"));
    const quint64 fired = addEvent(QStringLiteral("b"));
    table.locateId(edited);
    FiringFileChooser chooser;
    chooser.whileOpen = [&] { table.locateId(fired); };
    TcfgForm dialog(EditingContext { table, settings, eventCount, sound, time, help, chooser, 16 });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    QTest::mouseClick(dialog.cfgEventsSheet->cfgCSButton, Qt::LeftButton);
    EXPECT_EQ(table.currentId(), edited);
    EXPECT_EQ(table.asString(EvField::EvCS), QStringLiteral("/sounds/chosen.wav"));
    EXPECT_TRUE(table.recordAt(table.positionOf(fired)).isNull(EvField::EvCS));

    // The event it was chosen for is gone: nothing is written anywhere.
    chooser.whileOpen = [&] { table.deleteRecord(); };
    QTest::mouseClick(dialog.cfgEventsSheet->cfgCSButton, Qt::LeftButton);
    ASSERT_EQ(table.recordCount(), 1);
    EXPECT_TRUE(table.recordAt(0).isNull(EvField::EvCS));
}

TEST_F(EventsPageTest, TestPlaysTheSoundTheEventShows)
{
    addEvent(QStringLiteral("e"));
    openDialog();
    QTest::mouseClick(sheet().cfgCSTestButton, Qt::LeftButton);
    const QString typed = QStringLiteral("/tmp/a b/\"quoted\".wav");
    sheet().cfgCSEdit->setText(typed);
    QTest::mouseClick(sheet().cfgCSTestButton, Qt::LeftButton);
    EXPECT_EQ(sound.calls(),
        (QList<FakeSoundPlayer::Call> {
            { FakeSoundPlayer::Kind::Async, QString() }, { FakeSoundPlayer::Kind::Async, typed } }));
}

TEST_F(EventsPageTest, ANameIsCutToTheFieldWidth)
{
    addEvent(QStringLiteral("e"));
    openDialog();
    const QString longName = QString(300, QLatin1Char('x'));
    EXPECT_EQ(sheet().cfgEvEdit->maxLength(), 256);
    sheet().cfgEvEdit->setFocus();
    sheet().cfgEvEdit->setText(QString());
    QTest::keyClicks(sheet().cfgEvEdit, longName);
    table.post();
    EXPECT_EQ(table.asString(EvField::EvName), longName.left(256));
    for (QLineEdit* edit : { panels().cfgPathEdit, panels().cfgParamEdit, panels().MMAddressEdit, panels().MMSubjEdit,
             panels().cfgURLEdit, sheet().cfgCSEdit })
        EXPECT_EQ(edit->maxLength(), 256) << edit->objectName().toStdString();
}

TEST_F(EventsPageTest, AChangedShutdownTypeIsPostedByTheNextCursorMove)
{
    const quint64 shutdown = addEvent(QStringLiteral("a"), QDate(2027, 3, 1), QTime(12, 0), 2);
    addEvent(QStringLiteral("b"));
    openDialog();
    panels().cfgShutTypeCombo->setCurrentIndex(1);
    EXPECT_EQ(table.state(), EvTable::State::Edit);
    table.next();
    EXPECT_EQ(table.recordAt(table.positionOf(shutdown)).asInteger(EvField::EvShutType), 1);
}

} // namespace
