#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

// The desktop's notification server (org.freedesktop.Notifications). Every
// call is asynchronous and answers exactly once, with nothing when the server
// did not answer in time, answered with an error or is not there.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString summary;
        QString body;
        quint32 replacesId = 0; // 0: a new notification
        bool critical = false; // urgency critical instead of normal
        bool withActions = false; // "Snooze 10 min" and "Dismiss"
    };

    using CapabilitiesDone = std::function<void(std::optional<QStringList>)>;
    using NotifyDone = std::function<void(std::optional<quint32> id)>;

    using QObject::QObject;

    virtual void getCapabilities(CapabilitiesDone done) = 0;
    virtual void notify(const Request& request, NotifyDone done) = 0;
    virtual void close(quint32 id) = 0;

signals:
    // From the server, for any program's notifications: the receiver tells
    // its own by id.
    void actionInvoked(quint32 id, const QString& actionKey);
    void notificationClosed(quint32 id);
    // The server went away or another took its place: its ids and
    // capabilities no longer hold.
    void serverChanged();
};
