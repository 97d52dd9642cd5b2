#include "net/QuotedPrintable.h"

namespace {

constexpr qsizetype kMaxEncodedLine = 76;

bool isLiteral(char c)
{
    return (c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t';
}

} // namespace

QList<QByteArray> QuotedPrintable::encodeLine(QByteArrayView line)
{
    static const char kHex[] = "0123456789ABCDEF";
    QList<QByteArray> out;
    QByteArray current;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        const bool last = i == line.size() - 1;
        // A blank at the end of a line may be lost on the way: encode it.
        const bool literal = isLiteral(c) && !(last && (c == ' ' || c == '\t'));
        char token[3] = {c, 0, 0};
        qsizetype tokenSize = 1;
        if (!literal) {
            token[0] = '=';
            token[1] = kHex[quint8(c) >> 4];
            token[2] = kHex[quint8(c) & 0xF];
            tokenSize = 3;
        }
        // Keep room for the "=" of a soft break, unless this ends the line.
        const qsizetype room = last ? kMaxEncodedLine : kMaxEncodedLine - 1;
        if (current.size() + tokenSize > room) {
            out.append(current + '=');
            current.clear();
        }
        current.append(token, tokenSize);
    }
    out.append(current);
    return out;
}
