#include "app/KvxEventActions.h"

#include "actions/Notifier.h"

KvxEventActions::KvxEventActions(const Settings& settings, SoundPlayer& sound)
    : m_settings(settings)
    , m_sound(sound)
{
}

KvxEventActions::~KvxEventActions() = default;

void KvxEventActions::setNotificationWindow(NotificationSink& window)
{
    m_notifier = std::make_unique<Notifier>(m_settings, m_sound, window);
}

bool KvxEventActions::hasAction(EventType type) const
{
    return type == EventType::Notification;
}

void KvxEventActions::notification(const QString& NotificationText, const QString& EvCS)
{
    if (m_notifier)
        m_notifier->notificationEventFired(NotificationText, EvCS);
}
