// The main window built in-process, with a hive in memory and a temporary
// program folder.
#include "app/QtUserMessages.h"
#include "app/StartupError.h"
#include "app/TkvxForm.h"
#include "events/EvFile.h"
#include "tests/app/FormFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>

namespace {

TEST_F(FormTest, FirstStartWritesTheDefaultsAndFindsNoEvents)
{
    TkvxForm form(services());
    EXPECT_EQ(form.objectName(), QStringLiteral("kvxForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kalvex!"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.EventCount, 0);
    EXPECT_EQ(hive.valueNames(kKey).size(), 58);
    EXPECT_EQ(form.EvTable.activeIndexName(), QStringLiteral("ANameIndex"));
    EXPECT_FALSE(form.IsWindowsNT);
    EXPECT_GT(form.ScrollBarWidth, 0);
    EXPECT_EQ(messages.errors, 0);
}

TEST_F(FormTest, LoadsTheEventFileAndAppliesTheStoredIndex)
{
    writeEvents(folder.path(), {QStringLiteral("beta"), QStringLiteral("alpha"), QStringLiteral("gamma")});
    {
        Registry reg(hive);
        ASSERT_TRUE(reg.openKey(kKey, true));
        ASSERT_TRUE(reg.writeString(QStringLiteral("Index"), QStringLiteral("DNameIndex")));
        ASSERT_TRUE(reg.writeInteger(QStringLiteral("EvNum"), 99)); // replaced by the loaded count
    }
    TkvxForm form(services());
    EXPECT_EQ(form.EventCount, 3);
    EXPECT_EQ(form.EvTable.activeIndexName(), QStringLiteral("DNameIndex"));
    form.EvTable.first();
    EXPECT_EQ(form.EvTable.asString(EvField::EvName), QStringLiteral("gamma"));
}

TEST_F(FormTest, DamagedEventFileCountsNoEventsAndTellsTheUserWhereItWasKept)
{
    QFile f(folder.filePath(QStringLiteral("kalvex.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x96\x19\xE0\xBD garbage");
    f.close();
    TkvxForm form(services());
    EXPECT_EQ(form.EventCount, 0);
    const QStringList copies = QDir(folder.path()).entryList({QStringLiteral("kalvex.dat.damaged-*")});
    ASSERT_EQ(copies.size(), 1);
    ASSERT_EQ(messages.notices.size(), 1);
    EXPECT_TRUE(messages.notices[0].contains(QStringLiteral("could not be read"))) << qPrintable(messages.notices[0]);
    EXPECT_TRUE(messages.notices[0].contains(folder.filePath(copies[0]))) << qPrintable(messages.notices[0]);
    // Once: the saves that follow have nothing more to say.
    form.SaveEvents();
    form.SaveEvents();
    EXPECT_EQ(messages.notices.size(), 1);
}

TEST_F(FormTest, AnEventFileChangedByAnotherProgramIsKeptAsideAndTheUserTold)
{
    writeEvents(folder.path(), {QStringLiteral("mine")});
    TkvxForm form(services());
    EXPECT_TRUE(messages.notices.isEmpty());
    writeEvents(folder.path(), {QStringLiteral("restored"), QStringLiteral("backup")}); // kvxdat write, say
    form.SaveEvents();
    const QStringList copies = QDir(folder.path()).entryList({QStringLiteral("kalvex.dat.changed-*")});
    ASSERT_EQ(copies.size(), 1);
    ASSERT_EQ(messages.notices.size(), 1);
    EXPECT_TRUE(messages.notices[0].contains(folder.filePath(copies[0]))) << qPrintable(messages.notices[0]);
    EvRecordList kept;
    ASSERT_EQ(EvFile::read(folder.filePath(copies[0]), kept), EvFile::ReadStatus::Ok);
    EXPECT_EQ(kept.size(), 2u);
    EvRecordList saved;
    ASSERT_EQ(EvFile::read(folder.filePath(QStringLiteral("kalvex.dat")), saved), EvFile::ReadStatus::Ok);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].text(EvField::EvName), QStringLiteral("mine"));
}

TEST(UserMessages, EventFileNoticesDoNotWaitAndJoinTheBoxThatIsOpen)
{
    ensureTestApplication<QApplication>();
    const auto boxes = [] {
        QList<QMessageBox*> found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("eventFileNotice") && w->isVisible())
                found.append(qobject_cast<QMessageBox*>(w));
        }
        return found;
    };
    QtUserMessages messages;
    // Each call returns at once: nothing here answers a box.
    messages.eventFileNotice(QStringLiteral("first notice"));
    messages.eventFileNotice(QStringLiteral("second notice"));
    ASSERT_EQ(boxes().size(), 1);
    QMessageBox* box = boxes()[0];
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Kalvex!"));
    EXPECT_TRUE(box->text().contains(QStringLiteral("first notice")) && box->text().contains(QStringLiteral("second notice")));
    QPointer<QMessageBox> closed = box;
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    messages.eventFileNotice(QStringLiteral("third notice"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0]->text(), QStringLiteral("third notice"));
    boxes()[0]->close();
}

TEST_F(FormTest, RecurrenceStepsAcceptDigitsOnly)
{
    TkvxForm form(services());
    for (EvField f : {EvField::EvRecMonths, EvField::EvRecDays, EvField::EvRecHours, EvField::EvRecMinutes}) {
        EXPECT_TRUE(form.EvTable.acceptsText(f, u"0123456789"));
        EXPECT_FALSE(form.EvTable.acceptsText(f, u"-1"));
    }
    EXPECT_TRUE(form.EvTable.acceptsText(EvField::EvName, u"-1"));
}

TEST_F(FormTest, UncreatableKeyEndsStartUpWithItsMessage)
{
    hive.setKeyCreationFails(true);
    try {
        TkvxForm form(services());
        FAIL() << "construction must fail";
    } catch (const StartupError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Failed to create key Software\\Tamberlin Software\\Kalvex!"));
    }
}

TEST_F(FormTest, DestructionWritesTheClockSettingsFromTheWindow)
{
    {
        TkvxForm form(services());
        form.move(40, 50);
        form.Disable = true;
        form.StickerLeft = 77; // not a clock setting: stays unwritten
        hive.clearWriteLog();
    }
    EXPECT_EQ(hive.writeLog(),
              QStringList({"ClockLeft", "ClockTop", "ClockVisible", "ClockOnTop", "ClockColor", "ClockFSize",
                           "ClockFName", "ClockFColor", "ClockFB", "ClockFI", "ClockFU", "ClockFS", "SecVisible",
                           "24hour", "Disable", "CalVis", "CalWL", "CalWT"}));
    EXPECT_EQ(storedInteger(QStringLiteral("ClockLeft")), 40);
    EXPECT_EQ(storedInteger(QStringLiteral("ClockTop")), 50);
    EXPECT_EQ(storedInteger(QStringLiteral("Disable")), 1);
    EXPECT_EQ(storedInteger(QStringLiteral("StickerLeft")), 0);
}

TEST_F(FormTest, StoredClockPlaceAndFontSurviveARunWithTheClockHidden)
{
    { TkvxForm first(services()); } // creates the key with every default
    {
        Registry reg(hive);
        ASSERT_TRUE(reg.openKey(kKey, false));
        for (const char* name : {"ClockLeft", "ClockTop"})
            ASSERT_TRUE(reg.writeInteger(QString::fromLatin1(name), 123));
    }
    { TkvxForm second(services()); }
    EXPECT_EQ(storedInteger(QStringLiteral("ClockLeft")), 123);
    EXPECT_EQ(storedInteger(QStringLiteral("ClockTop")), 123);
    EXPECT_EQ(storedInteger(QStringLiteral("ClockOnTop")), 0);
    Registry reg(hive);
    ASSERT_TRUE(reg.openKey(kKey, false));
    EXPECT_EQ(reg.readString(QStringLiteral("ClockFName")), QStringLiteral("Arial"));
}

TEST_F(FormTest, SaveSettingsStoresTheEventCount)
{
    writeEvents(folder.path(), {QStringLiteral("one"), QStringLiteral("two")});
    TkvxForm form(services());
    form.SaveSettings();
    EXPECT_EQ(storedInteger(QStringLiteral("EvNum")), 2);
}

TEST_F(FormTest, SnapshotRestoreUndoesEditsAndRecounts)
{
    writeEvents(folder.path(), {QStringLiteral("one")});
    TkvxForm form(services());
    form.SaveEventsSnapshot();
    form.EvTable.append();
    form.EvTable.setString(EvField::EvName, QStringLiteral("added"));
    form.EvTable.post();
    form.EventCount += 1;
    form.RestoreEventsSnapshot();
    EXPECT_EQ(form.EventCount, 1);
    EXPECT_EQ(form.EvTable.recordCount(), 1);
}

} // namespace
