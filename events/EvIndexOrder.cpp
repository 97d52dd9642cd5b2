/*
 * Maps the six index kinds to and from their names, and compares two whole names the way the name
 * indexes order them when the stored beginnings of two keys cannot decide.
 */
#include "events/EvIndexOrder.h"

#include <array>

namespace {

constexpr std::array<const char*, EvIndexOrder::kCount> kNames = {
    "ANameIndex", "DNameIndex", "ADateIndex", "DDateIndex", "ATimeIndex", "DTimeIndex",
};

} // namespace

QString EvIndexOrder::name(EvIndex index)
{
    return QString::fromLatin1(kNames[static_cast<int>(index)]);
}

std::optional<EvIndex> EvIndexOrder::find(QStringView name)
{
    for (int i = 0; i < kCount; ++i) {
        if (name.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0)
            return static_cast<EvIndex>(i);
    }
    return std::nullopt;
}

// Units that differ are folded before they are compared, so case alone does not order two names.
// When one name starts the other, the shorter comes first: "ab" before "abc" gives -1.
int EvIndexOrder::compareNames(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        const char16_t fx = EvRow::foldUnit(x);
        const char16_t fy = EvRow::foldUnit(y);
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
