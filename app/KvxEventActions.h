#pragma once

#include "scheduler/EventActions.h"

#include <memory>

class NotificationSink;
class Notifier;
class SoundPlayer;
struct Settings;

// The actions that events of each type carry out when they fire. Only
// notifications exist so far; the firing completes an event of any other
// type without an action.
class KvxEventActions : public EventActions {
public:
    KvxEventActions(const Settings& settings, SoundPlayer& sound);
    ~KvxEventActions() override;

    // The notification window exists only after the main window; lines go
    // there from then on.
    void setNotificationWindow(NotificationSink& window);
    Notifier* notifier() const { return m_notifier.get(); }

    bool hasAction(EventType type) const override;
    void notification(const QString& NotificationText, const QString& EvCS) override;

private:
    const Settings& m_settings;
    SoundPlayer& m_sound;
    std::unique_ptr<Notifier> m_notifier;
};
