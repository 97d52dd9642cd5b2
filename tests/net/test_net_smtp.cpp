#include "net/SmtpConversation.h"
#include "net/SmtpReplyLine.h"
#include "tests/net/Transcript.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kMessage = "Subject: hi\r\n\r\nbody\r\n.\r\n";

SmtpConversation conversation(const QByteArray& recipient = "bob@smtp.test")
{
    return SmtpConversation("alice", "alice@example.test", recipient, kMessage);
}

std::vector<Turn> fullTurns()
{
    return {
        {"220 smtp.test ESMTP\r\n", "HELO alice\r\n"},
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
    const std::vector<Turn> turns = {
        {"220 hi\r\n", "HELO alice\r\n"},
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

TEST(SmtpConversation, MessageStaysSentWhateverQuitBrings)
{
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
    while (!smtp.isOver() && sent <= 2 * LineConversation::kMaxReplyBytes) {
        smtp.received(line);
        sent += line.size();
    }
    EXPECT_TRUE(smtp.isOver());
    EXPECT_LE(sent, LineConversation::kMaxReplyBytes + line.size());
}

TEST(SmtpConversation, NoLineBreakMayReachACommand)
{
    EXPECT_TRUE(conversation().canStart());
    EXPECT_FALSE(SmtpConversation("alice\r\nRSET", "a@b", "c@d", kMessage).canStart());
    EXPECT_FALSE(SmtpConversation("alice", "a@b>\r\nRCPT TO:<x@y", "c@d", kMessage).canStart());
    EXPECT_FALSE(SmtpConversation("alice", "a@b", "c@d\n", kMessage).canStart());
}

TEST(SmtpReplyLine, ThreeDigitsThenBlankHyphenOrNothing)
{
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

} // namespace
