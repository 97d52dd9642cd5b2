#include "extras/TNoTask.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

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
    if (watched == m_owner && event->type() == QEvent::Show)
        retypeBeingShown();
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
