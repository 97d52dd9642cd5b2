#include "actions/Notifier.h"

#include "actions/NotificationSink.h"
#include "platform/SoundPlayer.h"
#include "settings/Settings.h"

Notifier::Notifier(const Settings& settings, SoundPlayer& sound, NotificationSink& sink)
    : m_settings(settings)
    , m_sound(sound)
    , m_sink(sink)
{
}

void Notifier::notificationEventFired(const QString& notificationText, const QString& evCS, const FiringEvent& event)
{
    playEventSound(evCS);
    if (m_settings.Show)
        m_sink.addFiredLine(FiredLine::of(notificationText, FiredLine::Kind::Event, event.EvName, evCS, event.RecordId));
}

void Notifier::mailboxCheckFinished(qint32 newMessageCount, QString& notificationText,
                                    const QString& evCS, const FiringEvent& event)
{
    if (newMessageCount == 0)
        return;
    playEventSound(evCS);
    if (m_settings.Show) {
        notificationText += QStringLiteral(" New messages:") + QString::number(newMessageCount);
        m_sink.addFiredLine(
            FiredLine::of(notificationText, FiredLine::Kind::Mailbox, event.EvName, evCS, event.RecordId));
    }
}

void Notifier::networkActionFailed(const QString& notificationText, const QString& reason, const FiringEvent& event)
{
    if (m_settings.Show)
        m_sink.addFiredLine(FiredLine::of(notificationText + QStringLiteral(" Failed: ") + reason,
            FiredLine::Kind::Failure, event.EvName, QString(), event.RecordId));
}

void Notifier::showStartupMessage(const QString& evName, bool& firstSoundPending)
{
    // Here the line comes before the sound, unlike a firing event.
    if (m_settings.Show)
        m_sink.addFiredLine(FiredLine::of(evName, FiredLine::Kind::StartupMessage));
    if (m_settings.Sound && firstSoundPending)
        m_sound.playAsync(m_settings.SoundFile);
    firstSoundPending = false;
}

// An event's own sound always wins, even when it cannot be played: a missing
// file gives silence, never the default sound.
void Notifier::playEventSound(const QString& evCS)
{
    if (!m_settings.Sound)
        return;
    m_sound.playAsync(evCS.isEmpty() ? m_settings.SoundFile : evCS);
}
