// The calendar window: its frame, place and visibility from the settings,
// closing, and the selected day moving on at midnight and after clock jumps.
#include "clock/DingClock.h"
#include "extras/MidnightWatch.h"
#include "extras/TNoTask.h"
#include "extras/TkvxCalForm.h"
#include "platform/TimeOfDayClock.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTableView>

#include <memory>

#include "tests/common/TestApplication.h"

namespace {

class CalendarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureTestApplication<QApplication>(); }

    CalendarTest()
    {
        settings.CalWL = 40;
        settings.CalWT = 30;
        settings.CalVis = true;
    }

    TkvxCalForm& make()
    {
        form = std::make_unique<TkvxCalForm>(settings, time, [this] { saved.append(settings); });
        return *form;
    }

    Settings settings;
    FakeTimeSource time {QDateTime(QDate(2027, 1, 31), QTime(23, 59, 59, 500))};
    QList<Settings> saved;
    std::unique_ptr<TkvxCalForm> form;
};

TEST_F(CalendarTest, IsASmallToolWindowWithoutACloseBoxShowingToday)
{
    TkvxCalForm& cal = make();
    EXPECT_EQ(cal.objectName(), QStringLiteral("kvxCalForm"));
    EXPECT_EQ(cal.windowTitle(), QStringLiteral("Calendar"));
    EXPECT_EQ(cal.windowType(), Qt::Tool);
    EXPECT_FALSE(cal.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(cal.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // Never smaller than of old; larger where the font needs it (see below).
    EXPECT_EQ(cal.size().expandedTo(QSize(176, 153)), cal.size());
    EXPECT_EQ(cal.kvxCalendar->objectName(), QStringLiteral("kvxCalendar"));
    EXPECT_EQ(cal.kvxCalendar->geometry(), cal.rect());
    EXPECT_EQ(cal.kvxCalendar->selectedDate(), QDate(2027, 1, 31));
    EXPECT_EQ(cal.pos(), QPoint(40, 30));
    EXPECT_TRUE(cal.isVisible());
    EXPECT_EQ(cal.CalNoTask->objectName(), QStringLiteral("CalNoTask"));
}

// Every day number fits its cell and every cell the grid's visible part,
// at the default font and at one half as large again.
TEST_F(CalendarTest, TheWholeMonthFitsTheWindow)
{
    const QFont normal = QApplication::font();
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        QFont font = normal;
        font.setPointSizeF(normal.pointSizeF() * scale);
        QApplication::setFont(font);
        TkvxCalForm& cal = make();
        QApplication::processEvents(); // lays the grid out
        auto* grid = cal.kvxCalendar->findChild<QTableView*>();
        ASSERT_NE(grid, nullptr);
        const QFontMetrics metrics(grid->font());
        const QRect visible = grid->viewport()->rect();
        ASSERT_EQ(grid->model()->columnCount(), 7);
        for (int column = 0; column < 7; ++column) {
            const int left = grid->columnViewportPosition(column);
            EXPECT_GE(left, 0) << "column " << column;
            EXPECT_LE(left + grid->columnWidth(column), visible.width()) << "column " << column;
            EXPECT_GE(grid->columnWidth(column), metrics.horizontalAdvance(QStringLiteral("28"))) << "column " << column;
        }
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            EXPECT_LE(grid->rowViewportPosition(row) + grid->rowHeight(row), visible.height()) << "row " << row;
            EXPECT_GE(grid->rowHeight(row), metrics.height()) << "row " << row;
        }
        form.reset();
    }
    QApplication::setFont(normal);
}

TEST_F(CalendarTest, PlaceAndVisibilityFromTheSettingsAPlaceOffEveryScreenIsBroughtBack)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* name;
        qint32 left, top;
        bool visible;
    } rows[] = {
        {"shown where stored", 120, 90, true},
        {"hidden", 120, 90, false},
        {"far to the left and below", -100000, 2000000000, true},
    };
    for (const auto& row : rows) {
        settings.CalWL = row.left;
        settings.CalWT = row.top;
        settings.CalVis = row.visible;
        TkvxCalForm& cal = make();
        EXPECT_EQ(cal.isVisible(), row.visible) << row.name;
        // The frame, unknown before the window manager adds it, may stick out.
        EXPECT_TRUE(area.contains(QRect(cal.pos(), cal.size()))) << row.name;
        if (area.contains(QRect(QPoint(row.left, row.top), cal.size()))) {
            EXPECT_EQ(cal.pos(), QPoint(row.left, row.top)) << row.name;
        }
        EXPECT_EQ(QPoint(settings.CalWL, settings.CalWT), cal.pos()) << row.name << ": the place kept";
        form.reset();
    }
}

TEST_F(CalendarTest, ClosingOnlyHidesItAndWritesItsPlaceAtOnce)
{
    TkvxCalForm& cal = make();
    cal.move(200, 150);
    cal.close();
    EXPECT_FALSE(cal.isVisible());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(QPoint(saved.first().CalWL, saved.first().CalWT), QPoint(200, 150));
    EXPECT_TRUE(settings.CalVis);
    form.reset();
    EXPECT_EQ(saved.size(), 1) << "nothing is written when the window is destroyed";
}

// The midnight watch on a time-of-day clock that the test drives with a fake
// time and a fake monotonic clock.
class MidnightTest : public CalendarTest {
protected:
    MidnightTest()
        : clock(time, [this] { return monotonicMs; })
        , watch(time, clock)
    {
        QObject::connect(&watch, &MidnightWatch::dayMayHaveChanged, [this] {
            ++notices;
            if (form)
                form->showToday();
        });
    }
    // Moves both clocks on together, as time passes.
    void pass(qint64 ms)
    {
        time.advanceMs(ms);
        monotonicMs += ms;
        clock.testNow();
    }

    qint64 monotonicMs = 0;
    TimeOfDayClock clock;
    MidnightWatch watch;
    int notices = 0;
};

TEST_F(MidnightTest, TheSelectedDayMovesOnAtMidnight)
{
    TkvxCalForm& cal = make();
    clock.testNow();
    EXPECT_EQ(notices, 0);
    pass(400); // 23:59:59.900
    EXPECT_EQ(cal.kvxCalendar->selectedDate(), QDate(2027, 1, 31));
    pass(200); // 00:00:00.100, a new month
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(cal.kvxCalendar->selectedDate(), QDate(2027, 2, 1));
    EXPECT_EQ(cal.kvxCalendar->monthShown(), 2);
    pass(60 * 1000);
    pass(60 * 60 * 1000 - 1);
    EXPECT_EQ(notices, 1) << "once a day";
}

TEST_F(MidnightTest, AJumpAcrossMidnightEitherWayMovesTheDay)
{
    TkvxCalForm& cal = make();
    clock.testNow();
    // A resume the next morning: the wall clock moved, the monotonic one not.
    time.set(QDateTime(QDate(2027, 2, 1), QTime(8, 30)));
    clock.testNow();
    EXPECT_EQ(cal.kvxCalendar->selectedDate(), QDate(2027, 2, 1));
    // The clock set back by two days.
    time.set(QDateTime(QDate(2027, 1, 30), QTime(8, 30)));
    clock.testNow();
    EXPECT_EQ(cal.kvxCalendar->selectedDate(), QDate(2027, 1, 30));
}

TEST_F(MidnightTest, NothingHappensWhileTheDayStaysTheSame)
{
    time.set(QDateTime(QDate(2027, 1, 31), QTime(9, 0)));
    clock.testNow(); // sees the test's own setting of the clock
    notices = 0;
    TkvxCalForm& cal = make();
    cal.kvxCalendar->setSelectedDate(QDate(2027, 5, 5)); // the user browses
    for (int i = 0; i < 10; ++i)
        pass(30 * 60 * 1000);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(cal.kvxCalendar->selectedDate(), QDate(2027, 5, 5));
    // The clock sleeps until something can change, never polling.
    EXPECT_GE(clock.pendingWakeDelayMs(), 1000);
}

// With the desktop clock shown the watch rides on its ticks: its own clock
// has nothing armed (no wake-up of its own), and the face's first tick of the
// new day moves the calendar on. Hidden again, the own alarm takes over.
TEST_F(MidnightTest, RidesOnTheShownDesktopClock)
{
    TkvxCalForm& cal = make();
    DingClock face(time);
    TimeOfDayClock own(time, [this] { return monotonicMs; });
    MidnightWatch riding(time, own, &face);
    int rides = 0;
    QObject::connect(&riding, &MidnightWatch::dayMayHaveChanged, [&] {
        ++rides;
        cal.showToday();
    });
    const auto run = [&](qint64 ms) { // both clocks test as their timers would
        time.advanceMs(ms);
        monotonicMs += ms;
        own.testNow();
        face.alarmClock().testNow();
    };

    face.show();
    run(0);
    EXPECT_EQ(own.pendingWakeDelayMs(), -1) << "the own clock sleeps while the face ticks";
    run(200); // 23:59:59.700
    EXPECT_EQ(rides, 0);
    run(400); // 00:00:00.100
    EXPECT_EQ(rides, 1);
    EXPECT_EQ(cal.kvxCalendar->selectedDate(), QDate(2027, 2, 1));
    run(1000);
    EXPECT_EQ(rides, 1) << "once a day";

    face.hide();
    run(0);
    EXPECT_GT(own.pendingWakeDelayMs(), 0) << "hidden, the own alarm is armed for midnight";
    for (int i = 0; i < 24 * 4; ++i)
        run(15 * 60 * 1000);
    EXPECT_EQ(rides, 2);
    EXPECT_EQ(cal.kvxCalendar->selectedDate(), QDate(2027, 2, 2));
}

} // namespace
