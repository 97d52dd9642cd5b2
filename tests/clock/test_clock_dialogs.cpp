// The real font and colour dialogs, answered by the test as a user would,
// and the colour values the settings store.
#include "clock/ColorDialog.h"
#include "clock/ColorRef.h"
#include "clock/FontDialog.h"
#include "tests/clock/ClockTestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

namespace {

// Fixture for tests that open the real modal font and colour dialogs and close them from a
// zero-delay timer, since each getFont or getColor call blocks until its dialog closes.
class ClockDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureClockTestApp(); }

    // Answers the modal dialog that is about to open; records its name.
    void answerNextDialog(bool accept)
    {
        // A zero-delay single shot fires only once the event loop runs, which here is the loop of
        // the modal dialog the caller is about to open. So this must be queued before the blocking
        // call, not after it.
        QTimer::singleShot(0, [this, accept] {
            QWidget* modal = QApplication::activeModalWidget();
            // With no modal window open, nothing is answered and dialogName stays as it was.
            if (!modal)
                return;
            // Recorded before the dialog closes, so the test can check which dialog actually
            // opened.
            dialogName = modal->objectName();
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (!dialog)
                return;
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
    }

    // Object name of the last dialog answered; empty until one is.
    QString dialogName;
};

TEST_F(ClockDialogTest, FontDialogAcceptedUnchangedGivesBackThePreset)
{
    QFont preset(QStringLiteral("DejaVu Sans"));
    preset.setPointSize(17);
    preset.setBold(true);
    preset.setUnderline(true);
    answerNextDialog(true);
    // The preset pairs a font with a text colour, and accepting without changes must hand both
    // back exactly.
    const auto choice = FontDialog::getFont({preset, QColor(10, 20, 30)});
    EXPECT_EQ(dialogName, QStringLiteral("FontDialog"));
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(choice->font.pointSize(), 17);
    EXPECT_TRUE(choice->font.bold());
    EXPECT_TRUE(choice->font.underline());
    EXPECT_EQ(choice->color, QColor(10, 20, 30));
}

TEST_F(ClockDialogTest, FontDialogCancelledGivesNothing)
{
    answerNextDialog(false);
    EXPECT_FALSE(FontDialog::getFont({QFont(), Qt::black}).has_value());
}

// Escape cancels the whole dialog and Return (or Enter) confirms it, from
// the field that has the keyboard when it opens.
TEST_F(ClockDialogTest, FontDialogEscapeCancelsAndReturnConfirms)
{
    const struct {
        Qt::Key key;
        bool confirms;
    } cases[] = {{Qt::Key_Escape, false}, {Qt::Key_Return, true}, {Qt::Key_Enter, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.key));
        bool closedByTheKey = false;
        // Captured by reference: the lambda runs inside the blocking getFont call below, while c
        // and closedByTheKey are still alive.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            // A failed ASSERT here returns only from the lambda, not from the test.
            ASSERT_NE(dialog, nullptr);
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            // The key goes to whichever child holds keyboard focus, as a user's key press would,
            // and falls back to the dialog itself.
            QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
            QTest::keyClick(focus, c.key);
            // If the key left the dialog open, rejecting it here keeps getFont from blocking the
            // test forever; closedByTheKey still records the failure.
            closedByTheKey = !dialog->isVisible();
            if (!closedByTheKey)
                static_cast<QDialog*>(dialog)->reject();
        });
        const QFont preset(QStringLiteral("Sans"), 15);
        const auto choice = FontDialog::getFont({preset, Qt::red});
        EXPECT_TRUE(closedByTheKey);
        EXPECT_EQ(choice.has_value(), c.confirms);
        if (choice) {
            EXPECT_EQ(choice->font.pointSize(), 15);
            EXPECT_EQ(choice->color, QColor(Qt::red));
        }
    }
}

TEST_F(ClockDialogTest, ColourDialogAcceptedUnchangedGivesBackThePreset)
{
    answerNextDialog(true);
    EXPECT_EQ(ColorDialog::getColor(QColor(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_EQ(dialogName, QStringLiteral("ClockColorDialog"));
    answerNextDialog(false);
    EXPECT_FALSE(ColorDialog::getColor(QColor(1, 2, 3)).has_value());
}

// The stored value is 0x00BBGGRR. For example, 0x00123456 gives red 0x56, green 0x34 and blue
// 0x12, and 65280 (0xFF00) is pure green.
TEST(ColorRefTest, SettingsColoursHoldRedInTheLowByte)
{
    const struct {
        qint32 stored;
        QColor colour;
    } cases[] = {
        {65280, QColor(0, 255, 0)},
        {0, QColor(0, 0, 0)},
        {0x00123456, QColor(0x56, 0x34, 0x12)},
        {0x00FFFFFF, QColor(255, 255, 255)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorRef::toColor(c.stored), c.colour) << c.stored;
        EXPECT_EQ(ColorRef::fromColor(c.colour), c.stored) << c.stored;
    }
    // The high byte is no part of the colour.
    EXPECT_EQ(ColorRef::toColor(qint32(0x800000FFu)), QColor(255, 0, 0));
}

} // namespace
