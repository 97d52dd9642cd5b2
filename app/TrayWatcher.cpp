/*
 * Answers whether a notification area exists by asking two sources itself: the X server for an
 * owner of the tray selection of screen 0, and the session bus for a StatusNotifierWatcher with a
 * registered host. The constructor sets up the X watch, then the bus watch; without an X
 * connection or a connected bus that watch is skipped and its query answers false. The
 * trayAppeared signal comes from a MANAGER client message seen by the native event filter, or from
 * the bus slot after it has checked for a host.
 */
#include "app/TrayWatcher.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

const QString kWatcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int kWatcherTimeoutMs = 2000; // a watcher that hangs is no tray

// Waits for the server's reply; a failed request gives a null reply, which becomes XCB_ATOM_NONE.
// Replies from xcb are malloc'd, so they are released with free, which accepts null.
xcb_atom_t internAtom(xcb_connection_t* c, const QByteArray& name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

TrayWatcher::TrayWatcher(const QDBusConnection& session, QObject* parent)
    : QObject(parent)
    , m_bus(session)
{
    watchX();
    watchBus();
}

TrayWatcher::~TrayWatcher()
{
    // The filter is installed only when watchX found an X connection, and the application object
    // may already be gone at shutdown.
    if (m_xcb && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The MANAGER message goes to the root window for the clients that listen
// there for structure changes; Qt's own mask on the root is kept.
void TrayWatcher::watchX()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_xcb = x11->connection();
    // The first root in the setup is screen 0, matching the S0 selection.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data;
    if (!screen) {
        m_xcb = nullptr;
        return;
    }
    m_root = screen->root;
    m_managerAtom = internAtom(m_xcb, "MANAGER");
    // Qt's windows live on the default screen, whose number the display
    // name gives; our displays have one screen.
    m_selectionAtom = internAtom(m_xcb, "_NET_SYSTEM_TRAY_S0");
    xcb_get_window_attributes_reply_t* attributes
        = xcb_get_window_attributes_reply(m_xcb, xcb_get_window_attributes(m_xcb, m_root), nullptr);
    // Writing the structure-notify bit alone would replace the mask Qt selected, so the current
    // mask is read first and the bit is OR'd into it.
    const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::free(attributes);
    xcb_change_window_attributes(m_xcb, m_root, XCB_CW_EVENT_MASK, &mask);
    // Sends the mask change at once instead of waiting for the next request.
    xcb_flush(m_xcb);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// The watcher's name appearing is not enough: Qt puts the icon on the bus
// only once a host has registered with it.
void TrayWatcher::watchBus()
{
    if (!m_bus.isConnected())
        return;
    m_busWatcher = new QDBusServiceWatcher(kWatcherName, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_busWatcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayWatcher::busChanged);
    m_bus.connect(kWatcherName, kWatcherPath, kWatcherName, QStringLiteral("StatusNotifierHostRegistered"), this,
        SLOT(busChanged()));
}

void TrayWatcher::busChanged()
{
    // A watcher that appears with no host yet emits nothing; its later host signal runs this
    // again.
    if (hasStatusNotifierHost())
        emit trayAppeared();
}

bool TrayWatcher::isTrayPresent() const
{
    return hasXEmbedTray() || hasStatusNotifierHost();
}

bool TrayWatcher::hasXEmbedTray() const
{
    if (!m_xcb || m_selectionAtom == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* reply
        = xcb_get_selection_owner_reply(m_xcb, xcb_get_selection_owner(m_xcb, m_selectionAtom), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

bool TrayWatcher::hasStatusNotifierHost() const
{
    // Checking the name first avoids a blocking call to a service that is not there.
    if (!m_bus.isConnected() || !m_bus.interface()->isServiceRegistered(kWatcherName).value())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcherName, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kWatcherName << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks the caller for up to two seconds; an error or a timeout gives an invalid reply, and
    // so false.
    const QDBusReply<QDBusVariant> reply = m_bus.call(get, QDBus::Block, kWatcherTimeoutMs);
    return reply.isValid() && reply.value().variant().toBool();
}

bool TrayWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, as a tray manager's announcement is, so it
    // is masked off before the type is compared.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // In a MANAGER message the first field is a timestamp and the second is the selection just
    // taken, so only the tray selection counts.
    if (client->window == m_root && client->type == m_managerAtom && client->data.data32[1] == m_selectionAtom) {
        // Handled after this event: Qt's own tray tracking sees it first.
        QTimer::singleShot(0, this, &TrayWatcher::trayAppeared);
    }
    // False always passes the event on to Qt.
    return false;
}

#include "moc_TrayWatcher.cpp"
