#include "clock/ClockWindow.h"

#include "clock/ClockCaptions.h"
#include "clock/ClockPlacement.h"
#include "clock/ClockPopupMenu.h"
#include "clock/ColorDialog.h"
#include "clock/ColorRef.h"
#include "clock/DingClock.h"
#include "clock/FontDialog.h"
#include "clock/StoredFont.h"
#include "platform/ScreenCentring.h"
#include "settings/Settings.h"

#include <QWidget>
#include <QWindow>

ClockWindow::ClockWindow(QWidget& window, Settings& settings, DingClock& clock, ClockPopupMenu& menu)
    : m_window(window)
    , m_settings(settings)
    , m_clock(clock)
    , m_menu(menu)
{
}

void ClockWindow::applySettings()
{
    applyFont();
    m_clock.setShowSeconds(m_settings.SecVisible);
    m_clock.setTwelveHour(!m_settings.v24hour);
    applySize();
    m_menu.SecItem->setText(ClockCaptions::SecItem(m_settings.SecVisible));
    m_menu.H24item->setText(ClockCaptions::H24item(m_settings.v24hour));
    colourWindow();
    // Applied here rather than left to the first paint, so that a run with
    // the clock hidden (never painted) does not store the layout's
    // stay-on-top style as the user's choice.
    setStayOnTop(m_settings.ClockOnTop);
    place();
}

void ClockWindow::ClockBaseImageMouseDown(Qt::MouseButtons buttons, const QPoint& pos)
{
    if (buttons.testFlag(Qt::LeftButton))
        m_dragOrigin = pos;
}

// The pointer stays on the same point of the moving window, so the origin
// needs no update.
void ClockWindow::ClockBaseImageMouseMove(Qt::MouseButtons buttons, const QPoint& pos)
{
    if (!buttons.testFlag(Qt::LeftButton))
        return;
    const QPoint delta = pos - m_dragOrigin;
    if (delta.x() != 0 || delta.y() != 0)
        m_window.move(m_window.pos() + delta);
}

void ClockWindow::FormPaint()
{
    if (!m_settings.ClockOnTop)
        setStayOnTop(false);
}

void ClockWindow::ClockPopupMenuPopup()
{
    m_menu.OnTopItem->setChecked(isStayOnTop());
}

void ClockWindow::OnTopItemClick()
{
    m_settings.ClockOnTop = !isStayOnTop();
    setStayOnTop(m_settings.ClockOnTop);
}

void ClockWindow::SecItemClick()
{
    m_settings.SecVisible = !m_settings.SecVisible;
    m_menu.SecItem->setText(ClockCaptions::SecItem(m_settings.SecVisible));
    m_clock.setShowSeconds(m_settings.SecVisible);
    applyWidth();
}

void ClockWindow::H24itemClick()
{
    m_settings.v24hour = !m_settings.v24hour;
    m_menu.H24item->setText(ClockCaptions::H24item(m_settings.v24hour));
    m_clock.setTwelveHour(!m_settings.v24hour);
    applyWidth();
}

// The font's name is not stored here: the clock settings take it from the
// clock's font when they are written.
void ClockWindow::FontItemClick()
{
    const std::optional<FontDialog::Choice> choice =
        FontDialog::getFont({m_clock.font(), m_clock.textColor()}, &m_window);
    if (!choice)
        return;
    setFont(choice->font, choice->color);
    applySize();
    StoredFont::store(m_clock.font(), m_clock.textColor(), m_settings.ClockFSize, m_settings.ClockFColor,
        m_settings.ClockFB, m_settings.ClockFI, m_settings.ClockFU, m_settings.ClockFS);
}

void ClockWindow::ColorItemClick()
{
    if (const std::optional<QColor> color = ColorDialog::getColor(ColorRef::toColor(m_settings.ClockColor), &m_window)) {
        m_settings.ClockColor = ColorRef::fromColor(*color);
        colourWindow();
    }
}

void ClockWindow::hide()
{
    m_window.hide();
    m_settings.ClockVisible = false;
}

void ClockWindow::show()
{
    if (m_settings.ClockOnTop)
        setStayOnTop(true);
    m_window.show();
    m_settings.ClockVisible = true;
}

bool ClockWindow::isStayOnTop() const
{
    return m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// The style changes on the window in place: recreating it, as
// setWindowFlags() would, hides a shown clock.
void ClockWindow::setStayOnTop(bool onTop)
{
    Qt::WindowFlags flags = m_window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (flags == m_window.windowFlags())
        return;
    m_window.overrideWindowFlags(flags);
    if (QWindow* handle = m_window.windowHandle())
        handle->setFlags(flags);
}

void ClockWindow::applyFont()
{
    const Settings& s = m_settings;
    setFont(StoredFont::make(m_clock.font(), s.ClockFName, s.ClockFSize, s.ClockFB, s.ClockFI, s.ClockFU, s.ClockFS),
        ColorRef::toColor(s.ClockFColor));
    // A size the clock cannot use is written back as the size it uses.
    m_settings.ClockFSize = m_clock.font().pointSize();
}

void ClockWindow::setFont(QFont font, const QColor& color)
{
    m_clock.setFont(StoredFont::saneSize(font));
    m_clock.setTextColor(color);
}

void ClockWindow::applySize()
{
    m_window.resize(m_clock.clockSize());
}

void ClockWindow::applyWidth()
{
    m_window.resize(m_clock.clockSize().width(), m_window.height());
}

void ClockWindow::colourWindow()
{
    QPalette colours = m_window.palette();
    colours.setColor(QPalette::Window, ColorRef::toColor(m_settings.ClockColor));
    m_window.setPalette(colours);
}

void ClockWindow::place()
{
    const QRect stored(QPoint(m_settings.ClockLeft, m_settings.ClockTop), m_window.size());
    // The clock may stay where the user put it over a panel; one brought
    // back from off the screens goes wholly where panels leave room.
    const QPoint kept = ClockPlacement::onScreen(stored, availableScreenAreas(ScreenArea::Whole));
    m_window.move(kept == stored.topLeft() ? kept : ClockPlacement::whollyOnScreen(stored, availableScreenAreas()));
}
