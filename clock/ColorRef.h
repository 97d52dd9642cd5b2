#pragma once

#include <QColor>
#include <QtGlobal>

// Colours as the settings store them: 0x00BBGGRR, red in the low byte. The
// high byte is not a colour; it is ignored on reading.
class ColorRef {
public:
    static QColor toColor(qint32 colorRef);
    static qint32 fromColor(const QColor& color);
};
