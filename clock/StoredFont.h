#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The fonts of the clock and the sticker as the settings keep them: a face
// name, a size in points and four style flags. A size the windows cannot
// use (from a hand-edited settings file) becomes the nearest one they can.
class StoredFont {
public:
    // base with the stored face (unless empty), size and style. A face
    // that is not installed is kept by name and drawn with a similar one,
    // so that it comes back once the font is installed.
    static QFont make(QFont base, const QString& name, int size, bool bold, bool italic, bool underline,
        bool strikeOut);
    // font with its size in points brought into the usable range; a font
    // sized in pixels gets the point size it comes out at.
    static QFont saneSize(QFont font);
    // The other way: font's size and style and color written into the
    // settings members that make reads them back from.
    static void store(const QFont& font, const QColor& color, qint32& size, qint32& colorRef, bool& bold,
        bool& italic, bool& underline, bool& strikeOut);
};
