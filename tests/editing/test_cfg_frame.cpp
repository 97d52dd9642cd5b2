// The Properties dialog's frame: caption, size, pages, buttons, help, and
// the ways it closes.
#include "CfgFixture.h"

#include "editing/CfgEventsSheet.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using FrameTest = CfgFixture;

TEST_F(FrameTest, IsAFixedDialogWithOnlyACloseBox)
{
    TcfgForm& dialog = openDialog();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("cfgForm"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Properties"));
    EXPECT_EQ(dialog.minimumSize(), QSize(626, 491));
    EXPECT_EQ(dialog.maximumSize(), QSize(626, 491));
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);

    auto* ok = control<QPushButton>("cfgOkButton");
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(control<QPushButton>("cfgCancelButton")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(control<QPushButton>("cfgHelpButton")->text(), QStringLiteral("Help"));
}

TEST_F(FrameTest, OpensOnTheEventsPageOfFour)
{
    addEvent(QStringLiteral("a"));
    openDialog();
    auto* pages = control<QTabWidget>("cfgPageControl");
    ASSERT_EQ(pages->count(), 4);
    const QStringList titles { QStringLiteral("Events"), QStringLiteral("Parameters"), QStringLiteral("Sticker"),
        QStringLiteral("Connection") };
    const QStringList names { QStringLiteral("cfgEventsSheet"), QStringLiteral("cfgParamSheet"),
        QStringLiteral("cfgStickerSheet"), QStringLiteral("cfgConnectSheet") };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pages->tabText(i), titles[i]);
        EXPECT_EQ(pages->widget(i)->objectName(), names[i]);
    }
    EXPECT_EQ(pages->currentIndex(), 0);
}

TEST_F(FrameTest, ClosesWithOkCancelAndTheCloseBoxButNotWithEsc)
{
    struct Case {
        const char* name;
        std::function<void(TcfgForm&)> close;
        QDialog::DialogCode result;
    };
    const Case cases[] = {
        { "OK", [](TcfgForm& d) { QTest::mouseClick(d.cfgOkButton, Qt::LeftButton); }, QDialog::Accepted },
        { "Enter takes the default button", [](TcfgForm& d) { QTest::keyClick(&d, Qt::Key_Return); },
            QDialog::Accepted },
        { "Cancel", [](TcfgForm& d) { QTest::mouseClick(d.cfgCancelButton, Qt::LeftButton); }, QDialog::Rejected },
        { "close box", [](TcfgForm& d) { d.close(); }, QDialog::Rejected },
    };
    for (const Case& c : cases) {
        TcfgForm& dialog = openDialog();
        dialog.setResult(-1);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible()) << c.name << ": Esc closed the dialog";
        c.close(dialog);
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_EQ(dialog.result(), c.result) << c.name;
        form.reset();
    }
}

TEST_F(FrameTest, HelpOpensTheTopicOfThePageOnTop)
{
    TcfgForm& dialog = openDialog();
    for (int page : { 0, 1, 3, 2 }) {
        dialog.cfgPageControl->setCurrentIndex(page);
        QTest::mouseClick(dialog.cfgHelpButton, Qt::LeftButton);
    }
    EXPECT_EQ(help.contexts, (QList<int> { 12, 17, 14, 40 }));

    // F1 asks for the dialog's own topic.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    help.contexts.clear();
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(help.contexts, QList<int> { 15 });
}

} // namespace
