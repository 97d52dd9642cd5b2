#include "net/ProtocolText.h"

bool ProtocolText::isOneLine(QByteArrayView text)
{
    return !text.contains('\r') && !text.contains('\n');
}

QByteArrayView ProtocolText::word(QByteArrayView line, int n)
{
    qsizetype pos = 0;
    for (int i = 0;; ++i) {
        while (pos < line.size() && line.at(pos) == ' ')
            ++pos;
        qsizetype end = pos;
        while (end < line.size() && line.at(end) != ' ')
            ++end;
        if (i == n || pos == line.size())
            return line.sliced(pos, end - pos);
        pos = end;
    }
}
