#pragma once

#include <QtGlobal>

#include <functional>

class EvTable;
class HelpViewer;
class OpenFileChooser;
class SecretStore;
class SoundPlayer;
class StickerLook;
class TimeSource;
struct Settings;

// What the Properties dialog works on and with, all owned by the main
// window: the event table edited in place, the settings (the dialog writes
// the sort order into Index at once), the event count that Add and Remove
// keep in step, and the services for sound tests, "now", help and
// open-file dialogs.
struct EditingContext {
    EvTable& table;
    Settings& settings;
    qint32& eventCount;
    SoundPlayer& sound;
    const TimeSource& time;
    HelpViewer& help;
    OpenFileChooser& files;
    // Width of the system's vertical scroll bar, as the main window read it.
    int scrollBarWidth = 0;
    // The talking clock (hour, minute), for the chimes' "Test" buttons; the
    // minute 0 speaks the hour alone. Empty: the tests stay silent.
    std::function<void(int, int)> sayTime = {};
    // The sticker whose font and colour the sticker page changes at once;
    // none: those two buttons do nothing.
    StickerLook* sticker = nullptr;
    // The desktop's secret store, where the mail passwords live when it
    // answers; none: they stay in the settings.
    SecretStore* secrets = nullptr;
};
