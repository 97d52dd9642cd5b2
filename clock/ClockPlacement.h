#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Where the clock window goes so that the user can see it. A stored place
// is kept as long as the window's centre lies on one of the screens; a
// place off every screen (a monitor unplugged, a hand-edited setting) is
// replaced by the nearest place wholly on the nearest screen.
class ClockPlacement {
public:
    static QPoint onScreen(const QRect& window, const QList<QRect>& screens);
    // Where a window goes to be wholly on one screen: the one that holds its
    // centre, else the nearest; one larger than the screen keeps its top-left
    // corner (the title bar) on it.
    static QPoint whollyOnScreen(const QRect& window, const QList<QRect>& screens);

    // First places for windows of the given frame sizes that the user has
    // not placed yet: down the right side of the area, `margin` from its
    // edges and from each other, in a further column to the left when one
    // is full.
    static QList<QPoint> firstPlaces(const QRect& area, const QList<QSize>& frames, int margin);

private:
    static const QRect* screenOf(const QRect& window, const QList<QRect>& screens);
    static qint64 distanceSquared(const QPoint& point, const QRect& rect);
    static int clampInto(int start, int length, int areaStart, int areaLength);
};
