// The sticker's caption rule: accelerators, line breaks, tabs, and the
// characters that cannot be drawn.
#include "extras/StickerCaption.h"

#include <gtest/gtest.h>

namespace {

using Seg = StickerCaption::Run;
using Line = StickerCaption::Line;

TEST(StickerCaptionTest, FollowsTheAcceleratorRuleAcrossLines)
{
    const QChar bad = QChar::ReplacementCharacter;
    const struct {
        const char* name;
        QString text;
        QList<Line> lines;
    } rows[] = {
        {"empty", "", {Line()}},
        {"plain", "Note", {{Seg{"Note", false}}}},
        {"one ampersand underlines the next character", "&File",
            {{Seg{"F", true}, Seg{"ile", false}}}},
        {"two show one", "Tom && Jerry", {{Seg{"Tom & Jerry", false}}}},
        {"three: one shown, the next underlined", "a&&&b", {{Seg{"a&", false}, Seg{"b", true}}}},
        {"at the end shows nothing", "end&", {{Seg{"end", false}}}},
        {"before a line break shows nothing", "a&\nb", {{Seg{"a", false}}, {Seg{"b", false}}}},
        {"three kinds of line break", "a\r\nb\rc\nd",
            {{Seg{"a", false}}, {Seg{"b", false}}, {Seg{"c", false}}, {Seg{"d", false}}}},
        {"empty lines stay", "\n\n", {Line(), Line(), Line()}},
        {"a tab moves to the next eighth column", "ab\tc\t", {{Seg{"ab      c       ", false}}}},
        {"control characters", QStringLiteral("a\x01\x7f") + QChar(0x85),
            {{Seg{QStringLiteral("a") + bad + bad + bad, false}}}},
        {"broken surrogates", QString(QChar(0xD800)) + "x" + QChar(0xDC00),
            {{Seg{QString(bad) + "x" + bad, false}}}},
        {"an underlined pair stays whole", "&" + QString::fromUcs4(U"\U0001F600") + "!",
            {{Seg{QString::fromUcs4(U"\U0001F600"), true}, Seg{"!", false}}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(StickerCaption::lines(row.text), row.lines) << row.name;
}

TEST(StickerCaptionTest, PlainJoinsTheRuns)
{
    EXPECT_EQ(StickerCaption::plain(StickerCaption::lines("&Save && &quit").first()), QStringLiteral("Save & quit"));
}

} // namespace
