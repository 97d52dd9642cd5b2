#pragma once

#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSize>

class QPainter;

// The picture on the wizard's black side panel: a calendar leaf with a
// clock face over it, drawn rather than shipped as a bitmap.
class WizPicture {
public:
    static QPixmap paint(QSize size);

private:
    static void paintCalendar(QPainter& painter, const QRectF& leaf);
    static void paintClock(QPainter& painter, QPointF centre, qreal radius);
};
