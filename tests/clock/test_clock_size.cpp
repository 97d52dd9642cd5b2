// The clock's size rule and where a stored place puts the window, as
// tables: pure arithmetic on numbers and rectangles.
#include "clock/ClockPlacement.h"
#include "clock/ClockSize.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    const char* name;
    int fontSize;
    bool seconds;
    bool twelveHour;
    QString am;
    QString pm;
    QSize expected;
};

// The table implies a width counted in units of the font size: five for the base, two more with
// seconds, and in 12-hour form one for the space plus designatorLength. The height is the font
// size plus four. For example, 14pt with seconds in 12-hour AM/PM form gives 10 units, so 140 by
// 18.
TEST(ClockSizeTest, FollowsTheFontSizeSecondsAndHourFormat)
{
    const QString AM = QStringLiteral("AM"), PM = QStringLiteral("PM");
    const SizeCase cases[] = {
        {"14pt seconds 24h", 14, true, false, AM, PM, {98, 18}},
        {"14pt seconds 12h", 14, true, true, AM, PM, {98 + 3 * 14, 18}},
        {"14pt no seconds 12h", 14, false, true, AM, PM, {98, 18}},
        {"14pt no seconds 24h", 14, false, false, AM, PM, {70, 18}},
        {"20pt seconds 24h", 20, true, false, AM, PM, {140, 24}},
        {"designators of unequal length", 10, false, true, QStringLiteral("vorm."), QStringLiteral("nachm."),
         {(5 + 6) * 10, 14}},
        {"no designators: only the space", 10, true, true, QString(), QString(), {80, 14}},
        {"24h ignores the designators", 10, true, false, QStringLiteral("vorm."), QStringLiteral("nachm."),
         {70, 14}},
    };
    for (const SizeCase& c : cases) {
        // Only the 12-hour cases use this length. The 24-hour case with long designators still
        // comes out at 7 units.
        const int length = ClockSize::designatorLength(c.am, c.pm);
        EXPECT_EQ(ClockSize::size(c.fontSize, c.seconds, c.twelveHour, length), c.expected) << c.name;
    }
}

TEST(ClockSizeTest, FontSizesOutsideTheUsableRangeAreBroughtIntoIt)
{
    const struct {
        int stored;
        int used;
    } cases[] = {{-5, 6}, {0, 6}, {5, 6}, {6, 6}, {14, 14}, {200, 200}, {201, 200}, {500, 200}};
    for (const auto& c : cases)
        EXPECT_EQ(ClockSize::saneFontSize(c.stored), c.used) << c.stored;
}

struct PlaceCase {
    const char* name;
    QRect window;
    QPoint expected;
};

// A window that still touches some screen keeps its place, even when partly off the edge. A lost
// window is clamped into the nearest screen and keeps any coordinate that already fits. For
// example, x 5000 becomes 3200 - 98 = 3102 while y 300 stays.
TEST(ClockPlacementTest, KeepsAVisiblePlaceAndBringsALostWindowOntoTheNearestScreen)
{
    // A wide screen and a smaller one to its right, tops aligned.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const PlaceCase cases[] = {
        {"on the first screen", QRect(100, 100, 98, 18), QPoint(100, 100)},
        {"on the second screen", QRect(2000, 500, 98, 18), QPoint(2000, 500)},
        {"half off the left edge", QRect(-40, 10, 98, 18), QPoint(-40, 10)},
        {"far to the right", QRect(5000, 300, 98, 18), QPoint(1920 + 1280 - 98, 300)},
        {"far above and to the left", QRect(-5000, -5000, 98, 18), QPoint(0, 0)},
        {"below the shorter screen", QRect(2000, 1050, 98, 18), QPoint(2000, 1024 - 18)},
        {"larger than any screen", QRect(9000, 9000, 4000, 2000), QPoint(1920, 0)},
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(ClockPlacement::onScreen(c.window, screens), c.expected) << c.name;
}

// Windows that must be wholly visible (the calendar, its frame included)
// are pulled in also when only their edge is off the screen.
TEST(ClockPlacementTest, AWindowPartlyOffItsScreenIsPulledWhollyOntoIt)
{
    // The first screen's 1050 height stands for the area left above a bottom panel.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024)};
    const PlaceCase cases[] = {
        {"inside", QRect(100, 100, 193, 174), QPoint(100, 100)},
        {"its bottom under the panel", QRect(100, 950, 193, 174), QPoint(100, 1050 - 174)},
        {"half off the left edge", QRect(-90, 10, 193, 174), QPoint(0, 10)},
        {"across two screens, centre on the second", QRect(1900, 10, 193, 174), QPoint(1920, 10)},
        {"far below the second", QRect(2500, 5000, 193, 174), QPoint(2500, 1024 - 174)},
        {"larger than its screen", QRect(50, 50, 2000, 1200), QPoint(0, 0)},
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(ClockPlacement::whollyOnScreen(c.window, screens), c.expected) << c.name;
    // With no screens at all there is nothing to pull the window onto, so its place is returned
    // unchanged.
    EXPECT_EQ(ClockPlacement::whollyOnScreen(QRect(-5000, 7000, 98, 18), {}), QPoint(-5000, 7000));
}

// Clock, sticker and calendar frames placed for a first start: apart from
// each other and from the area's edges, a second column when the first is full.
TEST(ClockPlacementTest, FirstPlacesGoDownTheRightSideWithoutOverlapping)
{
    const QList<QSize> frames = {QSize(98, 18), QSize(120, 48), QSize(193, 174)};
    const QRect large(0, 0, 1600, 970);
    // Each frame is right-aligned 24 in from the right edge. The next frame starts below the
    // previous one's bottom plus the 24 gap: 24, then 24 + 18 + 24 = 66, then 66 + 48 + 24 = 138.
    EXPECT_EQ(ClockPlacement::firstPlaces(large, frames, 24),
        (QList<QPoint>{QPoint(1600 - 24 - 98, 24), QPoint(1600 - 24 - 120, 66), QPoint(1600 - 24 - 193, 138)}));

    const QRect low(0, 30, 640, 200); // a top panel above, little height left
    const QList<QPoint> places = ClockPlacement::firstPlaces(low, frames, 24);
    ASSERT_EQ(places.size(), frames.size());
    // After the first two frames the next top would be 168, and 168 + 174 overruns the area's
    // bottom at 230 - 24. So the calendar starts a new column at the top, left of the first
    // column's widest frame (120) and one more gap.
    EXPECT_EQ(places[2], QPoint(640 - 24 - 120 - 24 - 193, 30 + 24)) << "a second column, left of the first";
    for (int i = 0; i < frames.size(); ++i) {
        const QRect window(places[i], frames[i]);
        EXPECT_TRUE(low.contains(window)) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(window.intersects(QRect(places[j], frames[j]))) << i << " meets " << j;
    }
}

TEST(ClockPlacementTest, WithoutScreensThePlaceIsKept)
{
    EXPECT_EQ(ClockPlacement::onScreen(QRect(-5000, 7000, 98, 18), {}), QPoint(-5000, 7000));
}

} // namespace
