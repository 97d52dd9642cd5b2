#pragma once

#include <QPoint>
#include <QRect>

#include <functional>

class QWidget;

// Where a top-level window and its frame really are on the screen. On X11
// the server is asked: a window that Qt placed before it was mapped is put
// by the window manager with its frame, title bar included, where Qt meant
// its inner area to go, and Qt's geometry() stays a title bar off until the
// user moves the window. Elsewhere, and for a window not shown, what Qt knows.
struct WindowFrame {
    QRect client;
    QRect frame;
};
WindowFrame windowFrame(const QWidget* window);

// Moves a window so that its frame's top-left corner lands on `frameTopLeft`:
// by the difference from where the frame really is, which the window
// manager applies alike whatever it takes Qt's coordinates for.
void moveFrameTo(QWidget* window, QPoint frameTopLeft);

// Runs `place` once the window manager has put its frame around a window
// just shown (the frame comes a moment after the window maps), so that a
// window placed by a guess of its frame is placed again by the real one. At
// once where no frame is to come (no X11, a frameless window); after a
// second at most where no window manager answers.
void whenFramed(QWidget* window, std::function<void()> place);
