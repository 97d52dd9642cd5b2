#include "clock/StoredFont.h"

#include "clock/ClockSize.h"
#include "clock/ColorRef.h"

#include <QFontInfo>

QFont StoredFont::make(QFont base, const QString& name, int size, bool bold, bool italic, bool underline,
    bool strikeOut)
{
    if (!name.isEmpty())
        base.setFamily(name);
    base.setPointSize(ClockSize::saneFontSize(size));
    base.setBold(bold);
    base.setItalic(italic);
    base.setUnderline(underline);
    base.setStrikeOut(strikeOut);
    return base;
}

QFont StoredFont::saneSize(QFont font)
{
    const int points = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    font.setPointSize(ClockSize::saneFontSize(points));
    return font;
}

void StoredFont::store(const QFont& font, const QColor& color, qint32& size, qint32& colorRef, bool& bold,
    bool& italic, bool& underline, bool& strikeOut)
{
    size = font.pointSize();
    colorRef = ColorRef::fromColor(color);
    bold = font.bold();
    italic = font.italic();
    underline = font.underline();
    strikeOut = font.strikeOut();
}
