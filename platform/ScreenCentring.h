#pragma once

#include "platform/WindowFrame.h"

#include <algorithm>
#include <utility>

#include <QGuiApplication>
#include <QList>
#include <QRect>
#include <QScreen>
#include <QWidget>

// Puts a window's whole frame in the middle of its screen's available area
// (a frame larger than the area keeps its title bar in it). The native
// window is created first, so the frame is known where the platform can
// tell it before the window is mapped. Header-only: used by the windows of
// several folders.
inline void centreOnScreen(QWidget* window)
{
    const QScreen* target = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!target)
        return;
    window->winId(); // creates the native window
    const QRect area = target->availableGeometry();
    QRect frame = windowFrame(window).frame;
    frame.moveCenter(area.center());
    frame.moveTopLeft(QPoint(qMax(frame.left(), area.left()), qMax(frame.top(), area.top())));
    moveFrameTo(window, frame.topLeft());
}

// For a window being shown: centred now, by the frame Qt knows, and again
// by the real frame once the window manager has drawn it.
inline void centreOnScreenWhenShown(QWidget* window)
{
    centreOnScreen(window);
    whenFramed(window, [window] { centreOnScreen(window); });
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

// Where a window of the given frame size goes so that it does not cover the
// frame `avoid`: to its right, else to its left, below, above, on the screen
// area that holds avoid's centre, `gap` pixels away. When no side has room,
// a side or a corner of that area that covers none of `keepVisible` (the
// places in avoid that the user works with) and the least of avoid.
inline QPoint besideFrame(QSize size, const QRect& avoid, const QList<QRect>& areas, int gap,
    const QList<QRect>& keepVisible = {})
{
    QRect area = areas.isEmpty() ? QRect(QPoint(0, 0), size) : areas.first();
    for (const QRect& candidate : areas) {
        if (candidate.contains(avoid.center())) {
            area = candidate;
            break;
        }
    }
    const auto clampInto = [&area, size](QPoint place) {
        place.setX(qMax(area.left(), qMin(place.x(), area.right() + 1 - size.width())));
        place.setY(qMax(area.top(), qMin(place.y(), area.bottom() + 1 - size.height())));
        return place;
    };
    const int right = area.right() + 1 - size.width();
    const int bottom = area.bottom() + 1 - size.height();
    const QPoint candidates[] = {
        {avoid.right() + 1 + gap, avoid.top()},
        {avoid.left() - gap - size.width(), avoid.top()},
        {avoid.left(), avoid.bottom() + 1 + gap},
        {avoid.left(), avoid.top() - gap - size.height()},
        {right, area.top()},
        {right, bottom},
        {area.left(), bottom},
        {area.left(), area.top()},
    };
    QPoint best;
    std::pair<bool, qint64> leastHarm(true, -1);
    for (const QPoint& candidate : candidates) {
        const QPoint place = clampInto(candidate);
        const QRect window(place, size);
        const QRect covered = window.intersected(avoid);
        const qint64 coveredArea = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        if (coveredArea == 0 && area.contains(window))
            return place;
        const bool hides = std::any_of(keepVisible.begin(), keepVisible.end(),
            [&window](const QRect& keep) { return window.intersects(keep); });
        const std::pair<bool, qint64> harm(hides, coveredArea);
        if (leastHarm.second < 0 || harm < leastHarm) {
            leastHarm = harm;
            best = place;
        }
    }
    return best;
}
