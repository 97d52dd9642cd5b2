#pragma once

#include "editing/EditingContext.h"
#include "editing/FakeOpenFileChooser.h"
#include "platform/HelpViewer.h"
#include "editing/TcfgForm.h"
#include "events/EvTable.h"
#include "platform/FakeSoundPlayer.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QList>
#include <QTest>

#include <memory>
#include "tests/common/TestApplication.h"

// Records the help topics asked for.
class RecordingHelpViewer final : public HelpViewer {
public:
    void showHelpContents() override { contexts.append(0); }
    void showHelpContext(int context) override { contexts.append(context); }
    QList<int> contexts;
};

// What the Properties dialog gets from the main window, with fakes for the
// services, and the main window's part while the dialog is open: the page
// follows every cursor move (EvTableAfterScroll), and deleting the current
// event the way the scheduler does refreshes it (DeleteCurrentEvent).
class CfgFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureTestApplication<QApplication>();
    }

    EditingContext context()
    {
        EditingContext made{table, settings, eventCount, sound, time, help, files, 16};
        made.secrets = secrets;
        return made;
    }
    SecretStore* secrets = nullptr;

    // Appends and posts an event; the count follows as LoadEvents would.
    quint64 addEvent(const QString& name, QDate date = QDate(2027, 3, 1), QTime time = QTime(12, 0), int type = 0)
    {
        table.append();
        const quint64 id = table.currentId();
        table.setString(EvField::EvName, name);
        table.setDate(EvField::EvDate, date);
        table.setTime(EvField::EvTime, time);
        table.setInteger(EvField::EvType, type);
        table.post();
        eventCount = table.recordCount();
        return id;
    }

    // Builds and shows the dialog as PropItemClick does, with
    // PropertiesOpen set; shown without a modal loop of its own, so that
    // the test can go on working it.
    TcfgForm& openDialog()
    {
        table.first();
        form = std::make_unique<TcfgForm>(context());
        propertiesOpen = true;
        QObject::connect(&table, &EvTable::afterScroll, form.get(), [this] {
            if (propertiesOpen && !table.isEmpty())
                form->ShowCurrentEvent();
        });
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    void DeleteCurrentEvent()
    {
        table.deleteRecord();
        if (table.isEditing())
            table.post();
        --eventCount;
        if (!propertiesOpen)
            return;
        if (eventCount == 0)
            form->ShowNoEvents();
        else
            form->ShowCurrentEvent();
    }

    template <typename T>
    T* control(const char* name) const
    {
        T* found = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    EvTable table;
    Settings settings;
    qint32 eventCount = 0;
    FakeSoundPlayer sound;
    FakeTimeSource time { QDateTime(QDate(2027, 1, 31), QTime(9, 15, 42, 500)) };
    RecordingHelpViewer help;
    FakeOpenFileChooser files;
    bool propertiesOpen = false;
    std::unique_ptr<TcfgForm> form;
};
