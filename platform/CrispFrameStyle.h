#pragma once

#include <QProxyStyle>

// The Fusion style with plain frames (scroll areas, grids, text boxes and
// framed panels) drawn on whole device pixels. Fusion strokes them with a
// one-pixel pen along the widget's edge; at a fractional scale (125 %,
// 150 %) a widget that starts half a device pixel into a pixel has that
// stroke fall on the pixel its clip leaves out, and the line is gone.
class CrispFrameStyle final : public QProxyStyle {
public:
    explicit CrispFrameStyle(QStyle* fusion);

    // Puts the style in place of the application's when that is Fusion, the
    // style Qt picks on a desktop without a platform theme. Other styles
    // draw their own frames and are left alone.
    static void installOverFusion();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override;
};
