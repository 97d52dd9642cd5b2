// The clock window's behaviour on a plain frameless window: look, size and
// place from the settings, dragging, the stay-on-top style and the commands
// of its menu.
#include "clock/ClockPopupMenu.h"
#include "clock/ClockWindow.h"
#include "clock/ColorDialog.h"
#include "clock/ColorRef.h"
#include "clock/DingClock.h"
#include "clock/FontDialog.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"
#include "tests/clock/ClockTestApp.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <memory>

namespace {

// Members are declared in dependency order so that clockWindow, which holds references to window,
// settings, clock and menu, is destroyed first.
class ClockWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureClockTestApp(); }

    // The window as the main window lays it out: frameless and on top.
    void build()
    {
        window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        // Parented to window, so the clock is deleted with it; clock is therefore a plain pointer.
        clock = new DingClock(time, window.get());
        menu = std::make_unique<ClockPopupMenu>();
        clockWindow = std::make_unique<ClockWindow>(*window, settings, *clock, *menu);
        // Reads settings into the clock, menu captions, window size, colours and place. Tests
        // change settings before build() for this reason.
        clockWindow->applySettings();
    }
    bool onTop() const { return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

    FakeTimeSource time;
    Settings settings;
    std::unique_ptr<QWidget> window;
    DingClock* clock = nullptr;
    std::unique_ptr<ClockPopupMenu> menu;
    std::unique_ptr<ClockWindow> clockWindow;
};

TEST_F(ClockWindowTest, SizeAndCaptionsFollowTheSettings)
{
    const struct {
        const char* name;
        int fontSize;
        bool seconds;
        bool twentyFourHour;
        QSize size;
        QString secCaption;
        QString h24Caption;
    } cases[] = {
        {"14pt, seconds, 24h", 14, true, true, {98, 18}, "Hide &seconds", "1&2-hour format"},
        {"14pt, seconds, 12h", 14, true, false, {140, 18}, "Hide &seconds", "&24-hour format"},
        {"14pt, no seconds, 12h", 14, false, false, {98, 18}, "Show &seconds", "&24-hour format"},
        {"20pt, seconds, 24h", 20, true, true, {140, 24}, "Hide &seconds", "1&2-hour format"},
    };
    // build() runs again for each case, so every case starts from a fresh window made from the
    // changed settings.
    for (const auto& c : cases) {
        settings.ClockFSize = c.fontSize;
        settings.SecVisible = c.seconds;
        settings.v24hour = c.twentyFourHour;
        build();
        EXPECT_EQ(window->size(), c.size) << c.name;
        EXPECT_EQ(menu->SecItem->text(), c.secCaption) << c.name;
        EXPECT_EQ(menu->H24item->text(), c.h24Caption) << c.name;
        EXPECT_EQ(clock->showSeconds(), c.seconds) << c.name;
        EXPECT_EQ(clock->twelveHour(), !c.twentyFourHour) << c.name;
    }
}

TEST_F(ClockWindowTest, SecondsAndHourFormatChangeTheWidthOnly)
{
    build();
    ASSERT_EQ(window->size(), QSize(98, 18));
    // Only the width follows the seconds and hour-format toggles, so this manual height must stay
    // 30 through all of them.
    window->resize(98, 30); // a height of its own must survive
    clockWindow->SecItemClick();
    EXPECT_EQ(window->size(), QSize(70, 30));
    EXPECT_FALSE(settings.SecVisible);
    EXPECT_FALSE(clock->showSeconds());
    EXPECT_EQ(menu->SecItem->text(), QStringLiteral("Show &seconds"));
    clockWindow->SecItemClick();
    EXPECT_EQ(window->size(), QSize(98, 30));
    EXPECT_EQ(menu->SecItem->text(), QStringLiteral("Hide &seconds"));

    clockWindow->H24itemClick();
    // Switching to 12-hour form adds three units (space plus AM/PM) to the 98: 98 + 3 * 14 = 140.
    EXPECT_EQ(window->size(), QSize(140, 30));
    EXPECT_FALSE(settings.v24hour);
    EXPECT_TRUE(clock->twelveHour());
    EXPECT_EQ(menu->H24item->text(), QStringLiteral("&24-hour format"));
    clockWindow->H24itemClick();
    EXPECT_EQ(window->size(), QSize(98, 30));
    EXPECT_TRUE(settings.v24hour);
    EXPECT_EQ(menu->H24item->text(), QStringLiteral("1&2-hour format"));
}

TEST_F(ClockWindowTest, UnusableFontSizesAreClampedAndWrittenBack)
{
    const struct {
        int stored;
        int used;
    } cases[] = {{0, 6}, {-12, 6}, {500, 200}};
    for (const auto& c : cases) {
        settings.ClockFSize = c.stored;
        build();
        EXPECT_EQ(clock->font().pointSize(), c.used) << c.stored;
        EXPECT_EQ(settings.ClockFSize, c.used) << c.stored;
        // The clamped size also drives the height, at the font size plus four.
        EXPECT_EQ(window->height(), c.used + 4) << c.stored;
    }
}

TEST_F(ClockWindowTest, AMissingFontIsDrawnWithAFallbackAndKeepsItsName)
{
    settings.ClockFName = QStringLiteral("No Such Font Kalvex");
    build();
    // The stored family name is kept on the font even though it cannot be found; QFontInfo shows a
    // real fallback family is used to draw.
    EXPECT_EQ(clock->font().family(), settings.ClockFName);
    EXPECT_FALSE(QFontInfo(clock->font()).family().isEmpty());
    EXPECT_EQ(window->size(), QSize(98, 18));
    EXPECT_FALSE(window->grab().isNull());
}

TEST_F(ClockWindowTest, StylesAndColoursComeFromTheSettings)
{
    settings.ClockFB = true;
    settings.ClockFS = true;
    // Stored as 0x00BBGGRR, so these are red text on a blue background.
    settings.ClockFColor = 0x0000FF; // red
    settings.ClockColor = 0xFF0000; // blue
    build();
    EXPECT_TRUE(clock->font().bold());
    EXPECT_FALSE(clock->font().italic());
    EXPECT_FALSE(clock->font().underline());
    EXPECT_TRUE(clock->font().strikeOut());
    EXPECT_EQ(clock->textColor(), QColor(255, 0, 0));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0, 0, 255));
}

TEST_F(ClockWindowTest, AStoredPlaceOffEveryScreenIsBroughtOntoOne)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    settings.ClockLeft = 40;
    settings.ClockTop = 50;
    build();
    EXPECT_EQ(window->pos(), QPoint(40, 50));

    // Far to the right of and above the primary screen, so onScreen must clamp both coordinates.
    settings.ClockLeft = screen.right() + 5000;
    settings.ClockTop = screen.top() - 3000;
    build();
    EXPECT_TRUE(screen.contains(window->geometry())) << window->geometry().x() << "," << window->geometry().y();
}

TEST_F(ClockWindowTest, TheLeftButtonDragsTheWindow)
{
    build();
    window->move(100, 100);
    clockWindow->ClockBaseImageMouseDown(Qt::LeftButton, QPoint(10, 5));
    clockWindow->ClockBaseImageMouseMove(Qt::LeftButton, QPoint(25, 12));
    // The press at (10, 5) fixes the grab point; moving to (25, 12) shifts the window by (15, 7).
    EXPECT_EQ(window->pos(), QPoint(115, 107));
    clockWindow->ClockBaseImageMouseMove(Qt::LeftButton | Qt::RightButton, QPoint(10, 3));
    // The move still counts while the left button is among those held; (10, 3) against the grab
    // point (10, 5) shifts y up by 2.
    EXPECT_EQ(window->pos(), QPoint(115, 105));

    // Without the left button nothing moves, and a right press leaves the
    // origin where the left press put it.
    clockWindow->ClockBaseImageMouseMove(Qt::NoButton, QPoint(50, 50));
    clockWindow->ClockBaseImageMouseDown(Qt::RightButton, QPoint(40, 40));
    clockWindow->ClockBaseImageMouseMove(Qt::RightButton, QPoint(50, 50));
    EXPECT_EQ(window->pos(), QPoint(115, 105));
    // The grab point is still (10, 5) from the left press, so returning there moves nothing.
    clockWindow->ClockBaseImageMouseMove(Qt::LeftButton, QPoint(10, 5));
    EXPECT_EQ(window->pos(), QPoint(115, 105));
}

TEST_F(ClockWindowTest, OnTopTogglesTheStyleOfAShownWindowInPlace)
{
    settings.ClockOnTop = false;
    build();
    EXPECT_FALSE(onTop()) << "a stored off takes effect before the first paint";
    window->show();
    const QPoint place = window->pos();
    // Opening the menu refreshes the check mark from the current setting.
    clockWindow->ClockPopupMenuPopup();
    EXPECT_FALSE(menu->OnTopItem->isChecked());

    clockWindow->OnTopItemClick();
    EXPECT_TRUE(onTop());
    EXPECT_TRUE(settings.ClockOnTop);
    EXPECT_TRUE(window->isVisible());
    // The flag change must not move or hide the shown window; the native window handle has to
    // carry the new flag too.
    EXPECT_EQ(window->pos(), place);
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_TRUE(window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    clockWindow->ClockPopupMenuPopup();
    EXPECT_TRUE(menu->OnTopItem->isChecked());

    clockWindow->OnTopItemClick();
    EXPECT_FALSE(onTop());
    EXPECT_FALSE(settings.ClockOnTop);
    EXPECT_FALSE(window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ClockWindowTest, PaintingDropsTheStayOnTopStyleOnlyWhenTheSettingIsOff)
{
    settings.ClockOnTop = true;
    build();
    // Painting re-checks the setting. With it on, the style is left alone; with it off, the style
    // is dropped.
    clockWindow->FormPaint();
    EXPECT_TRUE(onTop());
    settings.ClockOnTop = false;
    clockWindow->FormPaint();
    EXPECT_FALSE(onTop());
}

TEST_F(ClockWindowTest, ShowingRestoresTheStayOnTopStyleWhenTheSettingIsOn)
{
    settings.ClockOnTop = true;
    build();
    // Clearing the style by hand first shows that show(), not build(), puts it back from the
    // setting.
    clockWindow->setStayOnTop(false);
    clockWindow->show();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(onTop());
    EXPECT_TRUE(settings.ClockVisible);
    clockWindow->hide();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(settings.ClockVisible);
}

TEST_F(ClockWindowTest, TheFontDialogsChoiceSetsFontSizeAndSettings)
{
    build();
    const QFont before = clock->font();
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(20);
    chosen.setBold(true);
    chosen.setItalic(true);
    // The queued answer stands in for the user's choice at the next getFont call, and lastPreset
    // records the preset that call was given.
    FontDialog::setNextAnswer(FontDialog::Choice{chosen, QColor(0x12, 0x34, 0x56)});
    clockWindow->FontItemClick();

    ASSERT_TRUE(FontDialog::lastPreset().has_value());
    EXPECT_EQ(FontDialog::lastPreset()->font, before);
    // The preset colour comes from ClockFColor in default settings; the test expects black.
    EXPECT_EQ(FontDialog::lastPreset()->color, QColor(0, 0, 0));
    EXPECT_EQ(clock->font().family(), QStringLiteral("DejaVu Serif"));
    // 20pt with seconds in 24-hour form: 7 units of 20 wide and 20 + 4 high.
    EXPECT_EQ(window->size(), QSize(140, 24));
    EXPECT_EQ(settings.ClockFSize, 20);
    // The chosen colour (0x12, 0x34, 0x56) is stored with red in the low byte: 0x563412.
    EXPECT_EQ(settings.ClockFColor, 0x563412);
    EXPECT_TRUE(settings.ClockFB);
    EXPECT_TRUE(settings.ClockFI);
    EXPECT_FALSE(settings.ClockFU);
    EXPECT_FALSE(settings.ClockFS);
    EXPECT_EQ(settings.ClockFName, QStringLiteral("Arial")) << "the name is written from the font, not kept here";

    FontDialog::setNextAnswer(std::nullopt); // cancelled
    clockWindow->FontItemClick();
    // A cancelled dialog leaves the font and the settings as the previous choice set them.
    EXPECT_EQ(clock->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(settings.ClockFSize, 20);
}

TEST_F(ClockWindowTest, TheColourDialogsChoiceColoursTheWindow)
{
    build();
    ColorDialog::setNextAnswer(QColor(0x12, 0x34, 0x56));
    clockWindow->ColorItemClick();
    // The dialog is preset with the current ClockColor, which the test expects to be green in
    // default settings.
    EXPECT_EQ(ColorDialog::lastPreset(), QColor(0, 255, 0)) << "preset with ClockColor";
    EXPECT_EQ(settings.ClockColor, 0x563412);
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));

    ColorDialog::setNextAnswer(std::nullopt);
    clockWindow->ColorItemClick();
    // A cancelled colour dialog leaves the stored colour unchanged.
    EXPECT_EQ(settings.ClockColor, 0x563412);
}

} // namespace
