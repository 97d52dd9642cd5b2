#include "actions/NotificationRouter.h"

#include "platform/DesktopNotifications.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

#include <utility>

namespace {

enum Style { Window = 0, Desktop = 1, Both = 2 };

int styleOf(const Settings& settings)
{
    return settings.NotifyStyle == Desktop || settings.NotifyStyle == Both ? settings.NotifyStyle : Window;
}

} // namespace

NotificationRouter::NotificationRouter(const Settings& settings, const TimeSource& time, DesktopNotifications& desktop,
    NotificationSink& window, Snooze snoozeTenMinutes, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_time(time)
    , m_desktop(desktop)
    , m_window(window)
    , m_snooze(std::move(snoozeTenMinutes))
{
    connect(&m_desktop, &DesktopNotifications::actionInvoked, this, &NotificationRouter::onAction);
    connect(&m_desktop, &DesktopNotifications::notificationClosed, this, &NotificationRouter::onClosed);
    connect(&m_desktop, &DesktopNotifications::serverChanged, this, &NotificationRouter::forgetServer);
}

void NotificationRouter::addFiredLine(const FiredLine& line)
{
    const int style = styleOf(m_settings);
    if (style != Desktop)
        m_window.addFiredLine(line);
    if (style != Window)
        toDesktop(line);
}

void NotificationRouter::toDesktop(const FiredLine& line)
{
    // Actions are offered only by a server that lists them, so the
    // capabilities are known before the first notification goes out.
    if (m_capabilities != Capabilities::Known) {
        m_waiting.append(line);
        if (m_capabilities == Capabilities::Asking)
            return;
        m_capabilities = Capabilities::Asking;
        m_desktop.getCapabilities([this](std::optional<QStringList> caps) {
            const QList<FiredLine> waiting = std::exchange(m_waiting, {});
            if (!caps) {
                m_capabilities = Capabilities::Unknown;
                for (const FiredLine& line : waiting)
                    failed(line);
                return;
            }
            m_capabilities = Capabilities::Known;
            m_actions = caps->contains(QStringLiteral("actions"));
            for (const FiredLine& line : waiting)
                toDesktop(line);
        });
        return;
    }

    const qint64 now = m_time.now().toMSecsSinceEpoch();
    if (m_burstSent == 0 || now - m_burstStart >= kBurstMs || now < m_burstStart) {
        m_burstStart = now;
        m_burstSent = 0;
        m_overflow = 0;
        m_overflowShown = 0;
        m_overflowId = 0;
    }
    // A line whose event already has a notification replaces it and costs
    // the server nothing new.
    const QString key = line.eventKey();
    const bool replaces = m_idOfEvent.contains(key) || m_sending.contains(key);
    if (!replaces && m_burstSent >= kBurstLimit) {
        if (styleOf(m_settings) == Desktop)
            m_window.addFiredLine(line);
        ++m_overflow;
        sendOverflow();
        return;
    }
    if (!replaces)
        ++m_burstSent;
    send(line);
}

void NotificationRouter::send(const FiredLine& line)
{
    const QString key = line.eventKey();
    // An event firing again before the server answered waits for the id, so
    // that it replaces rather than stacks.
    if (m_sending.contains(key)) {
        m_nextOfEvent.insert(key, line);
        return;
    }
    m_sending.insert(key);
    DesktopNotifications::Request request;
    request.summary = line.name;
    request.body = line.text;
    request.replacesId = m_idOfEvent.value(key, 0);
    // The server shows this line under the id it replaces as soon as it
    // takes the request, before its answer reaches us: an action on that id
    // from then on is this line's.
    if (request.replacesId != 0)
        m_lineOfId.insert(request.replacesId, line);
    request.critical = line.kind == FiredLine::Kind::StartupMessage;
    request.withActions = m_actions;
    m_desktop.notify(request, [this, line, key](std::optional<quint32> id) {
        m_sending.remove(key);
        if (const quint32 old = m_idOfEvent.value(key, 0); old != 0 && (!id || *id != old))
            m_lineOfId.remove(old);
        if (!id) {
            m_idOfEvent.remove(key);
            failed(line);
        } else {
            m_idOfEvent.insert(key, *id);
            m_lineOfId.insert(*id, line);
        }
        if (m_nextOfEvent.contains(key))
            send(m_nextOfEvent.take(key));
    });
}

void NotificationRouter::sendOverflow()
{
    if (m_overflowSending || m_overflow == m_overflowShown)
        return;
    m_overflowSending = true;
    m_overflowShown = m_overflow;
    DesktopNotifications::Request request;
    request.summary = QStringLiteral("Kalvex!");
    request.body = QStringLiteral("and %1 more").arg(m_overflow);
    request.replacesId = m_overflowId;
    const qint64 burst = m_burstStart;
    m_desktop.notify(request, [this, burst](std::optional<quint32> id) {
        m_overflowSending = false;
        if (burst != m_burstStart)
            return; // a new burst began meanwhile
        if (!id) {
            m_capabilities = Capabilities::Unknown;
            return; // its lines are in the window
        }
        m_overflowId = *id;
        sendOverflow();
    });
}

// A line the desktop did not take goes to the window, unless it is there.
void NotificationRouter::failed(const FiredLine& line)
{
    // The server may be gone or another may come: ask again next time.
    m_capabilities = Capabilities::Unknown;
    if (styleOf(m_settings) == Desktop)
        m_window.addFiredLine(line);
}

void NotificationRouter::forgetServer()
{
    m_capabilities = m_capabilities == Capabilities::Asking ? Capabilities::Asking : Capabilities::Unknown;
    m_idOfEvent.clear();
    m_lineOfId.clear();
    m_overflowId = 0;
}

void NotificationRouter::onAction(quint32 id, const QString& key)
{
    // Another program's notification, or one we never sent: not ours.
    const auto it = m_lineOfId.constFind(id);
    if (it == m_lineOfId.constEnd())
        return;
    const FiredLine line = *it;
    if (key == QLatin1String("snooze")) {
        m_desktop.close(id);
        if (m_snooze)
            m_snooze(line);
    } else if (key == QLatin1String("dismiss")) {
        m_desktop.close(id);
    } else {
        return;
    }
    onClosed(id);
}

void NotificationRouter::onClosed(quint32 id)
{
    const auto it = m_lineOfId.constFind(id);
    if (it == m_lineOfId.constEnd())
        return;
    m_idOfEvent.remove(it->eventKey());
    m_lineOfId.erase(it);
}

#include "moc_NotificationRouter.cpp"
