#pragma once

#include <QString>

class DialUp;
class RegistryHive;
class SecretStore;
class SessionControl;
class Shell;
class SoundPlayer;
class SystemTimeSetter;
class TimeSource;
class UserMessages;

// What the main window needs from the world outside: the clock, the settings
// hive, the boxes that speak to the user, the sound output, the setter of
// the system clock, the dial-up connections, the desktop's programs,
// documents and web browser, the end of the session, the folder of the
// event file (empty: events are not kept this run), the folder into which
// the compiled-in help pages are unpacked, and the installed help page
// that is opened instead when there is one, and the user's autostart
// folder, and the desktop's secret store for the mail passwords (none:
// they stay in the hive). The process entry passes the
// real ones; tests pass fakes and temporary folders.
struct KvxServices {
    TimeSource& time;
    RegistryHive& hive;
    UserMessages& messages;
    SoundPlayer& sound;
    SystemTimeSetter& clockSetter;
    DialUp& dialUp;
    Shell& shell;
    SessionControl& session;
    QString eventFolder;
    QString helpFolder;
    QString installedHelpPage;
    QString autostartFolder; // the user's XDG autostart folder
    SecretStore* secrets = nullptr;
};
