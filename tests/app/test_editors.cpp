// The main window's frames around the Properties dialog and the wizard: the
// snapshot, OK saving, Cancel restoring, and the firing of events while the
// dialog is open.
#include "app/TkvxForm.h"
#include "app/TrayPopupMenu.h"
#include "tests/app/FormFixture.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int eventsInFile(const QString& folder)
{
    EvTable table;
    return EventStore(table, folder).LoadEvents() ? table.recordCount() : -1;
}

void click(QWidget* dialog, const char* name)
{
    auto* button = dialog->findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

class EditorsTest : public FormTest {
protected:
    QString eventFile() const { return folder.filePath(QStringLiteral("kalvex.dat")); }
};

TEST_F(EditorsTest, CancelRestoresTheTableAndLeavesTheFileAlone)
{
    writeEvents(folder.path(), {QStringLiteral("one")});
    TkvxForm form(services());
    const QByteArray before = fileBytes(eventFile());
    bool editorsLocked = false;
    answerNextModal([&](QWidget* dialog) {
        editorsLocked = form.PropertiesOpen && !form.TrayPopupMenu->PropItem->isEnabled()
            && !form.TrayPopupMenu->WizItem->isEnabled();
        click(dialog, "cfgAddButton");
        click(dialog, "cfgAddButton");
        EXPECT_EQ(form.EventCount, 3);
        click(dialog, "cfgCancelButton");
    });
    form.PropItemClick();
    EXPECT_TRUE(editorsLocked);
    EXPECT_FALSE(form.PropertiesOpen);
    EXPECT_EQ(form.EventCount, 1);
    EXPECT_EQ(form.EvTable.recordCount(), 1);
    EXPECT_EQ(fileBytes(eventFile()), before);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("kb.dat"))));
    EXPECT_TRUE(form.TrayPopupMenu->PropItem->isEnabled());
    EXPECT_TRUE(form.TrayPopupMenu->WizItem->isEnabled());
}

TEST_F(EditorsTest, OkSavesSettingsThenEventsThenClockSettings)
{
    writeEvents(folder.path(), {QStringLiteral("one")});
    TkvxForm form(services());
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
    EXPECT_EQ(log.first(), QStringLiteral("Index"));
    EXPECT_EQ(log.last(), QStringLiteral("CalWT"));
    EXPECT_LT(log.indexOf(QStringLiteral("BreakRC")), log.indexOf(QStringLiteral("ClockLeft")));
    EXPECT_EQ(storedInteger(QStringLiteral("EvNum")), 2);
}

TEST_F(EditorsTest, AnEventDeletedWhileTheDialogIsOpenRefreshesItAndCancelBringsItBack)
{
    writeEvents(folder.path(), {QStringLiteral("only")});
    TkvxForm form(services());
    answerNextModal([&](QWidget* dialog) {
        // As a firing of a delete-on-completion event would.
        form.EvTable.first();
        form.DeleteCurrentEvent();
        EXPECT_EQ(form.EventCount, 0);
        EXPECT_EQ(eventsInFile(folder.path()), 0) << "a deletion saves at once";
        auto* remove = dialog->findChild<QPushButton*>(QStringLiteral("cfgRemoveButton"));
        ASSERT_NE(remove, nullptr);
        EXPECT_FALSE(remove->isEnabled()) << "the page shows that no event is left";
        click(dialog, "cfgCancelButton");
    });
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
        for (int page = 0; page < 20 && dialog->isVisible(); ++page)
            next->click(); // through to Finish with every default
    });
    form.WizItemClick();
    EXPECT_EQ(form.EventCount, 2);
    EXPECT_EQ(eventsInFile(folder.path()), 2);
    EXPECT_TRUE(form.TrayPopupMenu->PropItem->isEnabled());
    bool found = false;
    for (int pos = 0; pos < form.EvTable.recordCount(); ++pos)
        found = found || form.EvTable.recordAt(pos).asString(EvField::EvName) == QStringLiteral("Water the plants");
    EXPECT_TRUE(found);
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
    EXPECT_EQ(fileBytes(folder.filePath(QStringLiteral("kb.dat"))), before);
}

} // namespace
