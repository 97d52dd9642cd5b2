/*
 * Converts event records to and from the JSON array form. Writing builds the text by hand, piece
 * by piece. begin(), one record() per record and end() let a caller stream a large file, and
 * write() just joins those pieces. Reading parses with Qt's JSON classes and checks that each
 * element is an object. applyFields then stores each key through storeValue, and expectation()
 * words the error for a rejected value.
 */
#include "events/EvJson.h"

#include "events/EvValueText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Shown only for events that have one, so the JSON of other events stays
// as it was.
const QString kUid = QStringLiteral("EvUID");

void appendJsonString(QByteArray& out, const QString& text)
{
    out.append('"');
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out.append(QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0')).toLatin1());
            else
                out.append(c);
        }
    }
    out.append('"');
}

// Booleans and integers are bare JSON values. Every other type goes out as the quoted text that
// asString gives, so dates and times appear in their text form.
void appendValue(QByteArray& out, const EvRecord& record, EvField field)
{
    if (record.isNull(field)) {
        out.append("null");
        return;
    }
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Bool:
        out.append(record.flag(field) ? "true" : "false");
        break;
    case EvFieldType::Int16:
    case EvFieldType::Int32:
        out.append(QByteArray::number(record.number(field)));
        break;
    default: // texts, dates and times are strings
        appendJsonString(out, record.asString(field));
        break;
    }
}

// QJsonValue holds every number as a double. This accepts only finite values with no fraction and
// a magnitude below 1e15, so the cast to qint64 in storeValue is exact. setNumber checks the
// field's own range afterwards: 40000 passes here but fails for an Int16 field, and 3.5 fails
// here.
bool isWholeNumber(const QJsonValue& value)
{
    const double d = value.toDouble();
    return value.isDouble() && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15;
}

// Stores one JSON value into a field; false when it has the wrong kind or
// does not fit.
bool storeValue(EvRecord& record, EvField field, const QJsonValue& value)
{
    // A JSON null clears the field for every type, leaving that field null.
    if (value.isNull()) {
        record.clear(field);
        return true;
    }
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Text:
        // An over-long string is rejected here rather than cut by setString. An empty string
        // passes and leaves the field null.
        return value.isString() && value.toString().size() <= EvFieldCatalog::kTextWidth
            && record.setString(field, value.toString());
    case EvFieldType::Memo:
        return value.isString() && record.setString(field, value.toString());
    case EvFieldType::Int16:
    case EvFieldType::Int32:
        return isWholeNumber(value) && record.setNumber(field, qint64(value.toDouble()));
    case EvFieldType::Bool:
        return value.isBool() && record.setBool(field, value.toBool());
    case EvFieldType::Date: {
        // A date or time given as a non-string JSON value is rejected, like an unparseable string.
        const auto date = value.isString() ? EvValueText::parseDate(value.toString()) : std::nullopt;
        return date && record.setDate(field, *date);
    }
    case EvFieldType::Time: {
        const auto time = value.isString() ? EvValueText::parseTime(value.toString()) : std::nullopt;
        return time && record.setTime(field, *time);
    }
    }
    return false;
}

QString expectation(EvField field)
{
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Text: return QStringLiteral("a string of at most 256 characters");
    case EvFieldType::Memo: return QStringLiteral("a string");
    case EvFieldType::Int16: return QStringLiteral("an integer from -32768 to 32767");
    case EvFieldType::Int32: return QStringLiteral("a 32-bit integer");
    case EvFieldType::Bool: return QStringLiteral("true or false");
    case EvFieldType::Date: return QStringLiteral("a date \"YYYY-MM-DD\"");
    case EvFieldType::Time: return QStringLiteral("a time \"HH:MM:SS\" or \"HH:MM:SS.mmm\"");
    }
    return QString();
}

} // namespace

bool EvJson::applyFields(const QJsonObject& object, EvRecord& record, QString* error)
{
    // One bit per field index catches the same field given twice under keys that differ only in
    // case, such as "EvName" and "evname". The 24 fields fit in the 32 bits.
    quint32 seen = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The uid is matched in any case before the field catalog is consulted, and it is not
        // tracked in seen. A JSON null becomes an empty string, which removes the uid.
        if (it.key().compare(kUid, Qt::CaseInsensitive) == 0) {
            if (!(it.value().isNull() || (it.value().isString() && it.value().toString().size() <= EvFieldCatalog::kTextWidth))) {
                *error = QStringLiteral("%1 must be a string of at most 256 characters or null").arg(kUid);
                return false;
            }
            record.setUid(it.value().toString());
            continue;
        }
        const auto field = EvFieldCatalog::find(it.key());
        if (!field) {
            *error = QStringLiteral("unknown field \"%1\"").arg(it.key());
            return false;
        }
        const quint32 bit = 1u << EvFieldCatalog::indexOf(*field);
        if (seen & bit) {
            *error = QStringLiteral("field %1 given twice").arg(EvFieldCatalog::name(*field));
            return false;
        }
        seen |= bit;
        if (!storeValue(record, *field, it.value())) {
            *error = QStringLiteral("%1 must be %2 or null").arg(EvFieldCatalog::name(*field), expectation(*field));
            return false;
        }
    }
    return true;
}

QByteArray EvJson::write(const std::vector<EvRecord>& records)
{
    QByteArray out = begin();
    for (size_t i = 0; i < records.size(); ++i)
        out.append(record(records[i], i));
    return out + end(records.size());
}

QByteArray EvJson::begin()
{
    return QByteArrayLiteral("[");
}

QByteArray EvJson::record(const EvRecord& record, size_t index, quint64 id)
{
    // Only the first record gets no leading comma, so index must count from 0 across the pieces of
    // one document.
    QByteArray out(index == 0 ? "\n  {" : ",\n  {");
    if (id != 0)
        out.append("\n    \"id\": ").append(QByteArray::number(id)).append(',');
    for (EvField field : EvFieldCatalog::all()) {
        // Only EvName is written without a leading comma, so the object is well formed when EvName
        // is the first field of all(). A written id already ends in its own comma.
        out.append(field == EvField::EvName ? "\n    \"" : ",\n    \"");
        out.append(EvFieldCatalog::name(field).toLatin1());
        out.append("\": ");
        appendValue(out, record, field);
    }
    if (!record.uid().isEmpty()) {
        out.append(",\n    \"").append(kUid.toLatin1()).append("\": ");
        appendJsonString(out, record.uid());
    }
    out.append("\n  }");
    return out;
}

QByteArray EvJson::end(size_t count)
{
    // An empty array closes on the same line as its opening bracket.
    return count == 0 ? QByteArrayLiteral("]\n") : QByteArrayLiteral("\n]\n");
}

std::optional<QJsonDocument> EvJson::parse(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not valid JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString());
        return std::nullopt;
    }
    return document;
}

std::optional<QJsonArray> EvJson::parseArray(const QByteArray& json, QString* error)
{
    const std::optional<QJsonDocument> document = parse(json, error);
    if (!document)
        return std::nullopt;
    if (!document->isArray()) {
        *error = QStringLiteral("expected a JSON array of events");
        return std::nullopt;
    }
    return document->array();
}

QString EvJson::readElement(const QJsonValue& element, EvRecord& record)
{
    // An empty return means success: applyFields leaves why untouched unless it fails.
    if (!element.isObject())
        return QStringLiteral("not a JSON object");
    QString why;
    applyFields(element.toObject(), record, &why);
    return why;
}

bool EvJson::read(const QByteArray& json, std::vector<EvRecord>& records, QString* error)
{
    // The list is cleared first and again on failure, so a caller never sees part of a file.
    records.clear();
    const std::optional<QJsonArray> array = parseArray(json, error);
    if (!array)
        return false;
    for (qsizetype i = 0; i < array->size(); ++i) {
        EvRecord record;
        const QString why = readElement(array->at(i), record);
        if (!why.isEmpty()) {
            *error = QStringLiteral("event %1: %2").arg(i + 1).arg(why);
            records.clear();
            return false;
        }
        records.push_back(std::move(record));
    }
    return true;
}
