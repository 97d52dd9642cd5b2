#pragma once

#include <QGuiApplication>
#include <QList>
#include <QRect>
#include <QScreen>
#include <QWidget>

// Puts a window's whole frame in the middle of its screen. The native window
// is created first, so the frame is known where the platform can tell it
// before the window is mapped. Header-only: used by the windows of several
// folders.
inline void centreOnScreen(QWidget* window)
{
    const QScreen* target = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!target)
        return;
    window->winId(); // creates the native window
    QRect frame = window->frameGeometry();
    frame.moveCenter(target->availableGeometry().center());
    window->move(frame.topLeft());
}

// The rectangles of all screens, for bringing a stored place back onto one:
// by default the areas free of panels; the clock, which may sit over a
// panel, asks for the whole screens.
enum class ScreenArea { Available, Whole };
inline QList<QRect> availableScreenAreas(ScreenArea area = ScreenArea::Available)
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(area == ScreenArea::Available ? screen->availableGeometry() : screen->geometry());
    return areas;
}
