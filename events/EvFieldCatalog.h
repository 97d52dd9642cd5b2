#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The 24 fields of an event record, in the order of the table definition,
// which is also the order of the columns in the event file.
enum class EvField : quint8 {
    EvName,
    EvDate,
    EvTime,
    EvType,
    EvShutType,
    EvPath,
    EvParam,
    EvURL,
    EvMMAddress,
    EvMMSubj,
    EvCS,
    EvIntBTime,
    EvIntETime,
    EvInterval,
    EvInactive,
    EvRec,
    EvRecDays,
    EvRecHours,
    EvRecMinutes,
    EvRecMonths,
    EvDelete,
    EvMMBody,
    EVRecUseFinDate,
    EvRecFinDate,
};

// Storage types. The numbers are the type codes written into the header of
// the event file, so they must never change.
enum class EvFieldType : quint8 {
    Text = 1, // at most EvFieldCatalog::kTextWidth characters
    Memo = 2, // text without a length limit
    Int16 = 3,
    Int32 = 4,
    Bool = 5,
    Date = 6, // whole days
    Time = 7, // time of day, milliseconds since midnight
};

struct EvFieldInfo {
    const char* name; // the stored name, exactly as in the event file
    EvFieldType type;
    quint8 slot; // position within the record's storage for this kind of value
};

// What the program knows about each field: stored name, type and width.
class EvFieldCatalog {
public:
    static constexpr int kFieldCount = 24;
    // The null mask of a record whose every field is null.
    static constexpr quint32 kAllNull = (1u << kFieldCount) - 1;
    static constexpr int kTextWidth = 256;
    // Storage slots in a record: texts (seven text fields and the memo),
    // numbers (integers, dates and times, all 32-bit) and flags.
    static constexpr int kTextSlots = 8;
    static constexpr int kNumberSlots = 11;
    static constexpr int kBoolSlots = 5;

    static const EvFieldInfo& info(EvField field) { return s_fields[size_t(indexOf(field))]; }
    static QString name(EvField field);
    static EvFieldType type(EvField field) { return info(field).type; }
    // 256 for the text fields, 0 for every other type.
    static int width(EvField field);
    static bool isText(EvField field);
    static bool isNumber(EvField field)
    {
        const EvFieldType t = type(field);
        return t == EvFieldType::Int16 || t == EvFieldType::Int32 || t == EvFieldType::Date || t == EvFieldType::Time;
    }

    // Lookup without regard to case: "EvRecUseFinDate" finds the stored
    // "EVRecUseFinDate".
    static std::optional<EvField> find(QStringView name);

    static constexpr EvField fieldAt(int index) { return static_cast<EvField>(index); }
    static constexpr int indexOf(EvField field) { return static_cast<int>(field); }
    static const std::array<EvField, kFieldCount>& all();

private:
    static const std::array<EvFieldInfo, kFieldCount> s_fields;
};
