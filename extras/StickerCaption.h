#pragma once

#include <QList>
#include <QString>

// The sticker's text as a label shows it, by the accelerator rule of the
// program's captions: a single "&" is not shown and underlines the character
// after it, "&&" shows one "&", and an "&" at the end of the text or of a
// line shows nothing. Line breaks ("\r\n", "\n", "\r") start a new line;
// a tab moves on to the next multiple of eight characters. Characters that
// no font can show (other control characters, halves of a broken surrogate
// pair from a damaged settings file) are shown as U+FFFD, so that nothing
// in the text can upset the drawing.
class StickerCaption {
public:
    struct Run {
        QString text;
        bool underlined = false;
        bool operator==(const Run&) const = default;
    };
    using Line = QList<Run>;

    static QList<Line> lines(const QString& text);
    // The line's characters as shown, without the underlining.
    static QString plain(const Line& line);

private:
    static QChar shown(QChar c, QChar previous, QChar next);
};
