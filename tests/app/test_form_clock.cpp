// The desktop clock on the real main window: laid out from the stored
// settings, dragged with real mouse events, its menu, its dialogs, and the
// clock settings that reach the registry.
#include "app/TkvxForm.h"
#include "clock/ClockPopupMenu.h"
#include "clock/ColorDialog.h"
#include "clock/DingClock.h"
#include "clock/FontDialog.h"
#include "extras/TNoTask.h"
#include "tests/app/FormFixture.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

namespace {

class ClockFormTest : public FormTest {
protected:
    void SetUp() override
    {
        { TkvxForm first(services()); } // creates the key with every default
    }
    static bool onTop(const QWidget& w) { return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    // Sends a mouse event to the clock face at a point within it.
    static void mouse(TkvxForm& form, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(at), QPointF(form.mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(form.DingClock, &event);
    }
};

TEST_F(ClockFormTest, StoredSettingsShapeTheShownClock)
{
    store({{"ClockVisible", 1}, {"ClockLeft", 40}, {"ClockTop", 50}, {"ClockColor", 0xFF0000}, {"ClockFSize", 20},
           {"ClockFColor", 0x0000FF}, {"ClockFB", 1}, {"SecVisible", 0}, {"24hour", 0}});
    TkvxForm form(services());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), QRect(40, 50, (5 + 2) * 20, 24));
    EXPECT_EQ(form.DingClock->geometry(), form.rect()) << "the clock fills the window";
    EXPECT_EQ(form.DingClock->font().pointSize(), 20);
    EXPECT_TRUE(form.DingClock->font().bold());
    EXPECT_EQ(form.DingClock->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(form.DingClock->textColor(), QColor(255, 0, 0));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(form.windowType(), Qt::Tool) << "no taskbar button";
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form.findChild<TNoTask*>(QStringLiteral("NoTask")), form.NoTask);
    EXPECT_TRUE(form.DingClock->alarmClock().ticks() != TimeOfDayClock::Ticks::Never) << "a shown clock ticks";
}

TEST_F(ClockFormTest, AHiddenClockDoesNotTick)
{
    TkvxForm form(services());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.DingClock->alarmClock().ticks() != TimeOfDayClock::Ticks::Never);
    form.ClockItemClick();
    EXPECT_TRUE(form.DingClock->alarmClock().ticks() != TimeOfDayClock::Ticks::Never);
    form.HideItemClick();
    EXPECT_FALSE(form.DingClock->alarmClock().ticks() != TimeOfDayClock::Ticks::Never);
}

TEST_F(ClockFormTest, DraggingWithTheLeftButtonMovesTheClockAndTheNextStartKeepsThePlace)
{
    store({{"ClockVisible", 1}, {"ClockLeft", 100}, {"ClockTop", 100}});
    {
        TkvxForm form(services());
        ASSERT_EQ(form.pos(), QPoint(100, 100));
        mouse(form, QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton, Qt::LeftButton);
        mouse(form, QEvent::MouseMove, {30, 15}, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(form.pos(), QPoint(120, 110));
        mouse(form, QEvent::MouseButtonRelease, {10, 5}, Qt::LeftButton, Qt::NoButton);

        // The right button opens the menu and drags nothing.
        mouse(form, QEvent::MouseButtonPress, {2, 2}, Qt::RightButton, Qt::RightButton);
        mouse(form, QEvent::MouseMove, {40, 12}, Qt::NoButton, Qt::RightButton);
        EXPECT_EQ(form.pos(), QPoint(120, 110));
        mouse(form, QEvent::MouseButtonRelease, {40, 12}, Qt::RightButton, Qt::NoButton);
    }
    EXPECT_EQ(storedInteger(QStringLiteral("ClockLeft")), 120);
    EXPECT_EQ(storedInteger(QStringLiteral("ClockTop")), 110);
    TkvxForm restarted(services());
    EXPECT_EQ(restarted.pos(), QPoint(120, 110));
}

TEST_F(ClockFormTest, RightClickOpensTheClockMenuWithTheOnTopCheckOfTheWindow)
{
    store({{"ClockVisible", 1}, {"ClockOnTop", 1}});
    TkvxForm form(services());
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), form.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(form.DingClock, &event);
    EXPECT_TRUE(form.ClockPopupMenu->isVisible());
    EXPECT_TRUE(form.ClockPopupMenu->OnTopItem->isChecked());
    form.ClockPopupMenu->close();
}

TEST_F(ClockFormTest, OnTopIsKeptOrDroppedByThePaintAndStoredFromTheWindow)
{
    store({{"ClockVisible", 1}, {"ClockOnTop", 0}});
    {
        TkvxForm form(services());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_FALSE(onTop(form));
        // The layout's style, were it still there, goes at the next paint.
        form.overrideWindowFlags(form.windowFlags() | Qt::WindowStaysOnTopHint);
        form.repaint();
        EXPECT_FALSE(onTop(form));

        form.ClockPopupMenu->OnTopItem->trigger();
        EXPECT_TRUE(onTop(form));
        EXPECT_TRUE(form.ClockOnTop);
        EXPECT_TRUE(form.isVisible());
        form.repaint();
        EXPECT_TRUE(onTop(form)) << "kept while the setting is on";
    }
    EXPECT_EQ(storedInteger(QStringLiteral("ClockOnTop")), 1);
}

TEST_F(ClockFormTest, AChosenFontResizesTheClockAndComesBackAfterARestart)
{
    store({{"ClockVisible", 1}});
    {
        TkvxForm form(services());
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSize(20);
        chosen.setBold(true);
        FontDialog::setNextAnswer(FontDialog::Choice{chosen, QColor(0, 0, 255)});
        form.ClockPopupMenu->FontItem->trigger();
        EXPECT_EQ(form.size(), QSize(140, 24));
        EXPECT_EQ(form.DingClock->size(), QSize(140, 24));
    }
    EXPECT_EQ(storedString(QStringLiteral("ClockFName")), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(storedInteger(QStringLiteral("ClockFSize")), 20);
    EXPECT_EQ(storedInteger(QStringLiteral("ClockFB")), 1);
    EXPECT_EQ(storedInteger(QStringLiteral("ClockFColor")), 0xFF0000);
    TkvxForm restarted(services());
    EXPECT_EQ(restarted.DingClock->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(restarted.DingClock->font().bold());
    EXPECT_EQ(restarted.size(), QSize(140, 24));
}

TEST_F(ClockFormTest, AChosenColourIsStored)
{
    {
        TkvxForm form(services());
        ColorDialog::setNextAnswer(QColor(0x10, 0x20, 0x30));
        form.ClockPopupMenu->ColorItem->trigger();
        EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
    }
    EXPECT_EQ(storedInteger(QStringLiteral("ClockColor")), 0x302010);
}

TEST_F(ClockFormTest, HandEditedValuesThatCannotWorkAreRepairedAndWrittenBack)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct {
        const char* name;
        qint32 fontSize, left, top;
        qint32 storedSize;
    } cases[] = {
        {"font size 0, far right", 0, 100000, 10, 6},
        {"font size 500, far above", 500, 10, -100000, 200},
    };
    for (const auto& c : cases) {
        store({{"ClockVisible", 1}, {"ClockFSize", c.fontSize}, {"ClockLeft", c.left}, {"ClockTop", c.top}});
        {
            TkvxForm form(services());
            EXPECT_EQ(form.height(), c.storedSize + 4) << c.name;
            EXPECT_TRUE(screen.intersects(form.geometry())) << c.name;
        }
        EXPECT_EQ(storedInteger(QStringLiteral("ClockFSize")), c.storedSize) << c.name;
        const QPoint stored(storedInteger(QStringLiteral("ClockLeft")).value_or(-1),
                            storedInteger(QStringLiteral("ClockTop")).value_or(-1));
        EXPECT_TRUE(screen.contains(stored)) << c.name;
    }
}

TEST_F(ClockFormTest, TheChimesAreArmedOnTheClocksAlarm)
{
    store({{"Ding15", 1}});
    time.set(QDateTime(QDate(2027, 3, 1), QTime(10, 14, 30)));
    TkvxForm form(services());
    form.kvxCheckDing();
    EXPECT_TRUE(form.DingClock->alarmClock().isEnabled());
    EXPECT_EQ(form.DingClock->alarmClock().alarmTime(), QTime(10, 15));
    EXPECT_EQ(form.ChimeKind(), 0);
}

} // namespace
