#pragma once

#include <QString>
#include <QtGlobal>

class NotificationSink;

// The event a line comes from: its name and record (0 when unknown).
struct FiringEvent {
    QString EvName;
    quint64 RecordId = 0;
};
class SoundPlayer;
struct Settings;

// Decides, for the things that notify the user, which line goes to the
// notification window and which sound plays, and in which order. Reads Show,
// Sound and SoundFile at each call, so changed settings apply at once.
class Notifier {
public:
    Notifier(const Settings& settings, SoundPlayer& sound, NotificationSink& sink);

    // A notification event fires: its sound starts, then its line is added.
    void notificationEventFired(const QString& notificationText, const QString& evCS, const FiringEvent& event = {});

    // A mailbox check has ended with newMessageCount messages on the server.
    // With messages, the event's sound starts, then (when lines are shown)
    // " New messages:" and the count are appended to notificationText itself,
    // the pending event's text, and that line is added.
    void mailboxCheckFinished(qint32 newMessageCount, QString& notificationText,
                              const QString& evCS, const FiringEvent& event = {});

    // A network action failed: when lines are shown, its line is the
    // event's NotificationText, " Failed: " and the reason. No sound.
    void networkActionFailed(const QString& notificationText, const QString& reason, const FiringEvent& event = {});

    // One startup message is shown by the start-up pass: its name becomes the
    // line, then the default sound plays for the first message of the pass
    // only. firstSoundPending belongs to the pass; it is cleared here.
    void showStartupMessage(const QString& evName, bool& firstSoundPending);

private:
    void playEventSound(const QString& evCS);

    const Settings& m_settings;
    SoundPlayer& m_sound;
    NotificationSink& m_sink;
};
