#pragma once

#include <QGuiApplication>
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
