#pragma once

#include <QWidget>

#include <functional>

class OpenFileChooser;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;
class SoundPlayer;
struct Settings;

// The Properties dialog's "Parameters" page: the three chimes (each on or
// off, a sound file or the talking clock) and the default sound of events.
// Loading takes the settings; only storeSettings() gives them back, so that
// Cancel discards every change. A disabled control keeps its value.
class CfgParamSheet : public QWidget {
    Q_OBJECT
public:
    using SayTime = std::function<void(int hour, int minute)>;

    CfgParamSheet(SoundPlayer& sound, OpenFileChooser& files, SayTime sayTime, QWidget* parent = nullptr);

    void loadSettings(const Settings& settings);
    void storeSettings(Settings& settings) const;
    // Enables each control by the check boxes and radio buttons it
    // depends on.
    void applyEnabling();

    // One chime's controls: its check box, Sound and Talk, the file edit,
    // "Browse" and "Test".
    struct Chime {
        QCheckBox* check = nullptr;
        QRadioButton* sound = nullptr;
        QRadioButton* talk = nullptr;
        QLineEdit* edit = nullptr;
        QToolButton* browse = nullptr;
        QToolButton* test = nullptr;
        int minute = 0; // what the talking clock says at 10 o'clock
    };

    Chime chime15;
    Chime chime30;
    Chime chime1h;
    QCheckBox* cfgAlarmRepeatCheckBox = nullptr;
    QLineEdit* cfgSMainEdit = nullptr;
    QToolButton* cfgSMainButton = nullptr;
    QToolButton* cfgTestButton = nullptr;
    QCheckBox* cfgSoundCheckBox = nullptr;
    QCheckBox* cfgShowMessageCheckBox = nullptr;
    // NotifyStyle: the Kalvex! window, desktop notifications or both.
    QComboBox* cfgNotifyStyleComboBox = nullptr;
    // Not a setting of the hive: the main window shows and applies the
    // state of the user's autostart entry.
    QCheckBox* cfgAutostartCheckBox = nullptr;

private:
    struct ChimeNames {
        const char* check;
        const char* checkCaption;
        const char* panel;
        const char* sound;
        const char* soundCaption;
        const char* talk;
        const char* talkCaption;
        const char* edit;
        const char* editCaption;
        const char* browse;
        const char* test;
    };
    QWidget* buildChime(Chime& chime, const ChimeNames& names, int minute);
    QWidget* buildDefaultSound();
    void connectChime(Chime& chime);
    void browse(QLineEdit* edit);
    void testChime(const Chime& chime);

    SoundPlayer& m_sound;
    OpenFileChooser& m_files;
    SayTime m_sayTime;
};
