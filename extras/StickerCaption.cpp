#include "extras/StickerCaption.h"

#include <utility>

namespace {

constexpr int kTabWidth = 8;

// Appends one character to the line, in a run of its own when its
// underlining differs from the last run's.
void append(StickerCaption::Line& line, QChar c, bool underlined)
{
    if (line.isEmpty() || line.last().underlined != underlined)
        line.append({QString(), underlined});
    line.last().text.append(c);
}

int lineLength(const StickerCaption::Line& line)
{
    int length = 0;
    for (const StickerCaption::Run& run : line)
        length += int(run.text.size());
    return length;
}

} // namespace

QList<StickerCaption::Line> StickerCaption::lines(const QString& text)
{
    QList<Line> result{Line()};
    bool underlineNext = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            result.append(Line());
            underlineNext = false;
            continue;
        }
        if (c == QLatin1Char('&') && !underlineNext) {
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('&')) {
                append(result.last(), c, false);
                ++i;
            } else {
                underlineNext = true;
            }
            continue;
        }
        if (c == QLatin1Char('\t')) {
            const int spaces = kTabWidth - lineLength(result.last()) % kTabWidth;
            for (int s = 0; s < spaces; ++s)
                append(result.last(), QLatin1Char(' '), false);
            underlineNext = false;
            continue;
        }
        const QChar previous = i > 0 ? text.at(i - 1) : QChar();
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        bool underlined = std::exchange(underlineNext, false);
        // The second half of a pair stays in its first half's run.
        if (c.isLowSurrogate() && previous.isHighSurrogate() && !result.last().isEmpty())
            underlined = result.last().last().underlined;
        append(result.last(), shown(c, previous, next), underlined);
    }
    return result;
}

QString StickerCaption::plain(const Line& line)
{
    QString text;
    for (const Run& run : line)
        text += run.text;
    return text;
}

QChar StickerCaption::shown(QChar c, QChar previous, QChar next)
{
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
        return QChar::ReplacementCharacter;
    if (c.isHighSurrogate() && !next.isLowSurrogate())
        return QChar::ReplacementCharacter;
    if (c.isLowSurrogate() && !previous.isHighSurrogate())
        return QChar::ReplacementCharacter;
    return c;
}
