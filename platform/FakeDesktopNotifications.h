#pragma once

#include "platform/DesktopNotifications.h"

#include <QList>

#include <utility>

// Holds every call until the test answers it, in the order made, so a test
// decides when and how the server answers.
class FakeDesktopNotifications final : public DesktopNotifications {
public:
    QList<CapabilitiesDone> capabilityCalls;
    QList<std::pair<Request, NotifyDone>> notifyCalls;
    QList<quint32> closed;

    void getCapabilities(CapabilitiesDone done) override { capabilityCalls.append(std::move(done)); }
    void notify(const Request& request, NotifyDone done) override { notifyCalls.append({request, std::move(done)}); }
    void close(quint32 id) override { closed.append(id); }

    // Answers the oldest capability question.
    void answerCapabilities(std::optional<QStringList> caps)
    {
        CapabilitiesDone done = capabilityCalls.takeFirst();
        done(std::move(caps));
    }
    // Answers the oldest Notify call; the id the server gives, or nothing.
    Request answerNotify(std::optional<quint32> id)
    {
        auto [request, done] = notifyCalls.takeFirst();
        done(id);
        return request;
    }
    void invoke(quint32 id, const QString& key) { emit actionInvoked(id, key); }
    void closeByServer(quint32 id) { emit notificationClosed(id); }
    void changeServer() { emit serverChanged(); }
};
