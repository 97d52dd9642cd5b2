#include "platform/WindowFrame.h"

#include <QTimer>
#include <QWidget>

#include "platform/X11Connection.h"

#include <cstdlib>

namespace {

// Mapped, and its frame too.
bool viewable(const QWidget* window)
{
    xcb_connection_t* c = x11Connection();
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, xcb_window_t(window->internalWinId())), nullptr);
    const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return shown;
}

} // namespace

WindowFrame windowFrame(const QWidget* window)
{
    const WindowFrame known{window->geometry(), window->frameGeometry()};
    xcb_connection_t* c = x11Connection();
    if (!c || !window->isWindow() || !window->internalWinId() || !window->isVisible())
        return known;
    const auto id = xcb_window_t(window->internalWinId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* origin
        = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr);
    if (!origin)
        return known;
    // X counts device pixels; Qt's geometry is in its own scaled units.
    const qreal ratio = window->devicePixelRatioF();
    const QPoint topLeft(qRound(origin->dst_x / ratio), qRound(origin->dst_y / ratio));
    std::free(origin);
    WindowFrame found{QRect(topLeft, window->size()), QRect(topLeft, window->size())};
    const xcb_atom_t extentsAtom = internAtom(c, "_NET_FRAME_EXTENTS", true);
    if (extentsAtom == XCB_ATOM_NONE)
        return found;
    xcb_get_property_reply_t* extents
        = xcb_get_property_reply(c, xcb_get_property(c, 0, id, extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (extents && extents->format == 32 && xcb_get_property_value_length(extents) == 16) {
        const auto* side = static_cast<const uint32_t*>(xcb_get_property_value(extents)); // left, right, top, bottom
        found.frame = found.client.adjusted(-qRound(side[0] / ratio), -qRound(side[2] / ratio), qRound(side[1] / ratio),
            qRound(side[3] / ratio));
    }
    std::free(extents);
    return found;
}

void moveFrameTo(QWidget* window, QPoint frameTopLeft)
{
    const QPoint delta = frameTopLeft - windowFrame(window).frame.topLeft();
    if (!delta.isNull())
        window->move(window->pos() + delta);
}

void whenFramed(QWidget* window, std::function<void()> place)
{
    const bool frameComing = x11Connection() && window->isWindow()
                             && !window->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (!frameComing) {
        place();
        return;
    }
    auto* wait = new QTimer(window);
    wait->setInterval(20);
    QObject::connect(wait, &QTimer::timeout, window,
        [window, wait, place = std::move(place), tries = 0, last = QRect()]() mutable {
        // The window manager may frame the window where it was asked to put
        // it and move the frame a moment later: the frame counts once it
        // shows and stays put between two looks.
        const WindowFrame now = windowFrame(window);
        const bool settled = now.frame != now.client && viewable(window) && now.frame == last;
        last = now.frame;
        if (!settled && ++tries < 50 && window->isVisible())
            return;
        wait->stop();
        wait->deleteLater();
        if (window->isVisible())
            place();
    });
    wait->start();
}
