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

// Where a window of the given frame size goes so that it does not cover the
// frame `avoid`: to its right, else to its left, below, above, on the screen
// area that holds avoid's centre, `gap` pixels away. When no side has room,
// the place inside that area that covers the least of avoid.
inline QPoint besideFrame(QSize size, const QRect& avoid, const QList<QRect>& areas, int gap)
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
    const QPoint sides[] = {
        {avoid.right() + 1 + gap, avoid.top()},
        {avoid.left() - gap - size.width(), avoid.top()},
        {avoid.left(), avoid.bottom() + 1 + gap},
        {avoid.left(), avoid.top() - gap - size.height()},
    };
    QPoint best = clampInto(sides[0]);
    qint64 leastCovered = -1;
    for (const QPoint& side : sides) {
        const QPoint place = clampInto(side);
        const QRect covered = QRect(place, size).intersected(avoid);
        const qint64 coveredArea = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        if (coveredArea == 0 && area.contains(QRect(place, size)))
            return place;
        if (leastCovered < 0 || coveredArea < leastCovered) {
            leastCovered = coveredArea;
            best = place;
        }
    }
    return best;
}
