#include "platform/CrispFrameStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

namespace {

bool isWholeScale(const QTransform& device)
{
    return device.type() <= QTransform::TxScale && device.m11() == std::floor(device.m11())
        && device.m22() == std::floor(device.m22());
}

// Fusion's frame colour: its outline (the window colour darkened), a touch
// lighter.
QColor frameColour(const QPalette& palette)
{
    return palette.window().color().darker(140).lighter(108);
}

} // namespace

CrispFrameStyle::CrispFrameStyle(QStyle* fusion)
    : QProxyStyle(fusion)
{
}

void CrispFrameStyle::installOverFusion()
{
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new CrispFrameStyle(fusion));
}

void CrispFrameStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const QTransform device = painter->deviceTransform();
    // The drop-down list of a combo box has a frame of another kind.
    if (element != PE_Frame || isWholeScale(device) || device.type() > QTransform::TxScale
        || (widget && widget->inherits("QComboBoxPrivateContainer"))) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Qt clips a widget to its edges rounded to the nearest device pixel,
    // and a child (a scroll area's viewport) to its own, which lie at least
    // a device pixel inside; the line is the outermost row or column of the
    // pixels between.
    const QRectF area = device.mapRect(QRectF(option->rect));
    const qreal left = std::round(area.left());
    const qreal top = std::round(area.top());
    const qreal right = std::round(area.right());
    const qreal bottom = std::round(area.bottom());
    if (right - left < 2 || bottom - top < 2)
        return;
    const QTransform logical = device.inverted();
    const QColor colour = frameColour(option->palette);
    for (const QRectF& line : {QRectF(left, top, right - left, 1), QRectF(left, bottom - 1, right - left, 1),
             QRectF(left, top, 1, bottom - top), QRectF(right - 1, top, 1, bottom - top)})
        painter->fillRect(logical.mapRect(line), colour);
}
