#pragma once

#include <QRect>

class QWidget;

// Where a top-level window and its frame are on the screen. On X11 the
// server is asked: Qt's own idea of a window that a window manager placed
// can lag behind by the height of its title bar. Elsewhere, and for a
// window not yet mapped, what Qt knows.
struct WindowFrame {
    QRect client;
    QRect frame;
};
WindowFrame windowFrame(const QWidget* window);
