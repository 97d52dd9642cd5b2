// The clock face: what it shows, how large it wants to be, how it is drawn,
// and that it only asks for ticks while it is shown.
#include "clock/DingClock.h"
#include "platform/TimeSource.h"
#include "tests/clock/ClockTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

class DingClockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureClockTestApp(); }

    FakeTimeSource time{QDateTime(QDate(2027, 3, 1), QTime(9, 5, 7))};
};

TEST_F(DingClockTest, ShowsTheTimeInTheChosenForm)
{
    const struct {
        const char* name;
        bool seconds;
        bool twelveHour;
        QTime time;
        QString text;
    } cases[] = {
        {"24h with seconds", true, false, QTime(9, 5, 7), QStringLiteral("09:05:07")},
        {"24h without seconds", false, false, QTime(23, 59, 59), QStringLiteral("23:59")},
        {"midnight, 12h", true, true, QTime(0, 5, 7), QStringLiteral("12:05:07 AM")},
        {"noon, 12h", true, true, QTime(12, 0, 0), QStringLiteral("12:00:00 PM")},
        {"afternoon, 12h without seconds", false, true, QTime(13, 45, 30), QStringLiteral("01:45 PM")},
        {"last second of the day, 12h", true, true, QTime(23, 59, 59), QStringLiteral("11:59:59 PM")},
        {"morning, 12h", false, true, QTime(11, 59, 0), QStringLiteral("11:59 AM")},
    };
    DingClock clock(time);
    for (const auto& c : cases) {
        clock.setShowSeconds(c.seconds);
        clock.setTwelveHour(c.twelveHour);
        EXPECT_EQ(clock.timeText(c.time), c.text) << c.name;
    }
}

TEST_F(DingClockTest, DesignatorsComeFromTheClocksLocale)
{
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    ASSERT_NE(korean.amText(), QStringLiteral("AM"));
    DingClock clock(time);
    clock.setLocale(korean);
    clock.setTwelveHour(true);
    EXPECT_TRUE(clock.timeText(QTime(8, 0)).endsWith(QLatin1Char(' ') + korean.amText()));
    EXPECT_TRUE(clock.timeText(QTime(20, 0)).endsWith(QLatin1Char(' ') + korean.pmText()));
}

TEST_F(DingClockTest, SizeFollowsItsFontSecondsAndHourFormat)
{
    DingClock clock(time);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(14);
    clock.setFont(font);
    EXPECT_EQ(clock.clockSize(), QSize(98, 18));
    clock.setTwelveHour(true);
    EXPECT_EQ(clock.clockSize(), QSize(140, 18));
    clock.setShowSeconds(false);
    EXPECT_EQ(clock.clockSize(), QSize(98, 18));
    font.setPointSize(20);
    clock.setFont(font);
    clock.setTwelveHour(false);
    EXPECT_EQ(clock.clockSize(), QSize(100, 24));
}

// The bounding box of the pixels in colour.
QRect pixelsOf(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(DingClockTest, DrawsCentredTextInItsColourOverTheWindowsBackground)
{
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette green = window.palette();
    green.setColor(QPalette::Window, QColor(0, 255, 0));
    window.setPalette(green);
    auto* clock = new DingClock(time, &window);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(14);
    clock->setFont(font);
    clock->setTextColor(QColor(255, 0, 0));
    window.resize(clock->clockSize());
    clock->setGeometry(window.rect());

    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 255, 0)) << "the clock paints no background of its own";
    const QRect text = pixelsOf(image, qRgb(255, 0, 0));
    ASSERT_FALSE(text.isEmpty()) << "no text drawn";
    EXPECT_NEAR(text.center().x(), image.width() / 2, 2);
    EXPECT_NEAR(text.center().y(), image.height() / 2, 2);
}

// One tick per change of the face: each second with the seconds shown, each
// minute without, none while hidden.
TEST_F(DingClockTest, AsksForTicksAtTheFacesChangesWhileShown)
{
    using Ticks = TimeOfDayClock::Ticks;
    QWidget window;
    auto* clock = new DingClock(time, &window);
    EXPECT_EQ(clock->alarmClock().ticks(), Ticks::Never);
    window.show();
    EXPECT_EQ(clock->alarmClock().ticks(), Ticks::EverySecond);
    clock->setShowSeconds(false);
    EXPECT_EQ(clock->alarmClock().ticks(), Ticks::EveryMinute);
    window.hide();
    EXPECT_EQ(clock->alarmClock().ticks(), Ticks::Never);
    clock->setShowSeconds(true);
    EXPECT_EQ(clock->alarmClock().ticks(), Ticks::Never);
    window.show();
    EXPECT_EQ(clock->alarmClock().ticks(), Ticks::EverySecond);
}

} // namespace
