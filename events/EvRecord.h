#pragma once

#include "events/EvFieldCatalog.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <array>

// One event: the 24 fields, each either null or holding a value of its type.
// Values are kept in typed arrays with a null mask. The texts of a record lie
// one after another in one string, which the records of a loaded file share
// (a file's texts go into a few large blocks, not one allocation each): a
// record costs about a hundred bytes plus its texts.
//
// A null field reads as the zero value of its type: empty text, 0, false,
// and for dates and times day zero (1899-12-30) at midnight. Dates are whole
// days, times of day whole milliseconds since midnight.
class EvRecord {
public:
    // Day zero of the date type; a null date reads as this day.
    static QDate dayZero();
    // The dates a record can hold: the years 1 to 9999.
    static constexpr qint32 kMinDay = -693593; // 0001-01-01
    static constexpr qint32 kMaxDay = 2958465; // 9999-12-31
    static constexpr qint32 kMsecsPerDay = 86400000;

    EvRecord();

    // The identity the table gave the record; 0 for a record no table holds.
    quint64 id() const { return m_id; }

    // Inline: the scheduler's scans read these for every record.
    bool isNull(EvField field) const { return (m_nulls & bit(field)) != 0; }
    // Bit i set when field i (counting from 0) is null.
    quint32 nullMask() const { return m_nulls; }
    // True when every field is null.
    bool isBlank() const;

    // Raw reads, for scans that must not convert. text() is for the text
    // fields and the memo; number() for the integers, dates (days since day
    // zero) and times (milliseconds); flag() for the booleans. A field of
    // another type reads as the zero value.
    QString text(EvField field) const;
    // The same text without a copy, valid until the record changes or goes.
    QStringView textView(EvField field) const
    {
        const EvFieldType type = EvFieldCatalog::type(field);
        return type == EvFieldType::Text || type == EvFieldType::Memo ? part(textPart(field)) : QStringView();
    }
    qint32 number(EvField field) const { return EvFieldCatalog::isNumber(field) ? m_numbers[slot(field)] : 0; }
    bool flag(EvField field) const
    {
        return EvFieldCatalog::type(field) == EvFieldType::Bool && (m_flags & (1u << slot(field))) != 0;
    }

    // Reads with conversion between types.
    QString asString(EvField field) const;
    qint32 asInteger(EvField field) const;
    bool asBool(EvField field) const;
    QDate asDate(EvField field) const;
    QTime asTime(EvField field) const;
    QDateTime asDateTime(EvField field) const;

    // Writes. Each returns false, and changes nothing, when the value does
    // not fit the field. A text field keeps the first 256 characters; an
    // empty text makes any field null. A date field keeps only the date of
    // what it is given and a time field only the time of day.
    bool setString(EvField field, const QString& value);
    bool setInteger(EvField field, qint64 value);
    bool setBool(EvField field, bool value);
    bool setDate(EvField field, QDate value);
    bool setTime(EvField field, QTime value);
    bool setDateTime(EvField field, const QDateTime& value);
    // The stored form: days since day zero for a date, milliseconds for a
    // time, the integer itself otherwise; checked against the field's range.
    bool setNumber(EvField field, qint64 value);
    void clear(EvField field);

    // A text field's value cut to the field width, without splitting a
    // character that needs two UTF-16 units.
    static QString cutToWidth(const QString& text);
    static qint32 dayNumber(QDate date);
    static QDate dateOfDay(qint32 day);

    // The iCalendar UID the event came with or was exported under; empty
    // for most events. Not one of the 24 fields: the windows never show it,
    // and it is stored only in files of events that have one.
    QString uid() const { return uidView().toString(); }
    QStringView uidView() const { return part(kUidPart); }
    // Cut to the text width, like a text field.
    void setUid(const QString& uid);

    // For a loader that decodes the texts of many records into one block:
    // this record's texts lie at start, one after another, sizes[i] units
    // each, in the order of textPart() with the uid last. Give the block
    // with shareTexts() once it is complete; until then the texts read as
    // empty. Each text must fit its field, an empty one goes with a null
    // field, and the sizes must be the units of the block that were filled.
    static constexpr int kTextParts = EvFieldCatalog::kTextSlots + 1;
    void placeTexts(quint32 start, const std::array<quint32, kTextParts>& sizes);
    void shareTexts(const QString& block) { m_texts = block; }
    // Where a text field's (or the memo's) text lies among a record's texts:
    // the fields in their order, so a file's texts come in this order too.
    static int textPart(EvField field) { return slot(field); }

    bool operator==(const EvRecord& other) const; // compares values, not identities

private:
    friend class EvTable;

    static quint32 bit(EvField field) { return 1u << EvFieldCatalog::indexOf(field); }
    static quint8 slot(EvField field) { return EvFieldCatalog::info(field).slot; }
    void setNull(EvField field, bool null);
    bool setText(EvField field, const QString& value);
    // The texts: the seven text fields, the memo, then the uid. Only the
    // memo can be longer than the text width.
    static constexpr int kMemoPart = EvFieldCatalog::kTextSlots - 1;
    static constexpr int kUidPart = EvFieldCatalog::kTextSlots;
    // Inline: sorting by name reads names through these.
    qsizetype partStart(int part) const
    {
        if (part == 0)
            return 0;
        if (part <= kMemoPart)
            return m_textEnds[size_t(part - 1)];
        return qsizetype(m_textEnds.back()) + m_memoSize;
    }
    qsizetype partSize(int part) const
    {
        if (part < kMemoPart)
            return m_textEnds[size_t(part)] - partStart(part);
        return part == kMemoPart ? qsizetype(m_memoSize) : qsizetype(m_uidSize);
    }
    QStringView part(int part) const
    {
        const qsizetype start = m_textStart + partStart(part);
        const qsizetype size = partSize(part);
        // Texts placed but not yet shared read as empty.
        if (size == 0 || start + size > m_texts.size())
            return {};
        return QStringView(m_texts.constData() + start, size);
    }
    void replacePart(int part, QStringView value);

    quint64 m_id = 0;
    // m_texts from m_textStart holds this record's texts; m_textEnds are
    // the ends of the seven text fields counted from there.
    QString m_texts;
    quint32 m_textStart = 0;
    quint32 m_memoSize = 0;
    std::array<quint16, kMemoPart> m_textEnds {};
    quint16 m_uidSize = 0;
    std::array<qint32, EvFieldCatalog::kNumberSlots> m_numbers {};
    quint32 m_nulls;
    quint8 m_flags = 0;
};
