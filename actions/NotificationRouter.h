#pragma once

#include "actions/FiredLine.h"
#include "actions/NotificationSink.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>

class DesktopNotifications;
class TimeSource;
struct Settings;

// Sends each line where NotifyStyle says: the notification window (0, and
// any value it does not know), desktop notifications (1) or both (2). A line
// the desktop does not take (no server, an error, no answer in time) goes to
// the window, so none is lost.
//
// One desktop notification per event: the same event firing again replaces
// its notification while the user has not closed it. At most kBurstLimit
// notifications go out within kBurstMs; the lines beyond go to the window
// and one more notification, "and N more", counts them, updated only when
// the server has answered the previous update.
class NotificationRouter final : public QObject, public NotificationSink {
    Q_OBJECT
public:
    static constexpr int kBurstLimit = 5;
    static constexpr qint64 kBurstMs = 10'000;

    using Snooze = std::function<void(const FiredLine& line)>;

    // snoozeTenMinutes: what the "Snooze 10 min" action of a notification does.
    NotificationRouter(const Settings& settings, const TimeSource& time, DesktopNotifications& desktop,
        NotificationSink& window, Snooze snoozeTenMinutes, QObject* parent = nullptr);

    void AddNotification(const QString& line) override { addFiredLine(FiredLine::of(line)); }
    void addFiredLine(const FiredLine& line) override;

private:
    enum class Capabilities { Unknown, Asking, Known };

    void toDesktop(const FiredLine& line);
    void send(const FiredLine& line);
    void sendOverflow();
    void failed(const FiredLine& line);
    void forgetServer();
    void onAction(quint32 id, const QString& key);
    void onClosed(quint32 id);

    const Settings& m_settings;
    const TimeSource& m_time;
    DesktopNotifications& m_desktop;
    NotificationSink& m_window;
    Snooze m_snooze;

    Capabilities m_capabilities = Capabilities::Unknown;
    bool m_actions = false;
    QList<FiredLine> m_waiting; // while the capabilities are asked for

    QHash<QString, quint32> m_idOfEvent; // notifications on screen, by event
    QHash<quint32, FiredLine> m_lineOfId; // the lines of our own notifications
    QSet<QString> m_sending; // events whose Notify has not been answered
    QHash<QString, FiredLine> m_nextOfEvent; // the event's newer line, sent after

    qint64 m_burstStart = 0;
    int m_burstSent = 0;
    int m_overflow = 0; // lines of this burst collected into one notification
    int m_overflowShown = 0;
    quint32 m_overflowId = 0;
    bool m_overflowSending = false;
};
