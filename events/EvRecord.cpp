/*
 * Stores and converts the values of one event record. Setters check type and range first and
 * change the record only when the value fits, then clear the field's null bit through setNull;
 * clear() zeroes the value and sets that bit. The texts of the text fields, the memo and the uid
 * lie back to back in one string. placeTexts lays them out as a slice of a shared block, and
 * replacePart gives the record a string of its own whenever a text changes. Dates are kept as days
 * from dayZero() and times as milliseconds, and the as…() readers convert between types.
 */
#include "events/EvRecord.h"

#include "events/EvValueText.h"

#include <limits>
#include <vector>

// Day 0 of stored dates; dayNumber counts from it, so 1900-01-01 is day 2.
QDate EvRecord::dayZero()
{
    return QDate(1899, 12, 30);
}

// A new record has every field null and every stored value zero.
EvRecord::EvRecord()
    : m_nulls(EvFieldCatalog::kAllNull)
{
}

bool EvRecord::isBlank() const
{
    // A uid alone keeps a record from being blank.
    return m_nulls == EvFieldCatalog::kAllNull && m_uidSize == 0;
}

void EvRecord::setUid(const QString& uid)
{
    replacePart(kUidPart, cutToWidth(uid));
}

QString EvRecord::text(EvField field) const
{
    const QStringView view = textView(field);
    if (view.isEmpty())
        return QString();
    // A record with a single text, as most made by hand are, holds it as it
    // is: no copy.
    if (view.size() == m_texts.size())
        return m_texts;
    return view.toString();
}

void EvRecord::placeTexts(quint32 start, const std::array<quint32, kTextParts>& sizes)
{
    // The null bit of the field of each text part; the uid has none.
    static const std::array<quint32, EvFieldCatalog::kTextSlots> partBits = [] {
        std::array<quint32, EvFieldCatalog::kTextSlots> bits {};
        for (EvField field : EvFieldCatalog::all()) {
            if (EvFieldCatalog::isText(field))
                bits[size_t(textPart(field))] = bit(field);
        }
        return bits;
    }();
    // For every text part but the uid, a zero size makes the text's field null and any other size
    // makes it non-null.
    for (size_t part = 0; part < partBits.size(); ++part)
        m_nulls = sizes[part] == 0 ? (m_nulls | partBits[part]) : (m_nulls & ~partBits[part]);
    // Dropping the string makes every part read as empty until shareTexts() hands over the block.
    m_texts = QString();
    m_textStart = start;
    quint32 end = 0;
    // The ends are running sums, each stored in 16 bits. Sizes 3, 0 and 5 for the first three
    // parts give ends 3, 3 and 8.
    for (int part = 0; part < kMemoPart; ++part) {
        end += sizes[size_t(part)];
        m_textEnds[size_t(part)] = quint16(end);
    }
    m_memoSize = sizes[kMemoPart];
    m_uidSize = quint16(sizes[kUidPart]);
}

// A changed text gives the record a string of its own, exactly as long as
// its texts: the block it may have shared stays as the other records use it.
void EvRecord::replacePart(int part, QStringView value)
{
    // Texts placed but not yet shared are not there to keep.
    if (m_textStart + partStart(kUidPart) + m_uidSize > m_texts.size()) {
        // With the sizes zeroed, the record's other texts count as empty, so the new string holds
        // only value.
        m_textEnds.fill(0);
        m_memoSize = 0;
        m_uidSize = 0;
    }
    const qsizetype total = partStart(kUidPart) + m_uidSize;
    const qsizetype start = partStart(part);
    const qsizetype size = partSize(part);
    const QStringView all = total == 0 ? QStringView() : QStringView(m_texts.constData() + m_textStart, total);
    QString texts;
    // The new string is the prefix before the part, then the new value, then the rest; when the
    // result would be empty, texts stays a null QString. For example, texts "abcXYZ" with part 1
    // at 3..6 and value "Q" become "abcQ".
    if (total - size + value.size() > 0) {
        texts.reserve(total - size + value.size());
        texts.append(all.first(start));
        texts.append(value);
        texts.append(all.sliced(start + size));
    }
    // Only the ends from the changed part onward shift, by delta. In the example delta is -2, so
    // an end of 6 becomes 4. The memo and the uid lie after every end, so changing either one
    // updates only its own size.
    const qsizetype delta = value.size() - size;
    if (part < kMemoPart) {
        for (int i = part; i < kMemoPart; ++i)
            m_textEnds[size_t(i)] = quint16(m_textEnds[size_t(i)] + delta);
    } else if (part == kMemoPart) {
        m_memoSize = quint32(value.size());
    } else {
        m_uidSize = quint16(value.size());
    }
    m_texts = std::move(texts);
    // The new string belongs to this record alone, so its texts now start at 0.
    m_textStart = 0;
}

QString EvRecord::asString(EvField field) const
{
    // A null field of any type reads as empty text here, not as the text of its zero value.
    if (isNull(field))
        return QString();
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Text:
    case EvFieldType::Memo:
        return text(field);
    case EvFieldType::Int16:
    case EvFieldType::Int32:
        return QString::number(number(field));
    case EvFieldType::Bool:
        return EvValueText::formatBool(flag(field));
    case EvFieldType::Date:
        return EvValueText::formatDate(asDate(field));
    case EvFieldType::Time:
        return EvValueText::formatTime(asTime(field));
    }
    return QString();
}

qint32 EvRecord::asInteger(EvField field) const
{
    // Text that is not an integer reads as 0, as QString::toInt gives. Dates read as their day
    // number and times as milliseconds, both through number().
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Text:
    case EvFieldType::Memo:
        return text(field).toInt();
    case EvFieldType::Bool:
        return flag(field) ? 1 : 0;
    default:
        return number(field);
    }
}

bool EvRecord::asBool(EvField field) const
{
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Text:
    case EvFieldType::Memo:
        // Text that is not a recognised boolean reads as false. A number is true when it is
        // non-zero.
        return EvValueText::parseBool(text(field)).value_or(false);
    case EvFieldType::Bool:
        return flag(field);
    default:
        return number(field) != 0;
    }
}

QDate EvRecord::asDate(EvField field) const
{
    // A field of any other type reads as day zero, just as asTime gives midnight.
    return EvFieldCatalog::type(field) == EvFieldType::Date ? dateOfDay(number(field)) : dayZero();
}

QTime EvRecord::asTime(EvField field) const
{
    const qint32 ms = EvFieldCatalog::type(field) == EvFieldType::Time ? number(field) : 0;
    return QTime::fromMSecsSinceStartOfDay(ms);
}

QDateTime EvRecord::asDateTime(EvField field) const
{
    return QDateTime(asDate(field), asTime(field));
}

bool EvRecord::setString(EvField field, const QString& value)
{
    // An empty value makes a field of any type null rather than failing.
    if (value.isEmpty()) {
        clear(field);
        return true;
    }
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Text:
    case EvFieldType::Memo:
        return setText(field, value);
    case EvFieldType::Int16:
    case EvFieldType::Int32: {
        bool ok = false;
        // White space around the number is allowed. The range check is left to setNumber, so
        // "70000" fails for an Int16 field.
        const qint64 n = value.trimmed().toLongLong(&ok);
        return ok && setNumber(field, n);
    }
    case EvFieldType::Bool: {
        const auto b = EvValueText::parseBool(value);
        return b && setBool(field, *b);
    }
    case EvFieldType::Date: {
        const auto d = EvValueText::parseDate(value);
        return d && setDate(field, *d);
    }
    case EvFieldType::Time: {
        const auto t = EvValueText::parseTime(value);
        return t && setTime(field, *t);
    }
    }
    return false;
}

bool EvRecord::setInteger(EvField field, qint64 value)
{
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Int16:
    case EvFieldType::Int32:
        return setNumber(field, value);
    case EvFieldType::Bool:
        // Any non-zero value is true. A date or time field takes no integer here.
        return setBool(field, value != 0);
    case EvFieldType::Text:
    case EvFieldType::Memo:
        return setText(field, QString::number(value));
    default:
        return false;
    }
}

bool EvRecord::setBool(EvField field, bool value)
{
    const EvFieldType type = EvFieldCatalog::type(field);
    if (type == EvFieldType::Text || type == EvFieldType::Memo)
        return setText(field, EvValueText::formatBool(value));
    if (type != EvFieldType::Bool)
        return false;
    // Each boolean has one bit in m_flags, at its slot.
    const quint8 mask = quint8(1u << slot(field));
    m_flags = value ? quint8(m_flags | mask) : quint8(m_flags & ~mask);
    setNull(field, false);
    return true;
}

bool EvRecord::setDate(EvField field, QDate value)
{
    if (!value.isValid())
        return false;
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Date:
        return setNumber(field, dayNumber(value));
    case EvFieldType::Time:
        return setNumber(field, 0); // a date alone is midnight
    default:
        return false;
    }
}

bool EvRecord::setTime(EvField field, QTime value)
{
    if (!value.isValid())
        return false;
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Time:
        return setNumber(field, value.msecsSinceStartOfDay());
    case EvFieldType::Date:
        return setNumber(field, 0); // a time alone lies on day zero
    default:
        return false;
    }
}

bool EvRecord::setDateTime(EvField field, const QDateTime& value)
{
    if (!value.isValid())
        return false;
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Date:
        return setDate(field, value.date());
    case EvFieldType::Time:
        return setTime(field, value.time());
    default:
        return false;
    }
}

bool EvRecord::setNumber(EvField field, qint64 value)
{
    // low stays 0 for times, so negative milliseconds fail. The ranges are: Int16 from -32768 to
    // 32767, Int32 its full range, dates kMinDay to kMaxDay, and times 0 to 86399999.
    qint64 low = 0;
    qint64 high = 0;
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Int16:
        low = std::numeric_limits<qint16>::min();
        high = std::numeric_limits<qint16>::max();
        break;
    case EvFieldType::Int32:
        low = std::numeric_limits<qint32>::min();
        high = std::numeric_limits<qint32>::max();
        break;
    case EvFieldType::Date:
        low = kMinDay;
        high = kMaxDay;
        break;
    case EvFieldType::Time:
        high = kMsecsPerDay - 1;
        break;
    default:
        return false;
    }
    // The check comes before any write, so a failed call changes nothing.
    if (value < low || value > high)
        return false;
    m_numbers[slot(field)] = qint32(value);
    setNull(field, false);
    return true;
}

void EvRecord::clear(EvField field)
{
    // The stored value is zeroed as well as marked null, because operator== compares the flag and
    // number arrays as they stand.
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Text:
    case EvFieldType::Memo:
        replacePart(textPart(field), {});
        break;
    case EvFieldType::Bool:
        m_flags = quint8(m_flags & ~(1u << slot(field)));
        break;
    default:
        m_numbers[slot(field)] = 0;
        break;
    }
    setNull(field, true);
}

QString EvRecord::cutToWidth(const QString& text)
{
    constexpr qsizetype width = EvFieldCatalog::kTextWidth;
    if (text.size() <= width)
        return text;
    // If the last kept unit is the first half of a surrogate pair, cutting there would leave it
    // alone. With a pair at units 255 and 256, only 255 units are kept.
    const bool splitsPair = text.at(width - 1).isHighSurrogate();
    return text.left(splitsPair ? width - 1 : width);
}

qint32 EvRecord::dayNumber(QDate date)
{
    // This is a difference of Julian days: 1899-12-31 gives 1, and dates before day zero give
    // negative numbers down to kMinDay.
    return qint32(date.toJulianDay() - dayZero().toJulianDay());
}

QDate EvRecord::dateOfDay(qint32 day)
{
    return QDate::fromJulianDay(dayZero().toJulianDay() + day);
}

bool EvRecord::operator==(const EvRecord& other) const
{
    // The identity m_id is not compared.
    if (m_nulls != other.m_nulls || m_flags != other.m_flags || m_numbers != other.m_numbers)
        return false;
    // Texts compare by content, not by where they lie, so a record sharing a block equals one with
    // a string of its own.
    for (int i = 0; i < kTextParts; ++i) {
        if (part(i) != other.part(i))
            return false;
    }
    return true;
}

void EvRecord::setNull(EvField field, bool null)
{
    m_nulls = null ? (m_nulls | bit(field)) : (m_nulls & ~bit(field));
}

bool EvRecord::setText(EvField field, const QString& value)
{
    // Only text fields and the memo are accepted; the memo keeps its full length, while text
    // fields are cut to the width.
    if (!EvFieldCatalog::isText(field))
        return false;
    if (value.isEmpty()) {
        clear(field);
        return true;
    }
    replacePart(textPart(field), EvFieldCatalog::type(field) == EvFieldType::Text ? cutToWidth(value) : value);
    setNull(field, false);
    return true;
}
