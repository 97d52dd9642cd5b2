#include "net/TimeConversation.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeConversation, FourBytesAreTheAnswerWhateverHowTheyArrive)
{
    const QByteArray answer("\xEB\x4B\x4F\x10", 4);
    for (const int piece : {4, 2, 1}) {
        TimeConversation time;
        for (int i = 0; i < 4; i += piece)
            EXPECT_TRUE(time.received(answer.mid(i, piece)).isEmpty());
        EXPECT_TRUE(time.isOver()) << piece;
        EXPECT_TRUE(time.succeeded()) << piece;
        EXPECT_EQ(time.seconds(), 0xEB4B4F10u) << piece;
    }
}

TEST(TimeConversation, FewerOrMoreThanFourBytesAreNoAnswer)
{
    TimeConversation three;
    three.received(QByteArray("\xEB\x4B\x4F", 3));
    EXPECT_FALSE(three.isOver());
    three.closed();
    EXPECT_TRUE(three.isOver());
    EXPECT_FALSE(three.succeeded());
    EXPECT_EQ(three.failure(), QStringLiteral("no time received"));

    TimeConversation five;
    five.received(QByteArray("\xEB\x4B\x4F\x10\x00", 5));
    EXPECT_TRUE(five.isOver());
    EXPECT_FALSE(five.succeeded());
    EXPECT_EQ(five.failure(), QStringLiteral("no time received"));

    TimeConversation none;
    none.closed();
    EXPECT_FALSE(none.succeeded());
    EXPECT_EQ(none.failure(), QStringLiteral("no time received"));
}

TEST(TimeConversation, SecondsSince1900WithTheEraAfter2036)
{
    const struct {
        quint32 seconds;
        const char* utc;
    } cases[] = {
        {2208988800u, "1970-01-01T00:00:00Z"},
        {0xEB4B4F10u, "2025-02-03T14:20:00Z"},
        {3994844400u, "2026-08-04T15:00:00Z"},
        {0x80000000u, "1968-01-20T03:14:08Z"}, // the oldest count read in the first era
        {0xFFFFFFFFu, "2036-02-07T06:28:15Z"},
        {0u, "2036-02-07T06:28:16Z"}, // the wrap: the next era begins
        {0x7FFFFFFFu, "2104-02-26T09:42:23Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeConversation::toDateTime(c.seconds).toString(Qt::ISODate), QString::fromLatin1(c.utc)) << c.seconds;
}

} // namespace
