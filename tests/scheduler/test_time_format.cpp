#include "scheduler/LongTimeFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(LongTimeFormat, TimeZonePartIsRemoved)
{
    struct Row {
        const char* name;
        const char* format;
        const char* expected;
    } const rows[] = {
        { "no zone", "HH:mm:ss", "HH:mm:ss" },
        { "zone at the end", "HH:mm:ss t", "HH:mm:ss" },
        { "long zone name", "HH:mm:ss tttt", "HH:mm:ss" },
        { "twelve-hour clock", "h:mm:ss AP t", "h:mm:ss AP" },
        { "zone first", "t HH:mm:ss", "HH:mm:ss" },
        { "zone in the middle", "HH:mm t ss", "HH:mm ss" },
        { "quoted t stays", "HH 'at' mm", "HH 'at' mm" },
        { "quoted t then zone", "H 'h' mm 'this' t", "H 'h' mm 'this'" },
        { "escaped quote", "HH 'o''clock' t", "HH 'o''clock'" },
        { "only a zone", "t", "" },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LongTimeFormat::withoutTimeZone(QString::fromLatin1(row.format)), QString::fromLatin1(row.expected))
            << row.name;
    }
}

} // namespace
