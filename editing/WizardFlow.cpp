#include "editing/WizardFlow.h"

int WizardFlow::parameterPage(EventType type)
{
    switch (type) {
    case EventType::Notification:
    case EventType::CheckMailbox:
        return CustomSound;
    case EventType::LaunchOpen:
        return Launch;
    case EventType::Shutdown:
        return Shutdown;
    case EventType::StartupMessage:
        return Startup;
    case EventType::TimeSynchronization:
        return Type;
    case EventType::MailMessage:
        return MailMessage;
    case EventType::OpenUrl:
        return Url;
    }
    return Type;
}

int WizardFlow::nextPage(int page, EventType type)
{
    switch (page) {
    case Welcome:
        return Name;
    case Name:
        return Type;
    case Type: {
        const int parameters = parameterPage(type);
        return parameters == Type ? When : parameters;
    }
    case When:
        return Recurrence;
    case Recurrence:
        return kFinish;
    default:
        // A parameter page.
        return When;
    }
}

int WizardFlow::backPage(int page, EventType type)
{
    switch (page) {
    case Welcome:
        return Welcome;
    case Name:
        return Welcome;
    case Type:
        return Name;
    case When:
        return parameterPage(type);
    case Recurrence:
        return When;
    default:
        return Type;
    }
}
