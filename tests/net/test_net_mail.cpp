#include "net/MailComposer.h"
#include "net/QuotedPrintable.h"

#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QDateTime kDate(QDate(2027, 1, 31), QTime(9, 5, 7), QTimeZone(3600));

MailComposer::Mail mail(const QString& subject, const QString& body)
{
    return {QStringLiteral("alice@example.test"), QStringLiteral("Bob <bob@smtp.test>"), subject, body, kDate,
        QStringLiteral("pc.example.org")};
}

QByteArray compose(const MailComposer::Mail& m)
{
    const std::optional<QByteArray> message = MailComposer::compose(m);
    EXPECT_TRUE(message.has_value());
    return message.value_or(QByteArray());
}

// The part after the empty line that ends the header.
QByteArray bodyOf(const QByteArray& message)
{
    return message.mid(message.indexOf("\r\n\r\n") + 4);
}

// The Message-ID is new for every message; the rest is fixed.
QByteArray withoutMessageId(const QByteArray& message)
{
    const qsizetype start = message.indexOf("Message-ID: <");
    const qsizetype end = message.indexOf("@pc.example.org>\r\n", start);
    if (start < 0 || end < 0)
        return message;
    return message.left(start) + "Message-ID: <...@pc.example.org>\r\n" + message.mid(end + 18);
}

TEST(MailComposer, AsciiMessageHasExactlyTheseHeaderLines)
{
    const QByteArray expected = "From: <alice@example.test>\r\n"
                                "Date: Sun, 31 Jan 2027 09:05:07 +0100\r\n"
                                "Message-ID: <...@pc.example.org>\r\n"
                                "To: Bob <bob@smtp.test>\r\n"
                                "Subject: Hello\r\n"
                                "X-Mailer: Kalvex! 4.2\r\n"
                                "Mime-Version: 1.0\r\n"
                                "Content-Type: text/plain;                        charset=us-ascii\r\n"
                                "\r\n"
                                "line one\r\n"
                                "line two\r\n"
                                ".\r\n";
    EXPECT_EQ(withoutMessageId(compose(mail(QStringLiteral("Hello"), QStringLiteral("line one\nline two")))), expected);
}

// RFC 5322, 3.6.4: unique, with a left side of dot-atom text and the host.
TEST(MailComposer, EveryMessageGetsItsOwnMessageId)
{
    QSet<QByteArray> ids;
    for (int i = 0; i < 200; ++i) {
        const QByteArray id = MailComposer::messageId(QStringLiteral("pc.example.org"), kDate);
        ASSERT_TRUE(id.startsWith('<') && id.endsWith("@pc.example.org>")) << id.constData();
        for (const char c : id.mid(1, id.indexOf('@') - 1))
            ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.') << id.constData();
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 200);
    EXPECT_TRUE(MailComposer::messageId(QString(), kDate).endsWith("@localhost>"));
}

// Only a display name outside ASCII is encoded; the address stays as typed.
TEST(MailComposer, NonAsciiDisplayNamesGoAsEncodedWords)
{
    const struct {
        const char* to;
        const char* line;
    } cases[] = {
        {"Bob <bob@smtp.test>", "Bob <bob@smtp.test>"},
        {"bob@smtp.test", "bob@smtp.test"},
        {"J\xc3\xbcrgen M\xc3\xbcller <jm@smtp.test>", "=?utf-8?B?SsO8cmdlbiBNw7xsbGVy?= <jm@smtp.test>"},
        {"\"J\xc3\xbcrgen\" <jm@smtp.test>", "=?utf-8?B?SsO8cmdlbg==?= <jm@smtp.test>"},
    };
    for (const auto& c : cases) {
        MailComposer::Mail m = mail(QStringLiteral("s"), QStringLiteral("x"));
        m.to = QString::fromUtf8(c.to);
        const QByteArray message = compose(m);
        EXPECT_TRUE(message.contains("\r\nTo: " + QByteArray(c.line) + "\r\n")) << c.to << "\n" << message.constData();
        EXPECT_TRUE(message.contains("charset=us-ascii")) << c.to;
    }
}

TEST(MailComposer, EmptySubjectLeavesTheLineOut)
{
    const QByteArray message = compose(mail(QString(), QStringLiteral("x")));
    EXPECT_FALSE(message.contains("Subject"));
    EXPECT_TRUE(message.contains("To: Bob <bob@smtp.test>\r\nX-Mailer: Kalvex! 4.2\r\n"));
}

TEST(MailComposer, BodyLinesGoOutWithCrLfAndDotsDoubled)
{
    const struct {
        const char* name;
        const char* body;
        const char* wire;
    } cases[] = {
        {"bare LF", "a\nb\nc", "a\r\nb\r\nc\r\n.\r\n"},
        {"CR LF", "a\r\nb", "a\r\nb\r\n.\r\n"},
        {"bare CR", "a\rb", "a\r\nb\r\n.\r\n"},
        {"break at the end", "a\n", "a\r\n.\r\n"},
        {"empty lines kept", "a\n\n\nb", "a\r\n\r\n\r\nb\r\n.\r\n"},
        {"empty body", "", ".\r\n"},
        {"leading dots", ".\n..x\n.end\n x.", "..\r\n...x\r\n..end\r\n x.\r\n.\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bodyOf(compose(mail(QStringLiteral("s"), QString::fromLatin1(c.body)))), QByteArray(c.wire)) << c.name;
}

TEST(MailComposer, NonAsciiTextGoesAsUtf8QuotedPrintable)
{
    const QByteArray message = compose(mail(QStringLiteral("Grüße"), QStringLiteral("Grüße = 1 \n.ünd")));
    EXPECT_TRUE(message.contains("Subject: =?utf-8?B?R3LDvMOfZQ==?=\r\n"));
    EXPECT_TRUE(message.contains("Content-Type: text/plain;" + QByteArray(24, ' ') + "charset=utf-8\r\n"
                                 "Content-Transfer-Encoding: quoted-printable\r\n\r\n"));
    EXPECT_EQ(bodyOf(message), "Gr=C3=BC=C3=9Fe =3D 1=20\r\n..=C3=BCnd\r\n.\r\n");
    // A non-ASCII body alone makes it utf-8 too; the ASCII subject stays as typed.
    const QByteArray bodyOnly = compose(mail(QStringLiteral("plain"), QStringLiteral("é")));
    EXPECT_TRUE(bodyOnly.contains("Subject: plain\r\n"));
    EXPECT_TRUE(bodyOnly.contains("charset=utf-8"));
}

TEST(MailComposer, LongSubjectBecomesSeveralWordsCutBetweenCharacters)
{
    const QString subject = QString(100, QChar(0x20AC)); // 300 bytes of UTF-8
    const QByteArray message = compose(mail(subject, QStringLiteral("x")));
    const qsizetype start = message.indexOf("Subject: ") + 9;
    const QByteArray field = message.mid(start, message.indexOf("\r\nX-Mailer") - start);
    QByteArray decoded;
    for (QByteArray word : field.split('\n')) {
        word = word.trimmed();
        ASSERT_TRUE(word.startsWith("=?utf-8?B?") && word.endsWith("?=")) << word.constData();
        EXPECT_LE(word.size(), 75);
        const QByteArray bytes = QByteArray::fromBase64(word.mid(10, word.size() - 12));
        EXPECT_EQ(bytes.size() % 3, 0); // whole euro signs only
        decoded += bytes;
    }
    EXPECT_EQ(QString::fromUtf8(decoded), subject);
}

TEST(MailComposer, LinesOverTheLimitAreSoftBrokenEvenInAscii)
{
    const QString longLine(2000, QLatin1Char('a'));
    const QByteArray message = compose(mail(QStringLiteral("s"), QStringLiteral(".") + longLine + QStringLiteral("\nshort")));
    EXPECT_TRUE(message.contains("charset=us-ascii\r\nContent-Transfer-Encoding: quoted-printable\r\n"));
    for (const QByteArray& line : bodyOf(message).split('\n'))
        EXPECT_LE(line.size(), 78);
    EXPECT_TRUE(bodyOf(message).startsWith("..aaa"));
}

TEST(MailComposer, LineBreakInAHeaderValueSendsNothing)
{
    for (const int field : {0, 1, 2}) {
        MailComposer::Mail m = mail(QStringLiteral("s"), QStringLiteral("body\nis fine"));
        QString& value = field == 0 ? m.from : field == 1 ? m.to : m.subject;
        value += QStringLiteral("\r\nBcc: eve@example.test");
        EXPECT_FALSE(MailComposer::compose(m).has_value()) << field;
        value.chop(22);
        value += QLatin1Char('\n');
        EXPECT_FALSE(MailComposer::compose(m).has_value()) << field;
    }
}

TEST(MailComposer, MegabyteBodyOfDotsAndLongLines)
{
    QString body;
    while (body.size() < 1024 * 1024)
        body += QStringLiteral(".dot line\n") + QString(2000, QLatin1Char('x')) + QLatin1Char('\n');
    const QByteArray message = compose(mail(QStringLiteral("big"), body));
    qsizetype longest = 0;
    for (const QByteArray& line : message.split('\n'))
        longest = qMax(longest, line.size());
    EXPECT_LE(longest, 78);
    EXPECT_FALSE(message.contains("\r\n.dot")); // every one doubled
    EXPECT_TRUE(message.endsWith("\r\n.\r\n"));
}

TEST(MailComposer, RecipientIsTheBracketedOrColonAddress)
{
    const struct {
        const char* to;
        const char* recipient;
    } cases[] = {
        {"bob@smtp.test", "bob@smtp.test"},
        {"Bob Smith <bob@smtp.test>", "bob@smtp.test"},
        {"\"Smith, Bob\" <bob@smtp.test> trailing", "bob@smtp.test"},
        {"<bob@smtp.test", "bob@smtp.test"},
        {"mailto:bob@smtp.test", "bob@smtp.test"},
        {"To: bob@smtp.test: x", "bob@smtp.test"},
        {"a@x.test, b@x.test", "a@x.test, b@x.test"},
        {"  bob@smtp.test ", "bob@smtp.test"},
        {"<>", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailComposer::recipientOf(QString::fromLatin1(c.to)), QString::fromLatin1(c.recipient)) << c.to;
}

TEST(MailComposer, DateIsRfc5322InEnglishWithTheOffset)
{
    const struct {
        QDateTime date;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2027, 1, 31), QTime(9, 5, 7), QTimeZone(0)), "Sun, 31 Jan 2027 09:05:07 +0000"},
        {QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59), QTimeZone(-5 * 3600)), "Sun, 13 Dec 2026 23:59:59 -0500"},
        {QDateTime(QDate(2028, 2, 29), QTime(0, 0), QTimeZone(5 * 3600 + 1800)), "Tue, 29 Feb 2028 00:00:00 +0530"},
        {QDateTime(QDate(2027, 7, 1), QTime(12, 0), QTimeZone(-(9 * 3600 + 1800))), "Thu, 01 Jul 2027 12:00:00 -0930"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailComposer::dateText(c.date), QByteArray(c.text)) << c.text;
}

TEST(QuotedPrintable, EncodesAndSoftBreaksAt76)
{
    const struct {
        QByteArray line;
        QList<QByteArray> encoded;
    } cases[] = {
        {"plain text", {"plain text"}},
        {"a=b", {"a=3Db"}},
        {"tab\tin", {"tab\tin"}},
        {"ends in blank ", {"ends in blank=20"}},
        {"ends in tab\t", {"ends in tab=09"}},
        {QByteArray("nul\0", 4), {"nul=00"}},
        {QByteArray(76, 'a'), {QByteArray(76, 'a')}},
        {QByteArray(77, 'a'), {QByteArray(75, 'a') + '=', "aa"}},
        {QByteArray(74, 'a') + "\xff", {QByteArray(74, 'a') + '=', "=FF"}},
        {QByteArray(73, 'a') + "\xff", {QByteArray(73, 'a') + "=FF"}},
        {"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotedPrintable::encodeLine(c.line), c.encoded) << c.line.constData();
}

} // namespace
