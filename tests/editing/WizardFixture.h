#pragma once

#include "editing/FakeOpenFileChooser.h"
#include "platform/HelpViewer.h"
#include "editing/TkvxWizForm.h"
#include "editing/WizPages.h"
#include "editing/WizardFlow.h"
#include "platform/TimeSource.h"
#include "tests/events/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>
#include "tests/common/TestApplication.h"

// Keeps the help requests.
class RecordingHelp : public HelpViewer {
public:
    void showHelpContents() override { contexts.push_back(0); }
    void showHelpContext(int context) override { contexts.push_back(context); }
    std::vector<int> contexts;
};

// A wizard on the offscreen platform, built at a fixed moment, with its
// open-file dialogs and help answered by the test.
class WizardTest : public ::testing::Test {
protected:
    static inline const QDateTime kOpened { QDate(2027, 1, 31), QTime(9, 15, 42) };

    static void SetUpTestSuite()
    {
        ensureTestApplication<QApplication>();
    }

    void SetUp() override
    {
        wiz = std::make_unique<TkvxWizForm>(time, files, help);
    }

    template <typename W>
    W* control(const char* name) const
    {
        auto* widget = wiz->findChild<W*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    void next() const { QTest::mouseClick(button("wizNextButton"), Qt::LeftButton); }
    void back() const { QTest::mouseClick(button("wizBackButton"), Qt::LeftButton); }
    void chooseType(EventType type) const { control<QComboBox>("wizTypeCombo")->setCurrentIndex(int(type)); }

    // From the welcome page: Next to the type page, choose the type, Next.
    void goPastType(EventType type) const
    {
        next();
        next();
        chooseType(type);
        next();
    }

    // The objectName of the page in front.
    QString pageInFront() const { return wiz->pages->currentWidget()->objectName(); }

    FakeTimeSource time { kOpened };
    FakeOpenFileChooser files;
    RecordingHelp help;
    std::unique_ptr<TkvxWizForm> wiz;
};
