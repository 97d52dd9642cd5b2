// The sticker window on real (offscreen) windows: its look and place from
// the settings, its size, dragging, its menu, and what it tells the main
// window.
#include "clock/ColorDialog.h"
#include "clock/ColorRef.h"
#include "clock/FontDialog.h"
#include "extras/StickerHost.h"
#include "extras/StickerLabel.h"
#include "extras/TStickerForm.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <memory>

#include "tests/common/TestApplication.h"

namespace {

class RecordingHost final : public StickerHost {
public:
    explicit RecordingHost(const Settings& settings)
        : m_settings(settings)
    {
    }
    void SaveStickerSettings() override { saved.append(m_settings); }
    void stickerHidden() override { ++hidden; }
    void stickerLookChanged() override { ++lookChanged; }

    QList<Settings> saved;
    int hidden = 0;
    int lookChanged = 0;

private:
    const Settings& m_settings;
};

class StickerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureTestApplication<QApplication>(); }

    StickerTest()
    {
        settings.StickerLeft = 100;
        settings.StickerTop = 80;
        settings.StickerText = QStringLiteral("Buy milk");
        settings.ShowSticker = true;
    }

    TStickerForm& make()
    {
        sticker = std::make_unique<TStickerForm>(settings, host);
        return *sticker;
    }
    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    Settings settings;
    RecordingHost host {settings};
    std::unique_ptr<TStickerForm> sticker;
};

TEST_F(StickerTest, TakesItsLookAndPlaceFromTheSettings)
{
    settings.StickerFName = QStringLiteral("DejaVu Serif");
    settings.StickerFSize = 18;
    settings.StickerFColor = 0x0000FF; // red
    settings.StickerFB = settings.StickerFI = true;
    settings.StickerColor = 0x00FFFF; // yellow
    TStickerForm& form = make();
    EXPECT_EQ(form.objectName(), QStringLiteral("StickerForm"));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.pos(), QPoint(100, 80));
    const QFont font = form.StickerLabel->font();
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(font.pointSize(), 18);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_FALSE(font.underline());
    EXPECT_EQ(form.StickerLabel->textColor(), QColor(Qt::red));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_EQ(form.size(), form.StickerLabel->size());
    EXPECT_EQ(form.StickerLabel->pos(), QPoint(0, 0));
}

TEST_F(StickerTest, StaysHiddenWhenNotShownAtStartup)
{
    settings.ShowSticker = false;
    EXPECT_FALSE(make().isVisible());
}

// Values that a hand-edited settings file may hold.
TEST_F(StickerTest, BadStoredValuesStillGiveAVisibleSticker)
{
    const struct {
        const char* name;
        std::function<void(Settings&)> spoil;
    } rows[] = {
        {"font size 0", [](Settings& s) { s.StickerFSize = 0; }},
        {"font size 500", [](Settings& s) { s.StickerFSize = 500; }},
        {"no such font", [](Settings& s) { s.StickerFName = QStringLiteral("No Such Font 123"); }},
        {"colours -1 and 2^31", [](Settings& s) {
             s.StickerColor = -1;
             s.StickerFColor = std::numeric_limits<qint32>::min();
         }},
        {"far off every screen", [](Settings& s) {
             s.StickerLeft = -100000;
             s.StickerTop = 2000000000;
         }},
        {"100 KB on one line", [](Settings& s) { s.StickerText = QString(100 * 1024, QLatin1Char('W')); }},
        {"5000 lines", [](Settings& s) { s.StickerText = QStringLiteral("line\n").repeated(5000); }},
    };
    for (const auto& row : rows) {
        settings = Settings();
        settings.ShowSticker = true;
        settings.StickerText = QStringLiteral("note");
        row.spoil(settings);
        TStickerForm& form = make();
        const QRect area = screenArea();
        EXPECT_TRUE(area.contains(form.geometry().center())) << row.name;
        EXPECT_EQ(QPoint(settings.StickerLeft, settings.StickerTop), form.pos()) << row.name << ": the place kept";
        EXPECT_LE(form.width(), area.width()) << row.name;
        EXPECT_LE(form.height(), area.height()) << row.name;
        EXPECT_GE(form.StickerLabel->font().pointSize(), 6) << row.name;
        EXPECT_LE(form.StickerLabel->font().pointSize(), 200) << row.name;
        form.grab(); // paints without trouble
        sticker.reset();
    }
}

TEST_F(StickerTest, IsSizedToItsLines)
{
    const struct {
        const char* name;
        QString text;
        QString widest;
        int lines;
        QSize leastWindow; // the window around the label, at least
    } rows[] = {
        {"one line", "Buy milk", "Buy milk", 1, {}},
        {"three lines: the longest sets the width", "a\nthe longest line\nmid", "the longest line", 3, {}},
        // The label holds one blank; the window is a note large enough to drag.
        {"empty: one blank", "", " ", 1, QSize(120, 48)},
        {"accelerators take no room", "&Save && go", "Save & go", 1, {}},
    };
    for (const auto& row : rows) {
        settings.StickerText = row.text;
        TStickerForm& form = make();
        const QFontMetrics metrics(form.StickerLabel->font());
        const QSize expected(metrics.horizontalAdvance(row.widest),
            (row.lines - 1) * metrics.lineSpacing() + metrics.height());
        EXPECT_EQ(form.StickerLabel->size(), expected) << row.name;
        EXPECT_EQ(form.size(), expected.expandedTo(row.leastWindow)) << row.name;
        sticker.reset();
    }
}

TEST_F(StickerTest, NewTextResizesTheWindow)
{
    TStickerForm& form = make();
    const int oneLine = form.height();
    settings.StickerText = QStringLiteral("one\ntwo");
    form.applyText();
    EXPECT_GT(form.height(), oneLine);
    EXPECT_EQ(form.size(), form.StickerLabel->size());
}

TEST_F(StickerTest, DragsWithTheLeftButtonAndRecordsItsPlaceOnEveryMove)
{
    TStickerForm& form = make();
    form.StickerLabelMouseDown(Qt::LeftButton, QPoint(5, 5));
    form.StickerLabelMouseMove(Qt::LeftButton, QPoint(25, 15));
    EXPECT_EQ(form.pos(), QPoint(120, 90));
    EXPECT_EQ(QPoint(settings.StickerLeft, settings.StickerTop), QPoint(120, 90));
    // The right button does not drag.
    form.StickerLabelMouseDown(Qt::RightButton, QPoint(0, 0));
    form.StickerLabelMouseMove(Qt::RightButton, QPoint(40, 40));
    EXPECT_EQ(form.pos(), QPoint(120, 90));
    // A move without a button still records the place.
    form.move(300, 200);
    form.StickerLabelMouseMove(Qt::NoButton, QPoint(1, 1));
    EXPECT_EQ(QPoint(settings.StickerLeft, settings.StickerTop), QPoint(300, 200));
}

TEST_F(StickerTest, RealMouseDragMovesTheWindow)
{
    TStickerForm& form = make();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(4, 4));
    QMouseEvent move(QEvent::MouseMove, QPointF(14, 9), form.mapToGlobal(QPointF(14, 9)), Qt::NoButton,
        Qt::LeftButton, {});
    QApplication::sendEvent(&form, &move);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(14, 9));
    EXPECT_EQ(form.pos(), QPoint(110, 85));
    EXPECT_EQ(QPoint(settings.StickerLeft, settings.StickerTop), QPoint(110, 85));
}

TEST_F(StickerTest, MenuHideAndCloseOnlyHideAndTellTheMainWindow)
{
    TStickerForm& form = make();
    const QStringList captions {QStringLiteral("&Hide"), QString(), QStringLiteral("&Font..."),
        QStringLiteral("&Color...")};
    QStringList shown;
    for (QAction* item : form.StickerPopupMenu->actions())
        shown.append(item->text());
    EXPECT_EQ(shown, captions);
    EXPECT_TRUE(form.StSep->isSeparator());

    form.StHideItem->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(host.hidden, 1);
    EXPECT_TRUE(settings.ShowSticker);

    form.show();
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(host.hidden, 2);
    EXPECT_TRUE(host.saved.isEmpty());
}

TEST_F(StickerTest, DestructionSavesTheStickerSettings)
{
    make();
    settings.StickerLeft = 7;
    sticker.reset();
    ASSERT_EQ(host.saved.size(), 1);
    EXPECT_EQ(host.saved.first().StickerLeft, 7);
}

TEST_F(StickerTest, FontCommandRestylesTheLabelAndTheSettingsButNotTheFaceName)
{
    TStickerForm& form = make();
    QFont chosen(QStringLiteral("DejaVu Sans Mono"), 24);
    chosen.setBold(true);
    chosen.setStrikeOut(true);
    FontDialog::setNextAnswer(FontDialog::Choice {chosen, QColor(0, 0, 255)});
    form.StFontItem->trigger();
    EXPECT_EQ(FontDialog::lastPreset()->font.pointSize(), 14);
    EXPECT_EQ(form.StickerLabel->font().pointSize(), 24);
    EXPECT_EQ(form.size(), form.StickerLabel->size());
    EXPECT_EQ(settings.StickerFSize, 24);
    EXPECT_EQ(settings.StickerFColor, 0xFF0000);
    EXPECT_TRUE(settings.StickerFB);
    EXPECT_FALSE(settings.StickerFI);
    EXPECT_TRUE(settings.StickerFS);
    EXPECT_EQ(settings.StickerFName, QStringLiteral("Arial"));
    EXPECT_EQ(form.stickerFont().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(host.lookChanged, 1);

    FontDialog::setNextAnswer(std::nullopt);
    form.StFontItem->trigger();
    EXPECT_EQ(settings.StickerFSize, 24);
    EXPECT_EQ(host.lookChanged, 1);
}

TEST_F(StickerTest, ColourCommandRecoloursTheWindow)
{
    TStickerForm& form = make();
    ColorDialog::setNextAnswer(QColor(0x12, 0x34, 0x56));
    form.StColorItem->trigger();
    EXPECT_EQ(ColorDialog::lastPreset(), ColorRef::toColor(65280));
    EXPECT_EQ(settings.StickerColor, 0x563412);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(host.lookChanged, 1);
    ColorDialog::setNextAnswer(std::nullopt);
    form.StColorItem->trigger();
    EXPECT_EQ(settings.StickerColor, 0x563412);
}

} // namespace
