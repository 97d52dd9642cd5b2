#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>

class ClockPopupMenu;
class DingClock;
class QWidget;
struct Settings;

// The desktop clock's behaviour on its window: its look, size and place
// from the settings, dragging with the left mouse button, the stay-on-top
// style, and the commands of its pop-up menu. The commands change the
// settings in memory only.
//
// Size rule: the clock and the window take the clock face's size for its
// font (ClockSize); switching seconds or the hour format changes the width
// only.
class ClockWindow {
public:
    ClockWindow(QWidget& window, Settings& settings, DingClock& clock, ClockPopupMenu& menu);

    // Font, size, the captions of the seconds and hour-format items,
    // colour, stay-on-top style and place from the settings.
    void applySettings();

    // Positions are within the window.
    void ClockBaseImageMouseDown(Qt::MouseButtons buttons, const QPoint& pos);
    void ClockBaseImageMouseMove(Qt::MouseButtons buttons, const QPoint& pos);
    void FormPaint();
    void ClockPopupMenuPopup();
    void OnTopItemClick();
    void SecItemClick();
    void H24itemClick();
    void FontItemClick();
    void ColorItemClick();

    // Hides the window and clears ClockVisible.
    void hide();
    // Gives the window the stay-on-top style first when ClockOnTop is set,
    // shows it and sets ClockVisible.
    void show();

    bool isStayOnTop() const;
    void setStayOnTop(bool onTop);

private:
    void applyFont();
    void setFont(QFont font, const QColor& color);
    void applySize();
    void applyWidth();
    void colourWindow();
    void place();

    QWidget& m_window;
    Settings& m_settings;
    DingClock& m_clock;
    ClockPopupMenu& m_menu;
    QPoint m_dragOrigin;
};
