/*
 * Holds the table of the 24 event fields, each with its stored name, storage type and slot. Every
 * question about a field indexes this table with the field's enum value, so the table rows must
 * stay in enum order. Name lookup and the ordered list of all fields are built on the same table.
 */
#include "events/EvFieldCatalog.h"

namespace {

using T = EvFieldType;

} // namespace

// Slots: texts 0-7, numbers 0-10 (int16, int32, date and time share one
// array), flags 0-4.
const std::array<EvFieldInfo, EvFieldCatalog::kFieldCount> EvFieldCatalog::s_fields = {{
    {"EvName", T::Text, 0},
    {"EvDate", T::Date, 0},
    {"EvTime", T::Time, 1},
    {"EvType", T::Int16, 2},
    {"EvShutType", T::Int16, 3},
    {"EvPath", T::Text, 1},
    {"EvParam", T::Text, 2},
    {"EvURL", T::Text, 3},
    {"EvMMAddress", T::Text, 4},
    {"EvMMSubj", T::Text, 5},
    {"EvCS", T::Text, 6},
    {"EvIntBTime", T::Time, 4},
    {"EvIntETime", T::Time, 5},
    {"EvInterval", T::Bool, 0},
    {"EvInactive", T::Bool, 1},
    {"EvRec", T::Bool, 2},
    {"EvRecDays", T::Int32, 6},
    {"EvRecHours", T::Int32, 7},
    {"EvRecMinutes", T::Int32, 8},
    {"EvRecMonths", T::Int32, 9},
    {"EvDelete", T::Bool, 3},
    {"EvMMBody", T::Memo, 7},
    {"EVRecUseFinDate", T::Bool, 4},
    {"EvRecFinDate", T::Date, 10},
}};

namespace {

// Builds every field in enum order at compile time, so all() hands back a finished array without
// work at run time.
constexpr std::array<EvField, EvFieldCatalog::kFieldCount> makeAll()
{
    std::array<EvField, EvFieldCatalog::kFieldCount> fields {};
    for (int i = 0; i < EvFieldCatalog::kFieldCount; ++i)
        fields[i] = static_cast<EvField>(i);
    return fields;
}

constexpr std::array<EvField, EvFieldCatalog::kFieldCount> kAll = makeAll();

} // namespace

QString EvFieldCatalog::name(EvField field)
{
    // The stored names are Latin-1, so the conversion is byte for byte.
    return QString::fromLatin1(info(field).name);
}

int EvFieldCatalog::width(EvField field)
{
    // Only Text gets a width: Memo, though text, gives 0, as every number, flag, date and time
    // does.
    return type(field) == EvFieldType::Text ? kTextWidth : 0;
}

bool EvFieldCatalog::isText(EvField field)
{
    const EvFieldType t = type(field);
    // Memo counts as text here even though width() gives it 0.
    return t == EvFieldType::Text || t == EvFieldType::Memo;
}

std::optional<EvField> EvFieldCatalog::find(QStringView name)
{
    // A linear search over all 24 names, whole-string and case-blind, returning the first match.
    // For example, "evrec" finds EvRec only, not EvRecDays.
    for (int i = 0; i < kFieldCount; ++i) {
        if (name.compare(QLatin1String(s_fields[i].name), Qt::CaseInsensitive) == 0)
            return fieldAt(i);
    }
    return std::nullopt;
}

const std::array<EvField, EvFieldCatalog::kFieldCount>& EvFieldCatalog::all()
{
    return kAll;
}
