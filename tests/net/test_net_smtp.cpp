/*
 * Scripts SMTP exchanges against SmtpConversation using Turn pairs of server reply and expected
 * client command. They cover the EHLO, RSET, MAIL, RCPT, DATA, message and QUIT order, multi-line
 * replies, the code that fails each step, the HELO fallback, greetings that carry an address
 * literal, and the wording of refusals. The conversation and fullTurns helpers give each test a
 * fresh conversation and the successful transcript, which tests then edit turn by turn.
 * SmtpReplyLine::parse and HostName::fromHosts are checked on their own.
 */
#include "net/HostName.h"
#include "net/SmtpConversation.h"
#include "net/SmtpReplyLine.h"
#include "tests/net/Transcript.h"

#include <gtest/gtest.h>

namespace {

// The message is already CRLF-terminated and ends with its dot line, and the turns expect it to be
// sent exactly as given after the 354 reply.
const QByteArray kMessage = "Subject: hi\r\n\r\nbody\r\n.\r\n";

SmtpConversation conversation(const QByteArray& recipient = "bob@smtp.test")
{
    return SmtpConversation("alice", "alice@example.test", recipient, kMessage);
}

std::vector<Turn> fullTurns()
{
    // Tests replace turns by index: 0 is the greeting, 1 the EHLO reply, 2 RSET's, 3 MAIL's, 4
    // RCPT's, 5 DATA's, 6 the reply to the message and 7 QUIT's.
    return {
        {"220 smtp.test ESMTP\r\n", "EHLO alice\r\n"},
        {"250 smtp.test Hello\r\n", "RSET\r\n"},
        {"250 Reset OK\r\n", "MAIL FROM:<alice@example.test>\r\n"},
        {"250 OK\r\n", "RCPT TO:<bob@smtp.test>\r\n"},
        {"250 Accepted\r\n", "DATA\r\n"},
        {"354 Enter message\r\n", kMessage},
        {"250 OK id=1\r\n", "QUIT\r\n"},
        {"221 closing\r\n", ""},
    };
}

TEST(SmtpConversation, SendsTheMessageInTheOrderOfTheCommands)
{
    for (const bool byteByByte : {false, true}) {
        SmtpConversation smtp = conversation();
        const std::vector<Turn> turns = fullTurns();
        EXPECT_EQ(playTurns(smtp, turns, byteByByte), turns.size());
        EXPECT_TRUE(smtp.isOver());
        EXPECT_TRUE(smtp.succeeded());
    }
}

TEST(SmtpConversation, WithoutARecipientNoRcptIsSent)
{
    SmtpConversation smtp = conversation("");
    // With an empty recipient the conversation goes straight from MAIL to DATA, and the 503 that
    // follows fails it.
    const std::vector<Turn> turns = {
        {"220 hi\r\n", "EHLO alice\r\n"},
        {"250 ok\r\n", "RSET\r\n"},
        {"250 ok\r\n", "MAIL FROM:<alice@example.test>\r\n"},
        {"250 ok\r\n", "DATA\r\n"},
        {"503 valid RCPT command must precede DATA\r\n", ""},
    };
    EXPECT_EQ(playTurns(smtp, turns), turns.size());
    EXPECT_TRUE(smtp.isOver());
    EXPECT_FALSE(smtp.succeeded());
}

// Every multi-line reply is read to its last line, whose code counts.
TEST(SmtpConversation, MultiLineRepliesAreReadThrough)
{
    QByteArray thousandLines;
    // 999 continuation lines and then a final line must all be consumed as one reply before RSET
    // is sent.
    for (int i = 0; i < 999; ++i)
        thousandLines += "250-line " + QByteArray::number(i) + "\r\n";
    thousandLines += "250 last\r\n";
    SmtpConversation smtp = conversation();
    std::vector<Turn> turns = fullTurns();
    turns[0].server = "220-smtp.test\r\n220-welcome\r\n220 go ahead\r\n";
    turns[1].server = thousandLines;
    turns[3].server = "250-first\r\n250 OK\r\n";
    turns[6].server = "250-queued\r\n250 as 1\r\n";
    EXPECT_EQ(playTurns(smtp, turns), turns.size());
    EXPECT_TRUE(smtp.succeeded());
}

TEST(SmtpConversation, ARefusedRecipientIsIgnoredAndDataDecides)
{
    SmtpConversation smtp = conversation();
    std::vector<Turn> turns = fullTurns();
    // The 550 on RCPT does not stop the exchange: DATA is still sent, and its 554 is what fails
    // the conversation.
    turns[4].server = "550 No such user here\r\n";
    turns[5] = {"554 No valid recipients\r\n", ""};
    turns.resize(6);
    EXPECT_EQ(playTurns(smtp, turns), turns.size());
    EXPECT_TRUE(smtp.isOver());
    EXPECT_FALSE(smtp.succeeded());
}

// The turn at which a reply of this code ends the conversation unsent.
TEST(SmtpConversation, EachStepFailsFromItsOwnCode)
{
    // Going by these cases, a code of 400 or more fails the greeting and the reply to the message,
    // while the EHLO reply already fails at 300.
    const struct {
        size_t turn; // the reply judged at this turn of fullTurns()
        const char* reply;
        bool failed;
    } cases[] = {
        {0, "421 busy\r\n", true},
        {0, "399 odd but below 400\r\n", false},
        {1, "300 not quite\r\n", true},
        {1, "299 fine\r\n", false},
        {2, "450 later\r\n", true},
        {3, "550 Sender refused\r\n", true},
        {5, "451 local error\r\n", true},
        {6, "550 Message content refused\r\n", true},
        {6, "399 taken\r\n", false},
    };
    for (const auto& c : cases) {
        SmtpConversation smtp = conversation();
        std::vector<Turn> turns = fullTurns();
        turns[c.turn].server = c.reply;
        if (c.failed) {
            turns[c.turn].client = "";
            turns.resize(c.turn + 1);
        }
        EXPECT_EQ(playTurns(smtp, turns), turns.size()) << c.reply;
        EXPECT_EQ(smtp.succeeded(), !c.failed) << c.reply;
        EXPECT_TRUE(smtp.isOver()) << c.reply;
    }
}

// A server that does not know EHLO refuses it (RFC 5321, 4.1.4): the
// greeting is repeated as HELO with the same name, which then decides.
TEST(SmtpConversation, RefusedEhloFallsBackToHelo)
{
    const struct {
        const char* ehloReply;
        const char* heloReply; // nullptr: no HELO is sent
        bool sent;
    } cases[] = {
        {"500 unrecognized command\r\n", "250 hello\r\n", true},
        {"502 not implemented\r\n", "250-hello\r\n250 there\r\n", true},
        {"550 no\r\n", "501 bad name\r\n", false},
        {"250-smtp.test\r\n250-PIPELINING\r\n250 8BITMIME\r\n", nullptr, true},
        {"421 closing\r\n", nullptr, false},
    };
    for (const auto& c : cases) {
        SmtpConversation smtp = conversation();
        std::vector<Turn> turns = fullTurns();
        turns[1].server = c.ehloReply;
        if (c.heloReply) {
            turns[1].client = "HELO alice\r\n";
            // The HELO reply turn goes in after EHLO's and shifts the later turns by one. On
            // success it is answered with RSET, as the EHLO reply would have been.
            turns.insert(turns.begin() + 2, Turn {c.heloReply, c.sent ? "RSET\r\n" : ""});
        }
        if (!c.sent) {
            turns[c.heloReply ? 2 : 1].client = "";
            turns.resize(c.heloReply ? 3 : 2);
        }
        EXPECT_EQ(playTurns(smtp, turns), turns.size()) << c.ehloReply;
        EXPECT_EQ(smtp.succeeded(), c.sent) << c.ehloReply;
        EXPECT_TRUE(smtp.isOver()) << c.ehloReply;
    }
}

// Without a host name the greeting carries this end's address literal.
TEST(SmtpConversation, WithoutAHostNameTheGreetingNamesTheAddress)
{
    // An IPv4-mapped IPv6 address is written as plain IPv4. Any other IPv6 address uses the
    // "IPv6:" form, lowercased and compressed, with the zone dropped.
    const struct {
        const char* local;
        const char* ehlo;
    } cases[] = {
        {"127.0.0.1", "EHLO [127.0.0.1]\r\n"},
        {"::ffff:127.0.0.1", "EHLO [127.0.0.1]\r\n"},
        {"::1", "EHLO [IPv6:::1]\r\n"},
        {"FE80:0:0:0:0:0:0:1%eth0", "EHLO [IPv6:fe80::1]\r\n"},
    };
    for (const auto& c : cases) {
        SmtpConversation smtp("", "a@b.test", "c@d.test", kMessage);
        smtp.connectedFrom(QString::fromLatin1(c.local));
        EXPECT_EQ(smtp.received("220 hi\r\n"), c.ehlo) << c.local;
    }
    SmtpConversation named("pc.example.org", "a@b.test", "c@d.test", kMessage);
    named.connectedFrom(QStringLiteral("127.0.0.1"));
    // With a host name given, the address passed to connectedFrom has no effect on the greeting.
    EXPECT_EQ(named.received("220 hi\r\n"), "EHLO pc.example.org\r\n");
}

// What the user reads when the server says no: its reply, code and text, on
// one line; a refused recipient is named when DATA then fails.
TEST(SmtpConversation, ARefusalIsReportedWithTheServersWords)
{
    SmtpConversation recipient = conversation();
    std::vector<Turn> turns = fullTurns();
    turns[4].server = "550 5.1.1 <bob@smtp.test>: unknown user\r\n";
    turns[5] = {"503-All RCPT commands were rejected\r\n503 valid RCPT command must precede DATA\r\n", ""};
    turns.resize(6);
    ASSERT_EQ(playTurns(recipient, turns), turns.size());
    EXPECT_EQ(recipient.failure(), QStringLiteral("refused: 550 5.1.1 <bob@smtp.test>: unknown user"));

    SmtpConversation message = conversation();
    turns = fullTurns();
    // A control byte is dropped and the tab becomes a blank in the reported text.
    turns[6] = {"451 4.3.0 try \x01" "again\tlater\r\n", ""};
    turns.resize(7);
    ASSERT_EQ(playTurns(message, turns), turns.size());
    EXPECT_EQ(message.failure(), QStringLiteral("refused: 451 4.3.0 try again later"));

    SmtpConversation longReply = conversation();
    // A 500-character reply is cut so that the failure is 9 + 160 characters long and ends in
    // "...".
    longReply.received("554 " + QByteArray(500, 'x') + "\r\n");
    EXPECT_EQ(longReply.failure().size(), 9 + 160);
    EXPECT_TRUE(longReply.failure().endsWith(QStringLiteral("xx...")));

    SmtpConversation garbled = conversation();
    garbled.received("hello\r\n");
    EXPECT_EQ(garbled.failure(), QStringLiteral("answer not understood"));
}

// The Test button's conversation: greet, then QUIT; nothing else is said.
TEST(SmtpConversation, GreetingOnlyQuitsAfterTheGreeting)
{
    // The single-argument constructor gives the greeting-only conversation, with no sender,
    // recipient or message.
    SmtpConversation smtp(QByteArray("pc.example.org"));
    const std::vector<Turn> turns = {
        {"220 hi\r\n", "EHLO pc.example.org\r\n"},
        {"250 hello\r\n", "QUIT\r\n"},
        {"221 bye\r\n", ""},
    };
    EXPECT_EQ(playTurns(smtp, turns), turns.size());
    EXPECT_TRUE(smtp.succeeded());
    EXPECT_TRUE(smtp.isOver());
}

TEST(SmtpConversation, MessageStaysSentWhateverQuitBrings)
{
    // Once the message has been accepted, a refused, garbled or missing QUIT reply still leaves
    // the send counted as successful.
    for (const char* quitReply : {"500 what\r\n", "garbage\r\n", ""}) {
        SmtpConversation smtp = conversation();
        std::vector<Turn> turns = fullTurns();
        turns.pop_back();
        ASSERT_EQ(playTurns(smtp, turns), turns.size());
        if (*quitReply)
            smtp.received(quitReply);
        else
            smtp.closed();
        EXPECT_TRUE(smtp.isOver()) << quitReply;
        EXPECT_TRUE(smtp.succeeded()) << quitReply;
    }
}

TEST(SmtpConversation, GarbledOrOutOfTurnRepliesEndTheConversation)
{
    // Each greeting is malformed or has surplus: a code of other than three digits, a letter in
    // the code, an empty line, a reply to a command never sent, or a partial line after a complete
    // multi-line reply. Each case ends the conversation with no command.
    const char* const greetings[] = {
        "2 ok\r\n", // one digit
        "2500 ok\r\n", // four digits
        "hello\r\n",
        "25O ok\r\n",
        "\r\n",
        "220 hi\r\n250 a reply to a command not sent\r\n",
        "220-more to come\r\n220 done\r\n250-extra",
    };
    for (const char* greeting : greetings) {
        SmtpConversation smtp = conversation();
        EXPECT_TRUE(smtp.received(greeting).isEmpty()) << greeting;
        EXPECT_TRUE(smtp.isOver()) << greeting;
        EXPECT_FALSE(smtp.succeeded()) << greeting;
    }
}

TEST(SmtpConversation, AnEndlessReplyEndsAtTheReplyLimit)
{
    SmtpConversation smtp = conversation();
    const QByteArray line = "220-" + QByteArray(1000, 'x') + "\r\n";
    qsizetype sent = 0;
    // Feeds 1006-byte continuation lines that never end the reply until the conversation gives up.
    // It must stop within one line past kMaxReplyBytes, and the bound on sent stops the loop even
    // if no limit applies.
    while (!smtp.isOver() && sent <= 2 * LineConversation::kMaxReplyBytes) {
        smtp.received(line);
        sent += line.size();
    }
    EXPECT_TRUE(smtp.isOver());
    EXPECT_LE(sent, LineConversation::kMaxReplyBytes + line.size());
}

TEST(SmtpConversation, NoLineBreakMayReachACommand)
{
    // A CR or LF in the greeting name, sender or recipient would start another command on the
    // wire, so canStart refuses each of them.
    EXPECT_TRUE(conversation().canStart());
    EXPECT_FALSE(SmtpConversation("alice\r\nRSET", "a@b", "c@d", kMessage).canStart());
    EXPECT_FALSE(SmtpConversation("alice", "a@b>\r\nRCPT TO:<x@y", "c@d", kMessage).canStart());
    EXPECT_FALSE(SmtpConversation("alice", "a@b", "c@d\n", kMessage).canStart());
}

TEST(SmtpReplyLine, ThreeDigitsThenBlankHyphenOrNothing)
{
    // parse needs exactly three digits at the very start, followed by a blank, a hyphen or the end
    // of the line; a hyphen marks a line with more to follow. A leading blank, a fourth digit or a
    // letter after the code is rejected.
    const struct {
        const char* line;
        int code; // -1: no reply line
        bool continues;
    } cases[] = {
        {"250 OK", 250, false},
        {"250-more", 250, true},
        {"250", 250, false},
        {"554-", 554, true},
        {"25", -1, false},
        {"2500 x", -1, false},
        {"250x", -1, false},
        {" 250 x", -1, false},
        {"", -1, false},
    };
    for (const auto& c : cases) {
        const std::optional<SmtpReplyLine> reply = SmtpReplyLine::parse(c.line);
        ASSERT_EQ(reply.has_value(), c.code >= 0) << c.line;
        if (reply) {
            EXPECT_EQ(reply->code, c.code) << c.line;
            EXPECT_EQ(reply->continues, c.continues) << c.line;
        }
    }
}

// The fully qualified name comes from the hosts file's line that carries
// the short name, as Debian writes it.
TEST(HostName, FullyQualifiedNameFromTheHostsFile)
{
    // fromHosts uses an uncommented line whose names include the short name exactly, and returns
    // the dotted name on that line. A line with only the short name, with another short name, with
    // a near match such as pcx, or with a name containing an underscore gives an empty result.
    const struct {
        const char* hosts;
        const char* name;
    } cases[] = {
        {"127.0.0.1 localhost\n127.0.1.1 pc.example.org pc\n", "pc.example.org"},
        {"127.0.1.1\tpc.example.org\tpc   # comment\n", "pc.example.org"},
        {"127.0.1.1 pc\n", ""},
        {"127.0.1.1 other.example.org other\n", ""},
        {"# 127.0.1.1 pc.example.org pc\n", ""},
        {"127.0.1.1 pc.example.org pcx\n", ""},
        {"10.0.0.1 bad_name.example pc\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostName::fromHosts("pc", c.hosts), QByteArray(c.name)) << c.hosts;
}

} // namespace
