#include "app/KvxEventActions.h"

#include "actions/DialUpFrame.h"
#include "actions/LaunchAction.h"
#include "actions/MailMessage.h"
#include "actions/MailboxCheck.h"
#include "actions/Notifier.h"
#include "actions/ShutdownAction.h"
#include "actions/TimeSync.h"
#include "actions/UrlAction.h"
#include "app/KvxServices.h"
#include "platform/TimeSource.h"

KvxEventActions::KvxEventActions(const Settings& settings, const KvxServices& services, qint32& newMessageCount)
    : m_settings(settings)
    , m_services(services)
    , m_newMessageCount(newMessageCount)
{
}

KvxEventActions::~KvxEventActions() = default;

void KvxEventActions::setNotificationWindow(NotificationSink& window)
{
    m_notifier = std::make_unique<Notifier>(m_settings, m_services.sound, window);
}

bool KvxEventActions::hasAction(EventType type) const
{
    switch (type) {
    case EventType::Notification:
    case EventType::LaunchOpen:
    case EventType::OpenUrl:
    case EventType::Shutdown:
    case EventType::TimeSynchronization:
    case EventType::MailMessage:
    case EventType::CheckMailbox:
        return true;
    default:
        return false;
    }
}

void KvxEventActions::notification(const QString& NotificationText, const QString& EvCS)
{
    if (m_notifier)
        m_notifier->notificationEventFired(NotificationText, EvCS);
}

void KvxEventActions::synchronizeTime()
{
    DialUpFrame(m_services.dialUp, m_settings).run([this] {
        TimeSync::run(m_settings, m_services.time, m_services.clockSetter);
    });
}

void KvxEventActions::sendMailMessage(const QString& EvMMAddress, const QString& EvMMSubj, const QString& EvMMBody)
{
    DialUpFrame(m_services.dialUp, m_settings).run([&] {
        MailMessage::send(m_settings, EvMMAddress, EvMMSubj, EvMMBody, m_services.time.now());
    });
}

void KvxEventActions::checkMailbox(const QString& NotificationText, const QString& EvCS)
{
    m_newMessageCount = 0;
    DialUpFrame(m_services.dialUp, m_settings).run([this] {
        m_newMessageCount = MailboxCheck::newMessageCount(m_settings);
    });
    // The line grows from the firing's own copy of the pending event's text.
    QString line = NotificationText;
    if (m_notifier)
        m_notifier->mailboxCheckFinished(m_newMessageCount, line, EvCS);
}

void KvxEventActions::launch(const QString& Target, const QString& EvParam)
{
    LaunchAction(m_services.shell).run(Target, EvParam);
}

void KvxEventActions::openUrl(const QString& Target)
{
    UrlAction(m_services.shell).run(Target);
}

void KvxEventActions::shutdown(int EvShutType)
{
    ShutdownAction::run(m_services.session, EvShutType);
}
