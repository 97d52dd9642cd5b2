// The taskbar-button hider on real (offscreen) windows: the window type it
// gives its form, the hook on the form's showing, and its removal.
#include "extras/TNoTask.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QShowEvent>
#include <QWidget>
#include <QWindow>
#include "tests/common/TestApplication.h"

namespace {

// A form that counts the show events it receives.
class CountingForm : public QWidget {
public:
    CountingForm()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {}
    int shows = 0;

protected:
    void showEvent(QShowEvent* event) override
    {
        ++shows;
        QWidget::showEvent(event);
    }
};

class NoTaskTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureTestApplication<QApplication>();
    }

    static Qt::WindowType typeOf(const QWidget& w) { return w.windowType(); }
    static Qt::WindowType nativeTypeOf(const QWidget& w)
    {
        return w.windowHandle() ? Qt::WindowType(int(w.windowHandle()->flags() & Qt::WindowType_Mask)) : Qt::Widget;
    }

    CountingForm form;
};

TEST_F(NoTaskTest, MakesItsFormAToolWindowAndKeepsItsOtherFlags)
{
    TNoTask noTask(&form);
    EXPECT_EQ(noTask.objectName(), QStringLiteral("NoTask"));
    EXPECT_TRUE(noTask.IsIt());
    EXPECT_TRUE(noTask.property("HideForm").toBool());
    EXPECT_EQ(typeOf(form), Qt::Tool);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    form.show();
    EXPECT_EQ(nativeTypeOf(form), Qt::Tool) << "the window system is told, too";
    EXPECT_EQ(form.shows, 1) << "the form's own handling still sees the show";
}

TEST_F(NoTaskTest, PutsTheToolTypeBackWheneverTheFormIsShown)
{
    TNoTask noTask(&form);
    form.show();
    form.hide();
    form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint); // someone makes it ordinary again
    ASSERT_EQ(typeOf(form), Qt::Window);
    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(typeOf(form), Qt::Tool);
    EXPECT_EQ(nativeTypeOf(form), Qt::Tool);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form.shows, 2);
}

TEST_F(NoTaskTest, HideFormOffGivesAShownFormItsButtonBackWithoutHidingIt)
{
    TNoTask noTask(&form);
    form.move(30, 40);
    form.show();
    noTask.SetIt(false);
    EXPECT_FALSE(noTask.IsIt());
    EXPECT_EQ(typeOf(form), Qt::Window);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.pos(), QPoint(30, 40));

    noTask.setProperty("HideForm", true);
    EXPECT_TRUE(noTask.IsIt());
    EXPECT_EQ(typeOf(form), Qt::Tool);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(NoTaskTest, TheHookGoesWithTheHider)
{
    {
        TNoTask noTask(&form);
    }
    form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    form.show();
    EXPECT_EQ(typeOf(form), Qt::Window);
}

} // namespace
