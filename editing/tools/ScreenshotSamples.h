#pragma once

#include "editing/EditingContext.h"
#include "editing/FakeOpenFileChooser.h"
#include "events/EvTable.h"
#include "platform/FakeSoundPlayer.h"
#include "platform/HelpViewer.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

// Help that opens nothing: pictures and measurements never ask for it.
class NoHelp final : public HelpViewer {
public:
    void showHelpContents() override { }
    void showHelpContext(int) override { }
};

// What the photographed dialogs work on, alive until the program ends: the
// events, the settings and quiet services at a fixed morning. Each shots
// file adds its own sample values.
struct ScreenshotSamples {
    EvTable table;
    Settings settings;
    qint32 eventCount = 0;
    FakeSoundPlayer sound;
    FakeTimeSource time {QDateTime(QDate(2027, 3, 1), QTime(9, 30))};
    NoHelp help;
    FakeOpenFileChooser files;

    EditingContext context() { return {table, settings, eventCount, sound, time, help, files, 16}; }
};
