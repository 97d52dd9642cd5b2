// The About box: its three lines from the computer's facts, its frame and
// controls, and its link.
#include "extras/AboutLines.h"
#include "extras/TAboutForm.h"
#include "platform/LinuxSystemInfo.h"
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "tests/common/TestApplication.h"
#include "tests/common/UrlRecorder.h"

namespace {

// Memory is whole kibibytes rounded down: 65536 × 1024 + 1023 bytes still gives 65536, and 16 GiB
// (17179869184 bytes) gives 16777216. The OS line adds the distribution name in parentheses only
// when it is non-empty.
TEST(AboutLinesTest, LinesFromTheComputersFacts)
{
    const struct {
        const char* name;
        SystemFacts facts;
        QString os, cpu, memory;
    } rows[] = {
        {"x86-64 with a distribution name",
            {"Linux", "6.1.0-18-amd64", "x86_64", "Debian GNU/Linux 12 (bookworm)", 65536ull * 1024},
            "OS: Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))", "CPU: 8664",
            QStringLiteral("Memory: 65536 ") + QChar(0x041A)},
        {"32-bit x86, no os-release", {"Linux", "5.10.0-9-686", "i686", "", 65536ull * 1024 + 1023},
            "OS: Linux 5.10.0-9-686", "CPU: 586", QStringLiteral("Memory: 65536 ") + QChar(0x041A)},
        {"ARM, 16 GiB", {"Linux", "6.6.20+rpt-rpi-v8", "aarch64", "Debian GNU/Linux 12 (bookworm)",
                            16ull * 1024 * 1024 * 1024},
            "OS: Linux 6.6.20+rpt-rpi-v8 (Debian GNU/Linux 12 (bookworm))", "CPU: 0",
            QStringLiteral("Memory: 16777216 ") + QChar(0x041A)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AboutLines::osLine(row.facts), row.os) << row.name;
        EXPECT_EQ(AboutLines::processorLine(row.facts), row.cpu) << row.name;
        EXPECT_EQ(AboutLines::memoryLine(row.facts), row.memory) << row.name;
    }
    // Default-built facts, with no memory figure, still give a full line with 0.
    EXPECT_EQ(AboutLines::memoryLine({}).toUtf8(), QByteArray("Memory: 0 \xD0\x9A"));
}

// Double quotes and their backslash escapes are stripped, single-quoted text is kept as written, a
// line starting with # is ignored, and a missing key or empty text gives an empty name.
TEST(LinuxSystemInfoTest, PrettyNameWithItsQuotesAndEscapesRemoved)
{
    const struct {
        const char* text;
        const char* pretty;
    } rows[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
            "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Single quoted \\n'\n", "Single quoted \\n"},
        {"PRETTY_NAME=Unquoted\n", "Unquoted"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"", "Say \"hi\""},
        {"# PRETTY_NAME=\"a comment\"\nNAME=x\n", ""},
        {"", ""},
    };
    // The raw text is printed on failure, so a failing row can be told apart.
    for (const auto& row : rows)
        EXPECT_EQ(LinuxSystemInfo::prettyName(row.text), QString::fromUtf8(row.pretty)) << row.text;
}

TEST(LinuxSystemInfoTest, ReadsTheRealComputerAndTheFirstOsReleaseThereIs)
{
    QTemporaryDir dir;
    const QString second = dir.filePath(QStringLiteral("os-release"));
    QFile file(second);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PRETTY_NAME=\"Test OS 1\"\n");
    file.close();
    // The first path does not exist, so the name must come from the second: the list is tried in
    // order and the first readable file wins.
    const SystemFacts facts = LinuxSystemInfo({dir.filePath(QStringLiteral("missing")), second}).facts();
    EXPECT_EQ(facts.systemName, QStringLiteral("Linux"));
    EXPECT_FALSE(facts.release.isEmpty());
    EXPECT_FALSE(facts.machine.isEmpty());
    // Any real machine reports more than 16 MiB, so this only checks that memory was read at all.
    EXPECT_GT(facts.totalMemoryBytes, 16ull * 1024 * 1024);
    EXPECT_EQ(facts.prettyName, QStringLiteral("Test OS 1"));
    // With no readable file the pretty name stays empty and reading does not fail.
    EXPECT_TRUE(LinuxSystemInfo({dir.filePath(QStringLiteral("missing"))}).facts().prettyName.isEmpty());
}

class AboutFormTest : public ::testing::Test {
protected:
    // QApplication must exist once before any widget in the suite is built.
    static void SetUpTestSuite() { ensureTestApplication<QApplication>(); }

    // These facts match the first row of the line test, so the labels below expect the same texts.
    FakeSystemInfo system {{"Linux", "6.1.0-18-amd64", "x86_64", "Debian GNU/Linux 12 (bookworm)", 65536ull * 1024}};
    const QUrl address = QUrl::fromLocalFile(QStringLiteral("/tmp/kalvex-help/index.html"));
};

TEST_F(AboutFormTest, IsAFixedModalDialogWithItsControlsInPlace)
{
    TAboutForm about(system, address);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_TRUE(about.isModal());
    // The same minimum and maximum make the dialog's size fixed.
    EXPECT_EQ(about.minimumSize(), QSize(361, 221));
    EXPECT_EQ(about.maximumSize(), QSize(361, 221));
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(about.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    const struct {
        QWidget* control;
        QPoint place;
    } places[] = {
        {about.AbPanel, {-1, -1}}, {about.AboutLabel, {8, 80}},
        {about.AbBevel, {8, 136}}, {about.OSInfoLabel, {8, 144}}, {about.ProcInfoLabel, {8, 159}},
        {about.MemInfoLabel, {8, 174}}, {about.AboutOKButton, {280, 189}},
    };
    // The object name in the failure message shows which control is out of place.
    for (const auto& row : places)
        EXPECT_EQ(row.control->pos(), row.place) << qPrintable(row.control->objectName());
    // The panel reaches one pixel past each side, since 363 is 361 plus two.
    EXPECT_EQ(about.AbPanel->size(), QSize(363, 69));
    // The link sits on the publisher's line, right of its text.
    EXPECT_EQ(about.MailMeLabel->y(), 93);
    EXPECT_GE(about.MailMeLabel->x(), 155);
    // The link starts to the right of the publisher text, measured in the label's own font from
    // the label's left edge at 8.
    EXPECT_GT(about.MailMeLabel->x(),
        8 + QFontMetrics(about.AboutLabel->font()).horizontalAdvance(QStringLiteral("2026 The Kalvex! developers")));
    EXPECT_EQ(about.AboutOKButton->size(), QSize(75, 25));
    // Being the default button lets Return close the dialog, as the next test checks.
    EXPECT_TRUE(about.AboutOKButton->isDefault());
    EXPECT_FALSE(about.AbImage->pixmap().isNull());
    EXPECT_EQ(about.AboutLabel->text(), QStringLiteral("Kalvex!  Version " KALVEX_VERSION "\n2026 The Kalvex! developers"));
    EXPECT_EQ(about.AboutLabel->font().pixelSize(), 11);
    EXPECT_EQ(about.OSInfoLabel->font().pixelSize(), 10);
    EXPECT_EQ(about.OSInfoLabel->text(), QStringLiteral("OS: Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))"));
    EXPECT_EQ(about.ProcInfoLabel->text(), QStringLiteral("CPU: 8664"));
    EXPECT_EQ(about.MemInfoLabel->text(), QStringLiteral("Memory: 65536 ") + QChar(0x041A));
    EXPECT_EQ(about.MailMeLabel->toolTip(), address.toString());
    EXPECT_TRUE(about.MailMeLabel->font().underline());
    EXPECT_EQ(about.MailMeLabel->cursor().shape(), Qt::PointingHandCursor);
}

// Each way of closing gets a fresh dialog, so one row's close cannot hide a failure in the next.
TEST_F(AboutFormTest, ClosesWithOkEnterAndTheCloseBox)
{
    const struct {
        const char* name;
        std::function<void(TAboutForm&)> close;
    } rows[] = {
        {"OK", [](TAboutForm& d) { QTest::mouseClick(d.AboutOKButton, Qt::LeftButton); }},
        {"Enter", [](TAboutForm& d) { QTest::keyClick(&d, Qt::Key_Return); }},
        {"close box", [](TAboutForm& d) { d.close(); }},
    };
    for (const auto& row : rows) {
        TAboutForm about(system, address);
        about.show();
        // Key and mouse events only reach a window that is already exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        row.close(about);
        EXPECT_FALSE(about.isVisible()) << row.name;
    }
}

TEST_F(AboutFormTest, TheLinkOpensItsAddressAndALongOneIsShortenedOnScreen)
{
    // Clicks on the link are collected in browser.opened instead of starting a real browser.
    UrlRecorder browser;
    const QUrl deep = QUrl::fromLocalFile(QStringLiteral("/home/someone/.cache/kalvex/help/") + QString(60, 'x')
        + QStringLiteral("/index.html"));
    TAboutForm about(system, deep);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // The long path must be shortened to fit inside the 361-pixel dialog, while the tooltip and
    // the click still use the full address.
    EXPECT_LE(about.MailMeLabel->geometry().right(), 361);
    EXPECT_EQ(about.MailMeLabel->toolTip(), deep.toString());
    QTest::mouseClick(about.MailMeLabel, Qt::LeftButton);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first(), deep);
}

// The first dialog is built and destroyed with the old facts. Changing the facts before building
// the second shows that the facts are read again for each dialog: 2048 × 1024 bytes give 2048.
TEST_F(AboutFormTest, EachOpeningReadsTheFactsAfresh)
{
    { TAboutForm first(system, address); }
    SystemFacts more = system.facts();
    more.totalMemoryBytes = 2048ull * 1024;
    system.set(more);
    TAboutForm second(system, address);
    EXPECT_EQ(second.MemInfoLabel->text(), QStringLiteral("Memory: 2048 ") + QChar(0x041A));
}

} // namespace
