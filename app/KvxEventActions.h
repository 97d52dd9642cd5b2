#pragma once

#include "actions/Notifier.h"
#include "scheduler/EventActions.h"

#include <QObject>

#include <memory>

class NetWork;
struct NetOutcome;
class NotificationSink;
struct KvxServices;
struct Settings;

// The actions that events of each type carry out when they fire. The
// network actions (mailbox check, mail message, time synchronisation) run
// beside the schedule, each inside its dial-up frame; the firing's busy
// flags hold until their work ends, and a failure adds a line to the
// notification window. Work still running when the actions go is dropped
// (its line hung up). A type without an action here is completed without
// one.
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
    void firing(const QString& EvName, quint64 RecordId) override;
    void notification(const QString& NotificationText, const QString& EvCS) override;
    void synchronizeTime(const QString& NotificationText, NetworkDone done) override;
    void sendMailMessage(const QString& NotificationText, const QString& EvMMAddress, const QString& EvMMSubj,
        const QString& EvMMBody, NetworkDone done) override;
    void checkMailbox(const QString& NotificationText, const QString& EvCS, NetworkDone done) override;
    void networkActionSkipped(EventType type, const QString& NotificationText) override;
    void launch(const QString& Target, const QString& EvParam) override;
    void openUrl(const QString& Target) override;
    void shutdown(int EvShutType) override;

private:
    NetWork* newWork();
    void reportFailure(const QString& NotificationText, const NetOutcome& outcome, const FiringEvent& event);

    const Settings& m_settings;
    const KvxServices& m_services;
    qint32& m_newMessageCount;
    std::unique_ptr<Notifier> m_notifier;
    FiringEvent m_firing; // the event whose action runs now
    QObject m_work; // parent of the network work still running
};
