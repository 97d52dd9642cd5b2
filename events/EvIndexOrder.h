#pragma once

#include "events/EvRow.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <optional>

// The six single-field indexes of the event table.
enum class EvIndex : quint8 {
    ANameIndex,
    DNameIndex,
    ADateIndex,
    DDateIndex,
    ATimeIndex,
    DTimeIndex,
};

// The order an index puts rows in: by its field, ascending or descending,
// and among equal keys by identity, which is the order in which the records
// were added. That makes the order total, so sorting and binary search
// agree on every row's place.
//
// Names compare unit by unit after simple case folding (EvRow::foldUnit),
// not by locale: fast, and the same on every machine.
class EvIndexOrder {
public:
    static constexpr int kCount = 6;

    explicit EvIndexOrder(EvIndex index)
        : m_index(index)
    {
    }

    static QString name(EvIndex index);
    // Lookup without regard to case; no value for an unknown name.
    static std::optional<EvIndex> find(QStringView name);

    EvIndex index() const { return m_index; }
    bool isDescending() const
    {
        return m_index == EvIndex::DNameIndex || m_index == EvIndex::DDateIndex || m_index == EvIndex::DTimeIndex;
    }

    // Negative, zero or positive as a's key comes before, with, or after
    // b's in this index.
    int compareKeys(const EvRow& a, const EvRow& b) const
    {
        int c = 0;
        switch (m_index) {
        case EvIndex::ANameIndex:
        case EvIndex::DNameIndex:
            c = compareNameKeys(a, b);
            break;
        case EvIndex::ADateIndex:
        case EvIndex::DDateIndex:
            c = compareNumbers(a.date, b.date);
            break;
        case EvIndex::ATimeIndex:
        case EvIndex::DTimeIndex:
            c = compareNumbers(a.time, b.time);
            break;
        }
        return isDescending() ? -c : c;
    }

    bool operator()(const EvRow& a, const EvRow& b) const
    {
        const int c = compareKeys(a, b);
        return c != 0 ? c < 0 : a.id < b.id;
    }

    // Two names in full, as the name indexes order them.
    static int compareNames(QStringView a, QStringView b);

private:
    template <typename T>
    static int compareNumbers(T a, T b)
    {
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    static int compareNameKeys(const EvRow& a, const EvRow& b)
    {
        for (size_t i = 0; i < a.name.size(); ++i) {
            if (a.name[i] != b.name[i])
                return compareNumbers(a.name[i], b.name[i]);
        }
        // The stored beginnings are equal: names that fit in them differ at
        // most in length (the shorter one comes first, as in compareNames);
        // only longer names need the records.
        constexpr int stored = 4 * EvRow::kNameWords;
        if (a.nameUnits <= stored && b.nameUnits <= stored)
            return compareNumbers(a.nameUnits, b.nameUnits);
        return compareNames(a.record->textView(EvField::EvName), b.record->textView(EvField::EvName));
    }

    EvIndex m_index;
};
