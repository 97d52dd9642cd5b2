#pragma once

#include "scheduler/EventActions.h"

#include <memory>

class NotificationSink;
class Notifier;
struct KvxServices;
struct Settings;

// The actions that events of each type carry out when they fire. The
// network actions (mailbox check, mail message, time synchronisation) wait
// for their servers in a local event loop, inside the dial-up frame; the
// firing holds their busy flags around them. A type without an action here
// is completed without one.
class KvxEventActions : public EventActions {
public:
    // services: the main window's, which outlive the actions.
    // newMessageCount: the main window's NewMessageCount, which each mailbox
    // check sets.
    KvxEventActions(const Settings& settings, const KvxServices& services, qint32& newMessageCount);
    ~KvxEventActions() override;

    // The notification window exists only after the main window; lines go
    // there from then on.
    void setNotificationWindow(NotificationSink& window);
    Notifier* notifier() const { return m_notifier.get(); }

    bool hasAction(EventType type) const override;
    void notification(const QString& NotificationText, const QString& EvCS) override;
    void synchronizeTime() override;
    void sendMailMessage(const QString& EvMMAddress, const QString& EvMMSubj, const QString& EvMMBody) override;
    void checkMailbox(const QString& NotificationText, const QString& EvCS) override;
    void launch(const QString& Target, const QString& EvParam) override;
    void openUrl(const QString& Target) override;
    void shutdown(int EvShutType) override;

private:
    const Settings& m_settings;
    const KvxServices& m_services;
    qint32& m_newMessageCount;
    std::unique_ptr<Notifier> m_notifier;
};
