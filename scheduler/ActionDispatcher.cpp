#include "scheduler/ActionDispatcher.h"

#include "events/EventType.h"
#include "scheduler/BusyGuard.h"
#include "scheduler/EventActions.h"
#include "scheduler/PendingEvent.h"

namespace {

template <typename Action>
void runUnlessBusy(SchedulerHost& host, SchedulerHost::BusyFlag flag, Action&& action)
{
    if (host.isBusy(flag))
        return;
    BusyGuard guard(host, flag);
    action();
}

} // namespace

void ActionDispatcher::runAction(EventActions& actions, SchedulerHost& host, const PendingEvent& event)
{
    if (event.EvType < 0 || event.EvType >= EventTypes::kCount)
        return;
    const EventType type = EventType(event.EvType);
    if (!actions.hasAction(type))
        return;
    using Flag = SchedulerHost::BusyFlag;
    switch (type) {
    case EventType::Notification:
        actions.notification(event.NotificationText, event.EvCS);
        break;
    case EventType::LaunchOpen:
        actions.launch(event.Target, event.EvParam);
        break;
    case EventType::OpenUrl:
        actions.openUrl(event.Target);
        break;
    case EventType::TimeSynchronization:
        runUnlessBusy(host, Flag::SyncingTime, [&] { actions.synchronizeTime(); });
        break;
    case EventType::MailMessage:
        runUnlessBusy(host, Flag::SendingMail,
            [&] { actions.sendMailMessage(event.EvMMAddress, event.EvMMSubj, event.EvMMBody); });
        break;
    case EventType::CheckMailbox:
        runUnlessBusy(host, Flag::CheckingMail, [&] { actions.checkMailbox(event.NotificationText, event.EvCS); });
        break;
    case EventType::Shutdown: // requested by the firing once the event is saved
    case EventType::StartupMessage: // never pending: shown by the start-up pass
        break;
    }
}
