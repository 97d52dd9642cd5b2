// The events page: its controls, the empty and editing states, Add, Remove,
// and refreshes caused from outside while the dialog is open.
#include "EventsPageFixture.h"

namespace {

TEST_F(EventsPageTest, EveryControlHasItsNameCaptionAndAccelerator)
{
    openDialog();
    struct Named {
        const char* name;
        const char* caption;
    };
    const Named buttons[] = {
        { "cfgInactiveCheckBox", "Inacti&ve" },
        { "cfgDelCheckBox", "Delete on co&mpletion" },
        { "cfgRecDBCheckBox", "Re&curring" },
        { "ScheduleButton", "&Schedule..." },
        { "cfgAddButton", "&Add" },
        { "cfgRemoveButton", "&Remove" },
        { "IntervalCheckBox", "Interva&l" },
    };
    for (const Named& b : buttons)
        EXPECT_EQ(control<QAbstractButton>(b.name)->text(), QString::fromLatin1(b.caption)) << b.name;

    const Named labelled[] = {
        { "cfgEvEdit", "&Name" },
        { "cfgTypeCombo", "Ty&pe" },
        { "cfgDatePicker", "&Date" },
        { "cfgTimePicker", "&Time" },
        { "cfgPathEdit", "Pat&h" },
        { "cfgParamEdit", "Param&eters" },
        { "cfgShutTypeCombo", "Shutdo&wn type" },
        { "IBTimePicker", "&Begin" },
        { "IETimePicker", "E&nd" },
        { "MMAddressEdit", "T&o" },
        { "MMSubjEdit", "Su&bject" },
        { "MMBodyDBMemo", "Messa&ge" },
        { "cfgURLEdit", "UR&L" },
    };
    QStringList accelerated;
    for (const QLabel* label : form->findChildren<QLabel*>()) {
        if (label->buddy() && label->text().contains(QLatin1Char('&')))
            accelerated.append(label->buddy()->objectName() + QLatin1Char('=') + label->text());
    }
    for (const Named& l : labelled)
        EXPECT_TRUE(
            accelerated.contains(QString::fromLatin1(l.name) + QLatin1Char('=') + QString::fromLatin1(l.caption)))
            << l.name;

    const Named headings[] = {
        { "EvLabel", "Event" },
        { "Label4", "Date && Time" },
        { "Label5", "Recurrence" },
        { "Label6", "Custom sound" },
    };
    for (const Named& h : headings) {
        auto* label = control<QLabel>(h.name);
        EXPECT_EQ(label->text(), QString::fromLatin1(h.caption));
        EXPECT_TRUE(label->font().bold()) << h.name;
    }
    for (const char* rule : { "Bevel1", "Bevel2", "Bevel3", "Bevel4" })
        control<QFrame>(rule);

    EXPECT_EQ(control<QToolButton>("cfgCSButton")->toolTip(), QStringLiteral("Browse"));
    EXPECT_EQ(control<QToolButton>("cfgCSTestButton")->toolTip(), QStringLiteral("Test"));
    EXPECT_EQ(control<QToolButton>("cfgPathButton")->toolTip(), QStringLiteral("Browse"));
    auto* types = control<QComboBox>("cfgTypeCombo");
    ASSERT_EQ(types->count(), 8);
    EXPECT_EQ(types->itemText(5), QStringLiteral("Time synchronization"));
    auto* shutTypes = control<QComboBox>("cfgShutTypeCombo");
    ASSERT_EQ(shutTypes->count(), 4);
    EXPECT_EQ(shutTypes->itemText(2), QStringLiteral("Power off"));
    EXPECT_FALSE(control<QPlainTextEdit>("MMBodyDBMemo")->tabChangesFocus());
}

TEST_F(EventsPageTest, TheParameterPanelsShareOnePlaceWithTheirHeadings)
{
    openDialog();
    EXPECT_EQ(panels().size(), QSize(505, 89));
    EXPECT_EQ(panels().count(), 6);
    const std::pair<const char*, const char*> headings[] = {
        { "cfgNoneSheet", "No additional parameters for this event type" },
        { "cfgAppSheet", "Launch/Open  - additional parameters" },
        { "cfgShutSheet", "Shutdown  - additional parameters" },
        { "cfgStartupSheet", "Startup message  - additional parameters" },
        { "cfgMMSheet", "Mail message additional parameters" },
        { "cfgURLSheet", "Open URL  - additional parameters" },
    };
    for (const auto& [name, heading] : headings) {
        auto* panel = control<QWidget>(name);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->parentWidget(), &panels());
        QStringList texts;
        for (const QLabel* label : panel->findChildren<QLabel*>())
            texts.append(label->text());
        EXPECT_TRUE(texts.contains(QString::fromLatin1(heading))) << name;
    }
}

TEST_F(EventsPageTest, AnEmptyTableOpensInTheEmptyState)
{
    openDialog();
    expectEmptyState();
}

TEST_F(EventsPageTest, AddStartsANotificationAtTheCurrentTimeWithTheNameInFocus)
{
    TcfgForm& dialog = openDialog();
    QTest::mouseClick(sheet().cfgAddButton, Qt::LeftButton);

    EXPECT_EQ(eventCount, 1);
    ASSERT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.state(), EvTable::State::Browse) << "the new record is posted";
    EXPECT_EQ(table.asInteger(EvField::EvType), 0);
    EXPECT_FALSE(table.isNull(EvField::EvType));
    EXPECT_EQ(table.asDate(EvField::EvDate), QDate(2027, 1, 31));
    EXPECT_EQ(table.asTime(EvField::EvTime), QTime(9, 15, 42));
    for (EvField flag : { EvField::EvRec, EvField::EVRecUseFinDate, EvField::EvDelete, EvField::EvInactive }) {
        EXPECT_FALSE(table.isNull(flag)) << EvFieldCatalog::name(flag).toStdString();
        EXPECT_FALSE(table.asBool(flag));
    }
    for (EvField untouched : { EvField::EvName, EvField::EvShutType, EvField::EvPath, EvField::EvCS, EvField::EvRecDays,
             EvField::EvRecFinDate, EvField::EvMMBody, EvField::EvInterval })
        EXPECT_TRUE(table.isNull(untouched)) << EvFieldCatalog::name(untouched).toStdString();

    EXPECT_EQ(sheet().cfgDatePicker->date(), QDate(2027, 1, 31));
    EXPECT_EQ(sheet().cfgTimePicker->time(), QTime(9, 15, 42));
    EXPECT_EQ(sheet().cfgTypeCombo->currentIndex(), 0);
    EXPECT_EQ(panels().currentWidget(), panels().cfgNoneSheet);
    EXPECT_FALSE(sheet().ScheduleButton->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), sheet().cfgEvEdit);
    for (QWidget* w : eventControls()) {
        if (w != sheet().ScheduleButton) {
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        }
    }
}

TEST_F(EventsPageTest, AddedEventsTakeTheirPlaceByTheActiveIndex)
{
    addEvent(QStringLiteral("b"));
    addEvent(QStringLiteral("a"));
    openDialog();
    QTest::mouseClick(sheet().cfgAddButton, Qt::LeftButton);
    EXPECT_EQ(eventCount, 3);
    EXPECT_EQ(table.recNo(), 0) << "an empty name sorts first";
    EXPECT_EQ(table.recordAt(1).text(EvField::EvName), QStringLiteral("a"));
}

TEST_F(EventsPageTest, RemoveDeletesDownToTheEmptyStateAndAddLeavesIt)
{
    addEvent(QStringLiteral("first"));
    addEvent(QStringLiteral("second"), QDate(2027, 4, 2), QTime(8, 0), 2);
    openDialog();
    QTest::mouseClick(sheet().cfgRemoveButton, Qt::LeftButton);
    EXPECT_EQ(eventCount, 1);
    EXPECT_EQ(table.recordCount(), 1);
    EXPECT_EQ(sheet().cfgEvEdit->text(), QStringLiteral("second"));
    EXPECT_EQ(sheet().cfgDatePicker->date(), QDate(2027, 4, 2));
    EXPECT_EQ(panels().currentWidget(), panels().cfgShutSheet);

    QTest::mouseClick(sheet().cfgRemoveButton, Qt::LeftButton);
    EXPECT_EQ(eventCount, 0);
    EXPECT_TRUE(table.isEmpty());
    expectEmptyState();
    EXPECT_TRUE(sheet().cfgEvEdit->text().isEmpty());

    // Back from the empty state, a new Shutdown event can pick its type.
    QTest::mouseClick(sheet().cfgAddButton, Qt::LeftButton);
    sheet().cfgTypeCombo->setCurrentIndex(2);
    EXPECT_TRUE(panels().cfgShutSheet->isEnabled());
    EXPECT_TRUE(panels().cfgShutTypeCombo->isEnabled());
    panels().cfgShutTypeCombo->setCurrentIndex(3);
    EXPECT_EQ(table.asInteger(EvField::EvShutType), 3);
}

// An event fires while the dialog is open: the scheduler moves the cursor,
// completes the event and may delete it; the page follows.
TEST_F(EventsPageTest, ChangesMadeOutsideTheDialogReachThePage)
{
    const quint64 a = addEvent(QStringLiteral("a"), QDate(2027, 3, 1), QTime(12, 0), 0);
    const quint64 b = addEvent(QStringLiteral("b"), QDate(2027, 3, 2), QTime(13, 0), 7);
    openDialog();
    ASSERT_EQ(table.currentId(), a);

    table.locateId(b);
    EXPECT_EQ(sheet().cfgEvEdit->text(), QStringLiteral("b"));
    EXPECT_EQ(panels().currentWidget(), panels().cfgURLSheet);

    // Completion of a recurring event moves its date and time.
    table.edit();
    table.setTime(EvField::EvTime, QTime(14, 0));
    table.setDate(EvField::EvDate, QDate(2027, 3, 9));
    table.post();
    EXPECT_EQ(sheet().cfgDatePicker->date(), QDate(2027, 3, 9));
    EXPECT_EQ(sheet().cfgTimePicker->time(), QTime(14, 0));

    DeleteCurrentEvent();
    EXPECT_EQ(table.currentId(), a);
    EXPECT_EQ(sheet().cfgEvEdit->text(), QStringLiteral("a"));
    EXPECT_EQ(panels().currentWidget(), panels().cfgNoneSheet);
    EXPECT_EQ(sheet().EvGrid->model()->rowCount(), 1);

    DeleteCurrentEvent();
    expectEmptyState();
    EXPECT_EQ(sheet().EvGrid->model()->rowCount(), 0);
}

} // namespace
