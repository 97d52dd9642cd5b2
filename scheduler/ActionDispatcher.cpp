#include "scheduler/ActionDispatcher.h"

#include "events/EventType.h"
#include "scheduler/EventActions.h"
#include "scheduler/PendingEvent.h"
#include "scheduler/SchedulerHost.h"

#include <memory>

namespace {

using WorkEnded = std::function<void(bool)>;

// Sets the flag and starts the action, whose work clears it when it ends,
// however long after the firing that is.
template <typename Action>
void startUnlessBusy(EventActions& actions, SchedulerHost& host, SchedulerHost::BusyFlag flag, EventType type,
    const PendingEvent& event, WorkEnded workEnded, Action&& action)
{
    if (host.isBusy(flag)) {
        actions.networkActionSkipped(type, event.NotificationText);
        if (workEnded)
            workEnded(false);
        return;
    }
    host.setBusy(flag, true);
    auto ended = std::make_shared<bool>(false);
    action([&host, flag, ended, workEnded = std::move(workEnded)](bool succeeded) {
        if (*ended)
            return;
        *ended = true;
        host.setBusy(flag, false);
        if (workEnded)
            workEnded(succeeded);
    });
}

} // namespace

void ActionDispatcher::runAction(EventActions& actions, SchedulerHost& host, const PendingEvent& event,
    std::function<void(bool succeeded)> workEnded)
{
    if (event.EvType < 0 || event.EvType >= EventTypes::kCount)
        return;
    const EventType type = EventType(event.EvType);
    if (!actions.hasAction(type))
        return;
    actions.firing(event.EvName, event.RecordId);
    using Flag = SchedulerHost::BusyFlag;
    using Done = EventActions::NetworkDone;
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
        startUnlessBusy(actions, host, Flag::SyncingTime, type, event, std::move(workEnded),
            [&](Done done) { actions.synchronizeTime(event.NotificationText, std::move(done)); });
        break;
    case EventType::MailMessage:
        startUnlessBusy(actions, host, Flag::SendingMail, type, event, std::move(workEnded), [&](Done done) {
            actions.sendMailMessage(
                event.NotificationText, event.EvMMAddress, event.EvMMSubj, event.EvMMBody, std::move(done));
        });
        break;
    case EventType::CheckMailbox:
        startUnlessBusy(actions, host, Flag::CheckingMail, type, event, std::move(workEnded),
            [&](Done done) { actions.checkMailbox(event.NotificationText, event.EvCS, std::move(done)); });
        break;
    case EventType::Shutdown: // requested by the firing once the event is saved
    case EventType::StartupMessage: // never pending: shown by the start-up pass
        break;
    }
}
