#include "extras/TNoTask.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/X11Connection.h"

#include <cstdlib>

namespace {

// Task bars and pagers list a tool window too unless its _NET_WM_STATE says
// otherwise. Qt has no flag for these states; it keeps the ones it finds on
// a window not yet mapped when it adds its own, so they are set just before
// the window is shown (the window manager drops them when it is hidden).
void skipTaskbarAndPager(QWidget* window)
{
    xcb_connection_t* c = x11Connection();
    if (!c)
        return;
    const xcb_atom_t state = internAtom(c, "_NET_WM_STATE", false);
    const xcb_atom_t skip[]
        = {internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR", false), internAtom(c, "_NET_WM_STATE_SKIP_PAGER", false)};
    if (state == XCB_ATOM_NONE || skip[0] == XCB_ATOM_NONE || skip[1] == XCB_ATOM_NONE)
        return;
    const auto id = xcb_window_t(window->winId());
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    QList<xcb_atom_t> atoms;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms = QList<xcb_atom_t>(data, data + xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)));
    }
    std::free(reply);
    for (const xcb_atom_t atom : skip) {
        if (!atoms.contains(atom))
            atoms.append(atom);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.constData());
    xcb_flush(c);
}

} // namespace

TNoTask::TNoTask(QWidget* owner)
    : QObject(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("NoTask"));
    HookParent();
    ProcessEnabled();
}

TNoTask::~TNoTask()
{
    UnhookParent();
}

void TNoTask::SetIt(bool hide)
{
    m_hideForm = hide;
    ProcessEnabled();
}

// Changing a window's type recreates a shown window, which hides it; a form
// that is shown is shown again.
void TNoTask::ProcessEnabled()
{
    if (!m_owner || m_owner->windowFlags() == wantedFlags())
        return;
    const bool wasVisible = m_owner->isVisible();
    m_owner->setWindowFlags(wantedFlags());
    if (wasVisible)
        m_owner->show();
}

bool TNoTask::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_owner && event->type() == QEvent::Show) {
        retypeBeingShown();
        if (m_hideForm)
            skipTaskbarAndPager(m_owner);
    }
    return false;
}

void TNoTask::HookParent()
{
    if (m_owner && !m_hooked) {
        m_owner->installEventFilter(this);
        m_hooked = true;
    }
}

void TNoTask::UnhookParent()
{
    if (m_owner && m_hooked)
        m_owner->removeEventFilter(this);
    m_hooked = false;
}

Qt::WindowFlags TNoTask::wantedFlags() const
{
    const Qt::WindowType type = m_hideForm ? Qt::Tool : Qt::Window;
    return (m_owner->windowFlags() & ~Qt::WindowType_Mask) | type;
}

// The form is being shown and its native window is not on screen yet:
// setWindowFlags() would hide it again in the middle of showing, so the
// type is changed on the native window directly, and the widget told
// without being recreated.
void TNoTask::retypeBeingShown()
{
    const Qt::WindowFlags wanted = wantedFlags();
    if (m_owner->windowFlags() == wanted)
        return;
    m_owner->overrideWindowFlags(wanted);
    if (QWindow* window = m_owner->windowHandle())
        window->setFlags(wanted);
}

#include "moc_TNoTask.cpp"
