#include "app/KvxEventActions.h"

#include "actions/LaunchAction.h"
#include "actions/MailMessage.h"
#include "actions/MailboxCheck.h"
#include "actions/NetWork.h"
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

void KvxEventActions::firing(const QString& EvName, quint64 RecordId)
{
    m_firing = { EvName, RecordId };
}

void KvxEventActions::notification(const QString& NotificationText, const QString& EvCS)
{
    if (m_notifier)
        m_notifier->notificationEventFired(NotificationText, EvCS, m_firing);
}

NetWork* KvxEventActions::newWork()
{
    return new NetWork(m_services.dialUp, m_settings, &m_work);
}

void KvxEventActions::reportFailure(const QString& NotificationText, const NetOutcome& outcome, const FiringEvent& event)
{
    if (!outcome.ok && m_notifier)
        m_notifier->networkActionFailed(NotificationText, outcome.failure, event);
}

void KvxEventActions::synchronizeTime(const QString& NotificationText, NetworkDone done)
{
    TimeSync::start(*newWork(), m_settings, m_services.time, m_services.clockSetter,
        [this, NotificationText, event = m_firing, done = std::move(done)](const NetOutcome& outcome) {
            done(outcome.ok);
            reportFailure(NotificationText, outcome, event);
        });
}

void KvxEventActions::sendMailMessage(const QString& NotificationText, const QString& EvMMAddress,
    const QString& EvMMSubj, const QString& EvMMBody, NetworkDone done)
{
    MailMessage::start(*newWork(), m_settings, m_services.secrets, EvMMAddress, EvMMSubj, EvMMBody, m_services.time.now(),
        [this, NotificationText, event = m_firing, done = std::move(done)](const NetOutcome& outcome) {
            done(outcome.ok);
            reportFailure(NotificationText, outcome, event);
        });
}

void KvxEventActions::checkMailbox(const QString& NotificationText, const QString& EvCS, NetworkDone done)
{
    m_newMessageCount = 0;
    MailboxCheck::start(*newWork(), m_settings, m_services.secrets,
        [this, NotificationText, EvCS, event = m_firing, done = std::move(done)](qint32 count, const NetOutcome& outcome) {
            m_newMessageCount = count;
            done(outcome.ok);
            // The line grows from the firing's own copy of the pending
            // event's text.
            QString line = NotificationText;
            if (m_notifier && outcome.ok)
                m_notifier->mailboxCheckFinished(m_newMessageCount, line, EvCS, event);
            reportFailure(NotificationText, outcome, event);
        });
}

// A second mail message while one is sent does not go out: say so. A second
// check or synchronisation would only repeat the running one.
void KvxEventActions::networkActionSkipped(EventType type, const QString& NotificationText)
{
    if (type == EventType::MailMessage && m_notifier)
        m_notifier->networkActionFailed(
            NotificationText, QStringLiteral("another message was still being sent"), m_firing);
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
