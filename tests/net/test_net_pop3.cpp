/*
 * Drives Pop3Conversation through scripted transcripts, in which each Turn pairs what the server
 * sends with the command the conversation must answer. The tests check the USER, PASS, STAT and
 * QUIT order, the message count taken from the STAT reply, and how each kind of failure ends the
 * exchange and what text it reports. The static helpers isGood and countOf are tested on their
 * own. So is the credential check that canStart applies before anything is written.
 */
#include "net/Pop3Conversation.h"
#include "tests/net/Transcript.h"

#include <gtest/gtest.h>

namespace {

// A complete exchange: greeting, USER, PASS, STAT and QUIT. The empty client string on the last
// turn means no command is expected after the QUIT reply.
const std::vector<Turn> kThreeMessages = {
    {"+OK dovecot ready.\r\n", "USER alice\r\n"},
    {"+OK\r\n", "PASS alicepw\r\n"},
    {"+OK Logged in.\r\n", "STAT\r\n"},
    {"+OK 3 507\r\n", "QUIT\r\n"},
    {"+OK Logging out.\r\n", ""},
};

TEST(Pop3Conversation, LogsInAsksStatAndSaysQuit)
{
    // Each pass builds a fresh conversation. The flag is handed to playTurns and printed on
    // failure so the two passes can be told apart.
    for (const bool byteByByte : {false, true}) {
        Pop3Conversation pop3(QStringLiteral("alice"), QStringLiteral("alicepw"));
        ASSERT_TRUE(pop3.canStart());
        EXPECT_EQ(playTurns(pop3, kThreeMessages, byteByByte), kThreeMessages.size()) << byteByByte;
        EXPECT_TRUE(pop3.isOver());
        EXPECT_TRUE(pop3.succeeded());
        // The 3 is the first number of the "+OK 3 507" STAT reply; the second number plays no part
        // in the count.
        EXPECT_EQ(pop3.messageCount(), 3);
    }
}

TEST(Pop3Conversation, BareLineFeedsAreReplyEndsToo)
{
    Pop3Conversation pop3(QStringLiteral("u"), QStringLiteral("p"));
    const std::vector<Turn> turns = {
        {"+OK\n", "USER u\r\n"}, {"+OK\n", "PASS p\r\n"}, {"+OK\n", "STAT\r\n"}, {"+OK 2 9\n", "QUIT\r\n"}};
    // Every reply here ends in a bare LF and no CR, yet each must still produce the next command.
    EXPECT_EQ(playTurns(pop3, turns), turns.size());
    EXPECT_EQ(pop3.messageCount(), 2);
}

// Each case: the transcript up to the failing reply, which gets no answer,
// and what the user is told.
TEST(Pop3Conversation, ABadReplyBeforeStatEndsWithoutACount)
{
    // The last three cases send more than was asked for or too much at once: a second +OK in one
    // read, a trailing partial line, or a line over 64 KiB. Each ends the exchange even though the
    // reply before the surplus was good.
    const struct {
        const char* name;
        std::vector<Turn> turns;
        const char* failure;
    } cases[] = {
        {"bad greeting", {{"-ERR go away\r\n", ""}}, "refused: -ERR go away"},
        {"empty greeting", {{"\r\n", ""}}, "refused: "},
        {"unknown user", {{"+OK\r\n", "USER alice\r\n"}, {"-ERR\r\n", ""}}, "login refused"},
        {"wrong password",
            {{"+OK\r\n", "USER alice\r\n"}, {"+OK\r\n", "PASS alicepw\r\n"},
                {"-ERR [AUTH] Authentication failed.\r\n", ""}},
            "login refused"},
        {"STAT refused",
            {{"+OK\r\n", "USER alice\r\n"}, {"+OK\r\n", "PASS alicepw\r\n"}, {"+OK\r\n", "STAT\r\n"},
                {"-ERR mailbox locked\r\n", ""}},
            "refused: -ERR mailbox locked"},
        {"+OK later than the first word", {{"ready +OK\r\n", ""}}, "refused: ready +OK"},
        {"lower case", {{"+ok\r\n", ""}}, "refused: +ok"},
        {"a reply to a command not sent", {{"+OK\r\n+OK\r\n", ""}}, ""},
        {"half a reply too many", {{"+OK\r\n+O", ""}}, ""},
        {"a line over 64 KiB", {{"+OK " + QByteArray(70000, 'x') + "\r\n", ""}}, ""},
    };
    for (const auto& c : cases) {
        Pop3Conversation pop3(QStringLiteral("alice"), QStringLiteral("alicepw"));
        EXPECT_EQ(playTurns(pop3, c.turns), c.turns.size()) << c.name;
        EXPECT_TRUE(pop3.isOver()) << c.name;
        EXPECT_FALSE(pop3.succeeded()) << c.name;
        // Empty: the exchange names it ("answer not understood").
        EXPECT_EQ(pop3.failure(), QString::fromLatin1(c.failure)) << c.name;
    }
}

// isGood looks at the first blank-separated word, after leading blanks, and accepts it when "+OK"
// appears anywhere inside it. "-ERR +OK" fails because its first word is -ERR, and the earlier
// "+ok" case shows the match is case-sensitive.
TEST(Pop3Conversation, GoodWhenTheFirstWordContainsOk)
{
    EXPECT_TRUE(Pop3Conversation::isGood("+OK"));
    EXPECT_TRUE(Pop3Conversation::isGood("x+OKy and more"));
    EXPECT_TRUE(Pop3Conversation::isGood("  +OK"));
    EXPECT_FALSE(Pop3Conversation::isGood("-ERR +OK"));
    EXPECT_FALSE(Pop3Conversation::isGood(""));
}

// countOf takes the first number after +OK, allowing several blanks before it. The number must be
// plain decimal digits with no sign or trailing letter, and must fit in qint32. So 2147483648, a
// 21-digit value, a missing count and non-ASCII bytes all give 0.
TEST(Pop3Conversation, CountIsAWholeNumberUpTo2To31Minus1ElseZero)
{
    const struct {
        const char* reply;
        qint32 count;
    } cases[] = {
        {"+OK 3 507", 3},
        {"+OK 0 0", 0},
        {"+OK   12   34", 12},
        {"+OK 2147483647 1", 2147483647},
        {"+OK 2147483648 1", 0},
        {"+OK 100000000000000000000 1", 0},
        {"+OK -1 0", 0},
        {"+OK +5 0", 0},
        {"+OK 5x 0", 0},
        {"+OK", 0},
        {"+OK \xff\xfe", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pop3Conversation::countOf(c.reply), c.count) << c.reply;
}

TEST(Pop3Conversation, CountStandsWhateverQuitBrings)
{
    // untilQuit stops before the QUIT reply. The loop then supplies that reply as -ERR, as a
    // closed connection (the empty entry), or as two +OK lines, and none of these may undo the
    // count already taken from STAT.
    const std::vector<Turn> untilQuit(kThreeMessages.begin(), kThreeMessages.end() - 1);
    for (const char* quitReply : {"-ERR\r\n", "", "+OK\r\n+OK\r\n"}) {
        Pop3Conversation pop3(QStringLiteral("alice"), QStringLiteral("alicepw"));
        ASSERT_EQ(playTurns(pop3, untilQuit), untilQuit.size());
        if (*quitReply)
            pop3.received(quitReply);
        else
            pop3.closed();
        EXPECT_TRUE(pop3.isOver()) << quitReply;
        EXPECT_TRUE(pop3.succeeded()) << quitReply;
        EXPECT_EQ(pop3.messageCount(), 3) << quitReply;
    }
}

TEST(Pop3Conversation, ClosedBeforeStatHasNoCount)
{
    Pop3Conversation pop3(QStringLiteral("alice"), QStringLiteral("alicepw"));
    pop3.received("+OK\r\n");
    pop3.received("+OK\r\n");
    // Two +OK replies get only through the greeting and USER, so closing here leaves no STAT count
    // and a failed result.
    pop3.closed();
    EXPECT_TRUE(pop3.isOver());
    EXPECT_FALSE(pop3.succeeded());
    // Once the conversation is over, further input yields no command.
    EXPECT_TRUE(pop3.received("+OK\r\n").isEmpty());
}

TEST(Pop3Conversation, NeedsAUserAndAPasswordOfOneLineEach)
{
    // canStart refuses an empty user or password and any CR or LF in either, since such a value
    // would put a second command such as DELE on the wire. Non-ASCII letters are allowed.
    const struct {
        const char* user;
        const char* password;
        bool canStart;
    } cases[] = {
        {"alice", "alicepw", true},
        {"", "alicepw", false},
        {"alice", "", false},
        {"alice\r\nDELE 1", "pw", false},
        {"alice", "pw\nDELE 1", false},
        {"alice", "pw\r", false},
        {"élodie", "pässwort", true},
    };
    for (const auto& c : cases) {
        Pop3Conversation pop3(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        EXPECT_EQ(pop3.canStart(), c.canStart) << c.user << "/" << c.password;
    }
}

} // namespace
