#include "net/NetOutcome.h"

namespace {

// Enough for a reply code and a sentence; a server may send far more.
constexpr qsizetype kMaxReplyText = 160;

} // namespace

QString NetReason::refused(QByteArrayView reply)
{
    // Server text is any bytes: keep what reads as text, blanks for the rest.
    QString text = QString::fromUtf8(reply.first(qMin(reply.size(), kMaxReplyText * 4)));
    for (QChar& c : text) {
        if (!c.isPrint())
            c = QLatin1Char(' ');
    }
    text = text.simplified();
    if (text.size() > kMaxReplyText)
        text = text.left(kMaxReplyText - 3) + QStringLiteral("...");
    return QStringLiteral("refused: ") + text;
}
