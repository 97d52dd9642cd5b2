// The main window with the sticker: the tray item, the Properties dialog's
// settings pages copied back on OK only, and the sticker's font and colour
// that take effect at once.
#include "app/TkvxForm.h"
#include "app/TrayPopupMenu.h"
#include "clock/ColorDialog.h"
#include "clock/FontDialog.h"
#include "extras/StickerLabel.h"
#include "extras/TAboutForm.h"
#include "extras/TStickerForm.h"
#include "extras/TkvxCalForm.h"
#include "tests/app/FormFixture.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Holds the main window, sticker and calendar in owned pointers so TearDown can destroy them in a
// fixed order.
class ExtrasWindowsTest : public FormTest {
protected:
    // The main window, the sticker and the calendar, made and joined as at
    // start-up.
    void start()
    {
        startMainAndSticker();
        form->setCalForm(makeCalendar());
    }
    void startMainAndSticker()
    {
        form = std::make_unique<TkvxForm>(services());
        // The sticker is made with the form passed twice and then handed back to it, so each can
        // reach the other.
        sticker = std::make_unique<TStickerForm>(*form, *form);
        form->setStickerForm(sticker.get());
    }
    TkvxCalForm* makeCalendar()
    {
        TkvxForm& hub = *form;
        // The calendar saves its place through the form: the callback calls SaveCalendarPosition
        // on the form that hub refers to.
        calendar = std::make_unique<TkvxCalForm>(hub, time, [&hub] { hub.SaveCalendarPosition(); });
        return calendar.get();
    }
    void TearDown() override
    {
        // Destroyed in reverse order of making, since the calendar and sticker were built on
        // references to the form; the sticker writes its own settings when destroyed.
        calendar.reset();
        sticker.reset();
        form.reset();
    }

    std::unique_ptr<TkvxForm> form;
    std::unique_ptr<TStickerForm> sticker;
    std::unique_ptr<TkvxCalForm> calendar;
};

TEST_F(ExtrasWindowsTest, StickItemShowsAndHidesTheStickerWithoutTouchingShowSticker)
{
    { TkvxForm first(services()); }
    // A form has been made and destroyed first, and ShowSticker is then stored as 1 so the sticker
    // shows at start.
    store({{"ShowSticker", 1}});
    start();
    QAction* item = form->TrayPopupMenu->StickItem;
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(sticker->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("Hide stick&er"));
    // The tray item hides the sticker and changes its caption, but ShowSticker stays true.
    item->trigger();
    EXPECT_FALSE(sticker->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("Show stick&er"));
    EXPECT_TRUE(form->ShowSticker);
    // Other captions being refreshed leave the sticker's alone.
    form->ClockItemClick();
    EXPECT_EQ(item->text(), QStringLiteral("Show stick&er"));
    item->trigger();
    EXPECT_TRUE(sticker->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("Hide stick&er"));
    // Hidden by its own menu or closed: the item offers to show it again.
    sticker->StHideItem->trigger();
    EXPECT_EQ(item->text(), QStringLiteral("Show stick&er"));
    item->trigger();
    sticker->close();
    EXPECT_FALSE(sticker->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("Show stick&er"));
}

TEST_F(ExtrasWindowsTest, CalItemShowsAndHidesTheCalendarAndKeepsCalVis)
{
    start();
    QAction* item = form->TrayPopupMenu->CalItem;
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("Show calen&dar"));
    item->trigger();
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_TRUE(form->CalVis);
    EXPECT_EQ(item->text(), QStringLiteral("Hide calen&dar"));
    // Moved, then hidden from the tray: the place is not taken.
    calendar->move(210, 120);
    // Hidden from the tray, the moved place is not stored into CalWL and CalWT.
    item->trigger();
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_FALSE(form->CalVis);
    EXPECT_EQ(item->text(), QStringLiteral("Show calen&dar"));
    EXPECT_NE(QPoint(form->CalWL, form->CalWT), QPoint(210, 120));
    // Closed by the system: the place is written at once, the item and
    // CalVis stay, and the next click shows the window again.
    item->trigger();
    calendar->move(230, 140);
    // A close, as by the system, stores 230 and 140 at once, while CalVis and the caption stay as
    // if shown.
    calendar->close();
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_TRUE(form->CalVis);
    EXPECT_EQ(item->text(), QStringLiteral("Hide calen&dar"));
    EXPECT_EQ(storedInteger(QStringLiteral("CalWL")), 230);
    EXPECT_EQ(storedInteger(QStringLiteral("CalWT")), 140);
    item->trigger();
    EXPECT_TRUE(calendar->isVisible());
}

// The calendar made when first asked for, as the program makes it: at
// start-up only when it shows then, else on the tray item.
class LateCalendarTest : public ExtrasWindowsTest {
protected:
    void startWithMaker()
    {
        startMainAndSticker();
        // Counts each call in made, then builds the calendar as makeCalendar does, so a test can
        // check when and how often it is built.
        form->setCalFormMaker([this] {
            ++made;
            return makeCalendar();
        });
    }
    // Runs the program's life once: start, what the test does, exit.
    void run(const std::function<void()>& meanwhile)
    {
        startWithMaker();
        meanwhile();
        TearDown();
    }
    int made = 0;
};

TEST_F(LateCalendarTest, ShownAtStartUpOrOnFirstUseAtItsSavedPlace)
{
    { TkvxForm first(services()); }
    for (const bool shownAtStart : {true, false}) {
        made = 0;
        // Stored before each pass: shown at start or not, always at 210, 120.
        store({{"CalVis", shownAtStart}, {"CalWL", 210}, {"CalWT", 120}});
        run([&] {
            EXPECT_EQ(made, shownAtStart ? 1 : 0) << shownAtStart;
            QAction* item = form->TrayPopupMenu->CalItem;
            EXPECT_TRUE(item->isEnabled());
            if (!shownAtStart)
                item->trigger();
            ASSERT_TRUE(calendar) << shownAtStart;
            EXPECT_TRUE(calendar->isVisible());
            EXPECT_EQ(calendar->pos(), QPoint(210, 120)) << shownAtStart;
            EXPECT_TRUE(form->CalVis);
            EXPECT_EQ(item->text(), QStringLiteral("Hide calen&dar"));
            // Hide then show again; made stays at 1, so the same window is reused.
            item->trigger();
            item->trigger();
            EXPECT_EQ(made, 1) << "made once";
            EXPECT_TRUE(calendar->isVisible());
        });
    }
}

TEST_F(LateCalendarTest, NeverMadeItsPlaceIsStillWrittenAtExit)
{
    { TkvxForm first(services()); }
    store({{"CalWL", 210}, {"CalWT", 120}, {"CalVis", 0}});
    // With CalVis 0 and no tray click, the calendar is never built, yet its stored place and
    // CalVis survive the exit.
    run([&] { EXPECT_FALSE(calendar); });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(storedInteger(QStringLiteral("CalWL")), 210);
    EXPECT_EQ(storedInteger(QStringLiteral("CalWT")), 120);
    EXPECT_EQ(storedInteger(QStringLiteral("CalVis")), 0);
}

// A first start that never shows the calendar leaves it unplaced; the run
// that first shows it gives it a place of its own, clear of the clock and
// the sticker, and that place is kept.
TEST_F(LateCalendarTest, FirstShownItGetsAPlaceOfItsOwn)
{
    // A run that never shows the calendar leaves CalWL at 0.
    run([] {});
    ASSERT_EQ(storedInteger(QStringLiteral("CalWL")), 0);
    QPoint placed;
    run([&] {
        form->TrayPopupMenu->CalItem->trigger();
        ASSERT_TRUE(calendar);
        placed = calendar->pos();
        EXPECT_NE(placed, QPoint(0, 0));
        EXPECT_EQ(QPoint(form->CalWL, form->CalWT), placed);
        // The new place must overlap neither the main window nor the sticker.
        EXPECT_FALSE(calendar->geometry().intersects(form->geometry()));
        EXPECT_FALSE(calendar->geometry().intersects(sticker->geometry()));
    });
    EXPECT_EQ(storedInteger(QStringLiteral("CalWL")), placed.x());
    EXPECT_EQ(storedInteger(QStringLiteral("CalWT")), placed.y());
}

TEST_F(LateCalendarTest, MadeLateItStillMovesOnAtMidnight)
{
    // 100 ms before midnight; the calendar is made during the run, after start-up.
    time.set(QDateTime(QDate(2027, 12, 31), QTime(23, 59, 59, 900)));
    run([&] {
        form->TrayPopupMenu->CalItem->trigger();
        ASSERT_TRUE(calendar);
        EXPECT_EQ(calendar->kvxCalendar->selectedDate(), QDate(2027, 12, 31));
        time.set(QDateTime(QDate(2028, 1, 1), QTime(0, 0, 0, 200)));
        // testNow makes the calendar clock check the time at once; 200 ms past midnight the
        // selection must move to the new day.
        form->CalendarClock.testNow();
        EXPECT_EQ(calendar->kvxCalendar->selectedDate(), QDate(2028, 1, 1));
    });
}

TEST_F(ExtrasWindowsTest, TheMainWindowMovesTheCalendarOnAtMidnight)
{
    time.set(QDateTime(QDate(2027, 12, 31), QTime(23, 59, 59, 900)));
    start();
    EXPECT_EQ(calendar->kvxCalendar->selectedDate(), QDate(2027, 12, 31));
    time.set(QDateTime(QDate(2028, 1, 1), QTime(0, 0, 0, 200)));
    form->CalendarClock.testNow();
    EXPECT_EQ(calendar->kvxCalendar->selectedDate(), QDate(2028, 1, 1));
}

TEST_F(ExtrasWindowsTest, AboutShowsModallyWithTheHelpPageAsItsAddressAndIsMadeAfreshEachTime)
{
    start();
    QList<QString> memoryLines;
    // Opened twice; each opening must show the dialog and lock the tray item only while it is
    // open.
    for (int opening = 0; opening < 2; ++opening) {
        bool itemLocked = false;
        answerNextModal([&](QWidget* dialog) {
            auto* about = qobject_cast<TAboutForm*>(dialog);
            ASSERT_NE(about, nullptr);
            itemLocked = !form->TrayPopupMenu->AboutItem->isEnabled();
            EXPECT_TRUE(about->MailMeLabel->toolTip().startsWith(QStringLiteral("file://")));
            EXPECT_TRUE(about->MailMeLabel->toolTip().endsWith(QStringLiteral("/index.html")));
            EXPECT_TRUE(QFile::exists(QUrl(about->MailMeLabel->toolTip()).toLocalFile())) << "unpacked";
            memoryLines.append(about->MemInfoLabel->text());
            about->AboutOKButton->click();
        });
        form->TrayPopupMenu->AboutItem->trigger();
        EXPECT_TRUE(itemLocked);
        EXPECT_TRUE(form->TrayPopupMenu->AboutItem->isEnabled());
    }
    ASSERT_EQ(memoryLines.size(), 2);
    EXPECT_TRUE(memoryLines.first().startsWith(QStringLiteral("Memory: ")));
}

TEST_F(ExtrasWindowsTest, CancelKeepsEverySettingButTheStickerFontAndColour)
{
    start();
    // A copy of the form's settings before the dialog, to compare with after Cancel.
    const Settings before = *form;
    QFont chosen(QStringLiteral("DejaVu Serif"), 20);
    chosen.setBold(true);
    chosen.setItalic(true);
    answerNextModal([&](QWidget* dialog) {
        child<QLineEdit>(dialog, "cfgHostEdit")->setText(QStringLiteral("pop.example.org"));
        child<QLineEdit>(dialog, "cfgPasswordEdit")->setText(QStringLiteral("secret"));
        child<QPlainTextEdit>(dialog, "cfgStickerMemo")->setPlainText(QStringLiteral("changed"));
        child<QCheckBox>(dialog, "Alarm15mCheckBox")->setChecked(true);
        // The font and colour dialogs take these answers on their next opening instead of waiting
        // for a user.
        FontDialog::setNextAnswer(FontDialog::Choice {chosen, QColor(Qt::red)});
        child<QPushButton>(dialog, "cfgStickerFontButton")->click();
        ColorDialog::setNextAnswer(QColor(Qt::yellow));
        child<QPushButton>(dialog, "cfgStickerColorButton")->click();
        auto* memo = child<QPlainTextEdit>(dialog, "cfgStickerMemo");
        EXPECT_EQ(memo->font().pointSize(), 20) << "the note takes the font at once";
        EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(Qt::yellow));
        child<QPushButton>(dialog, "cfgCancelButton")->click();
    });
    form->PropItemClick();
    Settings expected = before;
    expected.StickerFSize = 20;
    expected.StickerFB = expected.StickerFI = true;
    // Only the sticker's font size, bold, italic and both colours differ from before, with the red
    // and yellow chosen kept as these integers.
    expected.StickerFColor = 0x0000FF;
    expected.StickerColor = 0x00FFFF;
    EXPECT_EQ(static_cast<const Settings&>(*form), expected);
    EXPECT_EQ(sticker->StickerLabel->font().family(), QStringLiteral("DejaVu Serif"));
    // Written with the sticker's settings at exit, not by the dialog.
    EXPECT_NE(storedInteger(QStringLiteral("StickerFSize")), 20);
    sticker.reset();
    EXPECT_EQ(storedInteger(QStringLiteral("StickerFSize")), 20);
    EXPECT_EQ(storedString(QStringLiteral("StickerFName")), QStringLiteral("DejaVu Serif"));
}

TEST_F(ExtrasWindowsTest, OkCopiesThePagesBackSavesThemAndGivesTheStickerItsText)
{
    start();
    hive.clearWriteLog();
    answerNextModal([&](QWidget* dialog) {
        child<QSpinBox>(dialog, "SyncPortEdit")->setValue(1037);
        child<QPlainTextEdit>(dialog, "cfgStickerMemo")->setPlainText(QStringLiteral("one\ntwo\nthree"));
        child<QCheckBox>(dialog, "cfgShowStickerCheckBox")->setChecked(true);
        child<QPushButton>(dialog, "cfgOkButton")->click();
    });
    // The empty note's label holds one blank line; its window is larger.
    const int oneLine = sticker->StickerLabel->height();
    form->PropItemClick();
    EXPECT_EQ(form->SyncPort, 1037);
    EXPECT_EQ(storedInteger(QStringLiteral("SyncPort")), 1037);
    EXPECT_EQ(form->StickerText, QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(storedString(QStringLiteral("StickerText")), QStringLiteral("one\ntwo\nthree"));
    EXPECT_TRUE(form->ShowSticker);
    EXPECT_EQ(sticker->StickerLabel->text(), QStringLiteral("one\ntwo\nthree"));
    EXPECT_GT(sticker->height(), 2 * oneLine);
    EXPECT_FALSE(sticker->isVisible()) << "OK neither shows nor hides the sticker";
}

// OK without touching the Connection page keeps every port a server can
// have; only a number no port can be is saved as the nearest one.
TEST_F(ExtrasWindowsTest, OkKeepsStoredPortsAndSavesAnImpossibleOneAsShown)
{
    { TkvxForm first(services()); }
    // SyncPort 99999 is no port, so the spin box shows 65535, its highest value, and OK saves
    // that.
    store({{"Port", 11110}, {"SMTPPort", 65535}, {"SyncPort", 99999}});
    start();
    answerNextModal([&](QWidget* dialog) {
        EXPECT_EQ(child<QSpinBox>(dialog, "cfgPortEdit")->value(), 11110);
        EXPECT_EQ(child<QSpinBox>(dialog, "cfgSMTPPortEdit")->value(), 65535);
        EXPECT_EQ(child<QSpinBox>(dialog, "SyncPortEdit")->value(), 65535);
        child<QPushButton>(dialog, "cfgOkButton")->click();
    });
    form->PropItemClick();
    EXPECT_EQ(storedInteger(QStringLiteral("Port")), 11110);
    EXPECT_EQ(storedInteger(QStringLiteral("SMTPPort")), 65535);
    EXPECT_EQ(storedInteger(QStringLiteral("SyncPort")), 65535);
}

TEST_F(ExtrasWindowsTest, ChimeTestSpeaksThroughTheMainWindowsTalkingClock)
{
    start();
    answerNextModal([&](QWidget* dialog) {
        child<QCheckBox>(dialog, "Alarm30mCheckBox")->setChecked(true);
        dialog->findChild<QAbstractButton*>(QStringLiteral("cfgAlarm30TalkRadio"))->click();
        // Cleared just before the test button, so only the chime's files are recorded, even though
        // Cancel follows.
        sound.clear();
        dialog->findChild<QAbstractButton*>(QStringLiteral("Alarm30mTestButton"))->click();
        child<QPushButton>(dialog, "cfgCancelButton")->click();
    });
    form->PropItemClick();
    EXPECT_EQ(sound.playedFiles(), (QStringList {QStringLiteral(":/sounds/KVXWTIS.wav"),
                                       QStringLiteral(":/sounds/KVXW10.wav"), QStringLiteral(":/sounds/KVXW30M.wav")}));
}

} // namespace
