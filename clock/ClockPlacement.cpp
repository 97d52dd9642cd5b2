#include "clock/ClockPlacement.h"

#include <algorithm>

QPoint ClockPlacement::onScreen(const QRect& window, const QList<QRect>& screens)
{
    const QPoint centre = window.center();
    const QRect* nearest = nullptr;
    qint64 nearestDistance = 0;
    for (const QRect& screen : screens) {
        if (screen.contains(centre))
            return window.topLeft();
        const qint64 distance = distanceSquared(centre, screen);
        if (!nearest || distance < nearestDistance) {
            nearest = &screen;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return window.topLeft();
    return QPoint(clampInto(window.left(), window.width(), nearest->left(), nearest->width()),
                  clampInto(window.top(), window.height(), nearest->top(), nearest->height()));
}

QPoint ClockPlacement::whollyOnScreen(const QRect& window, const QList<QRect>& screens)
{
    const QRect* screen = screenOf(window, screens);
    if (!screen)
        return window.topLeft();
    return QPoint(clampInto(window.left(), window.width(), screen->left(), screen->width()),
                  clampInto(window.top(), window.height(), screen->top(), screen->height()));
}

QList<QPoint> ClockPlacement::firstPlaces(const QRect& area, const QList<QSize>& frames, int margin)
{
    QList<QPoint> places;
    int right = area.right() + 1 - margin; // of the column, exclusive
    int top = area.top() + margin;
    int columnWidth = 0;
    for (const QSize& frame : frames) {
        if (top != area.top() + margin && top + frame.height() > area.bottom() + 1 - margin) {
            right -= columnWidth + margin;
            top = area.top() + margin;
            columnWidth = 0;
        }
        places.append(QPoint(std::max(area.left(), right - frame.width()), top));
        top += frame.height() + margin;
        columnWidth = std::max(columnWidth, frame.width());
    }
    return places;
}

const QRect* ClockPlacement::screenOf(const QRect& window, const QList<QRect>& screens)
{
    const QPoint centre = window.center();
    const QRect* nearest = nullptr;
    qint64 nearestDistance = 0;
    for (const QRect& screen : screens) {
        const qint64 distance = distanceSquared(centre, screen);
        if (!nearest || distance < nearestDistance) {
            nearest = &screen;
            nearestDistance = distance;
        }
    }
    return nearest;
}

qint64 ClockPlacement::distanceSquared(const QPoint& point, const QRect& rect)
{
    const qint64 dx = std::max({qint64(rect.left()) - point.x(), qint64(0), qint64(point.x()) - rect.right()});
    const qint64 dy = std::max({qint64(rect.top()) - point.y(), qint64(0), qint64(point.y()) - rect.bottom()});
    return dx * dx + dy * dy;
}

// A window larger than the area keeps its start at the area's start.
int ClockPlacement::clampInto(int start, int length, int areaStart, int areaLength)
{
    const int last = areaStart + std::max(0, areaLength - length);
    return std::clamp(start, areaStart, last);
}
