#include "editing/WizPicture.h"

#include <QPainter>

#include <cmath>
#include <numbers>

QPixmap WizPicture::paint(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    paintCalendar(painter, QRectF(w * 0.12, h * 0.14, w * 0.76, h * 0.42));
    paintClock(painter, QPointF(w * 0.62, h * 0.60), w * 0.26);
    return pixmap;
}

void WizPicture::paintCalendar(QPainter& painter, const QRectF& leaf)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(235, 235, 235));
    painter.drawRoundedRect(leaf, 4, 4);
    const QRectF band(leaf.left(), leaf.top(), leaf.width(), leaf.height() * 0.22);
    painter.setBrush(QColor(190, 30, 45));
    painter.drawRoundedRect(band, 4, 4);
    // A week of days in four rows, as small squares.
    painter.setBrush(QColor(120, 120, 120));
    const qreal cell = leaf.width() / 8.0;
    for (int row = 0; row < 4; ++row) {
        for (int day = 0; day < 7; ++day) {
            const QPointF at(leaf.left() + cell * (day + 0.7), band.bottom() + cell * (row + 0.4) * 0.9);
            painter.drawRect(QRectF(at, QSizeF(cell * 0.45, cell * 0.45)));
        }
    }
}

void WizPicture::paintClock(QPainter& painter, QPointF centre, qreal radius)
{
    painter.setPen(QPen(QColor(40, 40, 40), radius * 0.08));
    painter.setBrush(QColor(250, 250, 245));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(QColor(40, 40, 40), radius * 0.05, Qt::SolidLine, Qt::RoundCap));
    for (int hour = 0; hour < 12; ++hour) {
        const qreal angle = hour * std::numbers::pi / 6.0;
        const QPointF dir(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + dir * radius * 0.78, centre + dir * radius * 0.9);
    }
    // Ten past ten, the hour at which clocks are shown.
    const auto hand = [&](qreal turns, qreal length, qreal width) {
        const qreal angle = turns * 2.0 * std::numbers::pi;
        painter.setPen(QPen(QColor(20, 20, 20), radius * width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre, centre + QPointF(std::sin(angle), -std::cos(angle)) * radius * length);
    };
    hand((10.0 + 10.0 / 60.0) / 12.0, 0.5, 0.12);
    hand(10.0 / 60.0, 0.75, 0.08);
}
