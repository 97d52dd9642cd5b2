#include "net/MailComposer.h"

#include "net/ProtocolText.h"
#include "net/QuotedPrintable.h"

#include <QList>
#include <QRandomGenerator>

const char MailComposer::kMailer[] = "Kalvex! " KALVEX_VERSION;

namespace {

// RFC 5322, 2.1.1: a line holds at most 998 characters before its CR LF.
constexpr qsizetype kMaxLine = 998;
// Bytes of UTF-8 per encoded word: 45 bytes make 60 of base64, and with
// "=?utf-8?B?" and "?=" the word keeps within the 75 of RFC 2047.
constexpr qsizetype kWordBytes = 45;

bool isAscii(QByteArrayView utf8)
{
    for (const char c : utf8) {
        if (quint8(c) > 0x7F)
            return false;
    }
    return true;
}

// The body's lines, whatever line breaks it used (CR LF, LF or CR); a break
// at the very end ends the last line rather than starting an empty one.
QList<QByteArrayView> bodyLines(QByteArrayView body)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c != '\n' && c != '\r')
            continue;
        lines.append(body.sliced(start, i - start));
        if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < body.size())
        lines.append(body.sliced(start));
    return lines;
}

bool fitsLineLimit(const QList<QByteArrayView>& lines)
{
    for (const QByteArrayView line : lines) {
        if (line.size() > kMaxLine)
            return false;
    }
    return true;
}

// RFC 2047 encoded words, cut between characters, folded onto lines of
// their own.
QByteArray encodedWords(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    qsizetype pos = 0;
    while (pos < utf8.size()) {
        qsizetype end = qMin(pos + kWordBytes, utf8.size());
        while (end < utf8.size() && (quint8(utf8.at(end)) & 0xC0) == 0x80)
            --end; // not inside a character
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?utf-8?B?" + utf8.mid(pos, end - pos).toBase64() + "?=";
        pos = end;
    }
    return out;
}

void appendStuffed(QByteArray& out, QByteArrayView line)
{
    if (line.startsWith('.'))
        out += '.';
    out += line;
    out += "\r\n";
}

} // namespace

std::optional<QByteArray> MailComposer::compose(const Mail& mail)
{
    const QByteArray from = mail.from.toUtf8();
    const QByteArray to = mail.to.toUtf8();
    const QByteArray subject = mail.subject.toUtf8();
    if (!ProtocolText::isOneLine(from) || !ProtocolText::isOneLine(to) || !ProtocolText::isOneLine(subject))
        return std::nullopt;

    const QByteArray body = mail.body.toUtf8();
    const QList<QByteArrayView> lines = bodyLines(body);
    const bool asciiSubject = isAscii(subject);
    const bool ascii = asciiSubject && isAscii(body);
    const bool quoted = !ascii || !fitsLineLimit(lines);

    QByteArray out;
    out.reserve(body.size() * (quoted ? 3 : 1) + 1024);
    out += "From: <" + from + ">\r\n";
    out += "Date: " + dateText(mail.date) + "\r\n";
    out += "Message-ID: " + messageId(mail.host, mail.date) + "\r\n";
    out += "To: " + toText(mail.to) + "\r\n";
    if (!mail.subject.isEmpty())
        out += "Subject: " + (asciiSubject ? subject : encodedWords(mail.subject)) + "\r\n";
    out += QByteArray("X-Mailer: ") + kMailer + "\r\n";
    out += "Mime-Version: 1.0\r\n";
    out += "Content-Type: text/plain;" + QByteArray(24, ' ') + (ascii ? "charset=us-ascii" : "charset=utf-8") + "\r\n";
    if (quoted)
        out += "Content-Transfer-Encoding: quoted-printable\r\n";
    out += "\r\n";
    for (const QByteArrayView line : lines) {
        if (!quoted) {
            appendStuffed(out, line);
            continue;
        }
        for (const QByteArray& wireLine : QuotedPrintable::encodeLine(line))
            appendStuffed(out, wireLine);
    }
    out += ".\r\n";
    return out;
}

QByteArray MailComposer::toText(const QString& to)
{
    const QByteArray utf8 = to.toUtf8();
    const qsizetype open = to.indexOf(QLatin1Char('<'));
    if (isAscii(utf8) || open < 0)
        return utf8;
    QString name = to.left(open).trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    const QByteArray rest = to.mid(open).toUtf8();
    if (name.isEmpty())
        return rest;
    return isAscii(name.toUtf8()) ? utf8 : encodedWords(name) + " " + rest;
}

QByteArray MailComposer::messageId(const QString& host, const QDateTime& date)
{
    QRandomGenerator* random = QRandomGenerator::system();
    const QByteArray unique = QByteArray::number(random->generate64(), 36) + QByteArray::number(random->generate(), 36);
    const QByteArray right = host.isEmpty() ? QByteArray("localhost") : host.toUtf8();
    return "<" + unique + "." + QByteArray::number(date.toMSecsSinceEpoch(), 36) + "@" + right + ">";
}

QString MailComposer::recipientOf(const QString& to)
{
    const qsizetype open = to.indexOf(QLatin1Char('<'));
    if (open >= 0) {
        const qsizetype close = to.indexOf(QLatin1Char('>'), open + 1);
        return to.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
    }
    const qsizetype colon = to.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const qsizetype next = to.indexOf(QLatin1Char(':'), colon + 1);
        return to.mid(colon + 1, next < 0 ? -1 : next - colon - 1).trimmed();
    }
    return to.trimmed();
}

QByteArray MailComposer::dateText(const QDateTime& date)
{
    static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const kMonths[] = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate day = date.date();
    const QTime time = date.time();
    const int offset = date.offsetFromUtc() / 60;
    const int absOffset = qAbs(offset);
    return QStringLiteral("%1, %2 %3 %4 %5 %6%7")
        .arg(QLatin1String(kDays[day.dayOfWeek() - 1]))
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(kMonths[day.month() - 1]))
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(time.toString(QStringLiteral("HH:mm:ss")))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absOffset / 60 * 100 + absOffset % 60, 4, 10, QLatin1Char('0'))
        .toLatin1();
}
