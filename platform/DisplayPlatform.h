#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

// The desktop clock, the sticker and the calendar place themselves on the
// screen, which a Wayland compositor does not let a client do. In a Wayland
// session the program therefore asks Qt for the X11 platform (XWayland)
// first, and for Wayland only when no X server answers.
namespace DisplayPlatform {

// The Qt platform list to use, or empty to leave the choice to Qt: the
// user's own QT_QPA_PLATFORM always wins, and outside Wayland nothing
// changes. With DISPLAY unset no X server can be reached, so Wayland alone.
QByteArray choose(const QProcessEnvironment& env);

} // namespace DisplayPlatform
