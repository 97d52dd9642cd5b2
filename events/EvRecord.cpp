#include "events/EvRecord.h"

#include "events/EvValueText.h"

#include <limits>

namespace {

const QString& emptyText()
{
    static const QString empty;
    return empty;
}

} // namespace

QDate EvRecord::dayZero()
{
    return QDate(1899, 12, 30);
}

EvRecord::EvRecord()
    : m_nulls(EvFieldCatalog::kAllNull)
{
}

bool EvRecord::isBlank() const
{
    return m_nulls == EvFieldCatalog::kAllNull && m_uid.isEmpty();
}

void EvRecord::setUid(const QString& uid)
{
    m_uid = cutToWidth(uid);
}

const QString& EvRecord::text(EvField field) const
{
    return EvFieldCatalog::isText(field) ? m_texts[slot(field)] : emptyText();
}

QString EvRecord::asString(EvField field) const
{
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
        return EvValueText::parseBool(text(field)).value_or(false);
    case EvFieldType::Bool:
        return flag(field);
    default:
        return number(field) != 0;
    }
}

QDate EvRecord::asDate(EvField field) const
{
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
    if (value < low || value > high)
        return false;
    m_numbers[slot(field)] = qint32(value);
    setNull(field, false);
    return true;
}

void EvRecord::clear(EvField field)
{
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Text:
    case EvFieldType::Memo:
        m_texts[slot(field)] = QString();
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
    const bool splitsPair = text.at(width - 1).isHighSurrogate();
    return text.left(splitsPair ? width - 1 : width);
}

qint32 EvRecord::dayNumber(QDate date)
{
    return qint32(date.toJulianDay() - dayZero().toJulianDay());
}

QDate EvRecord::dateOfDay(qint32 day)
{
    return QDate::fromJulianDay(dayZero().toJulianDay() + day);
}

bool EvRecord::operator==(const EvRecord& other) const
{
    return m_nulls == other.m_nulls && m_flags == other.m_flags && m_numbers == other.m_numbers
        && m_texts == other.m_texts && m_uid == other.m_uid;
}

void EvRecord::setNull(EvField field, bool null)
{
    m_nulls = null ? (m_nulls | bit(field)) : (m_nulls & ~bit(field));
}

bool EvRecord::setText(EvField field, const QString& value)
{
    if (!EvFieldCatalog::isText(field))
        return false;
    if (value.isEmpty()) {
        clear(field);
        return true;
    }
    QString stored = EvFieldCatalog::type(field) == EvFieldType::Text ? cutToWidth(value) : value;
    // The table holds many records: a text built up by appending can carry
    // much spare capacity, which would add up.
    if (stored.capacity() - stored.size() > 16)
        stored.squeeze();
    m_texts[slot(field)] = std::move(stored);
    setNull(field, false);
    return true;
}
