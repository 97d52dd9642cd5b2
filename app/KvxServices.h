#pragma once

#include <QString>

class RegistryHive;
class SoundPlayer;
class TimeSource;
class UserMessages;

// What the main window needs from the world outside: the clock, the settings
// hive, the boxes that speak to the user, the sound output, the folder of
// the event file, and the folder into which the help pages are unpacked.
// The process entry passes the real ones; tests pass fakes and temporary
// folders.
struct KvxServices {
    TimeSource& time;
    RegistryHive& hive;
    UserMessages& messages;
    SoundPlayer& sound;
    QString programFolder;
    QString helpFolder;
};
