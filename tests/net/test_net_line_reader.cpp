#include "net/LineReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<QByteArray> takeAll(LineReader& reader)
{
    std::vector<QByteArray> lines;
    while (std::optional<QByteArray> line = reader.takeLine())
        lines.push_back(*line);
    return lines;
}

TEST(LineReader, SplitsOnCrLfAndBareLfKeepingOtherBytes)
{
    LineReader reader;
    const char raw[] = "+OK one\r\ntwo\n\r\nnul\0x\xff\xfe\r\nrest";
    reader.append(QByteArrayView(raw, sizeof raw - 1));
    const std::vector<QByteArray> lines = takeAll(reader);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "+OK one");
    EXPECT_EQ(lines[1], "two");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], QByteArray("nul\0x\xff\xfe", 7));
    EXPECT_TRUE(reader.hasPending()); // "rest" waits for its line end
    reader.append("\r");
    EXPECT_FALSE(reader.takeLine());
    reader.append("\n");
    EXPECT_EQ(reader.takeLine(), QByteArray("rest"));
    EXPECT_FALSE(reader.hasPending());
}

TEST(LineReader, LineOfTheLimitPassesOneMoreOverflows)
{
    for (const qsizetype extra : {0, 1}) {
        LineReader reader;
        const QByteArray line(LineReader::kMaxLineLength + extra, 'a');
        reader.append(line + "\r\n");
        const std::optional<QByteArray> taken = reader.takeLine();
        EXPECT_EQ(taken.has_value(), extra == 0) << extra;
        EXPECT_EQ(reader.overflowed(), extra == 1) << extra;
    }
}

TEST(LineReader, EndlessLineStopsBufferingOnceOverTheLimit)
{
    LineReader reader;
    const QByteArray chunk(64 * 1024, 'x');
    for (int i = 0; i < 160; ++i) // 10 MB without a line end
        reader.append(chunk);
    EXPECT_TRUE(reader.overflowed());
    EXPECT_FALSE(reader.hasPending());
    reader.append("\r\n");
    EXPECT_FALSE(reader.takeLine());
}

} // namespace
