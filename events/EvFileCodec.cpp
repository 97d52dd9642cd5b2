#include "events/EvFileCodec.h"

#include "events/EvByteReader.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>

namespace {

// The optional 25th column: the iCalendar UID of an event. Written only
// when some event has one, so files without UIDs keep their old layout.
const char kUidColumn[] = "EvUID";
constexpr quint32 kUidNull = 1u << EvFieldCatalog::kFieldCount;

template <typename T>
void put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, qsizetype(sizeof(T)));
}

void putColumn(QByteArray& out, const QByteArray& name, EvFieldType type, int width)
{
    put<quint8>(out, quint8(name.size()));
    out.append(name);
    put<quint8>(out, quint8(type));
    put<quint16>(out, quint16(width));
}

void encodeHeader(QByteArray& out, bool withUid)
{
    out.append(EvFileCodec::kMagic, 4);
    put<quint16>(out, EvFileCodec::kVersion);
    put<quint16>(out, EvFieldCatalog::kFieldCount + (withUid ? 1 : 0));
    for (EvField field : EvFieldCatalog::all())
        putColumn(out, EvFieldCatalog::name(field).toLatin1(), EvFieldCatalog::type(field), EvFieldCatalog::width(field));
    if (withUid)
        putColumn(out, kUidColumn, EvFieldType::Text, EvFieldCatalog::kTextWidth);
}

// A text as its UTF-8 byte count and bytes, encoded straight into the
// output.
void putText(QByteArray& out, QStringEncoder& utf8, const QString& text)
{
    const qsizetype start = out.size();
    out.resize(start + 4 + utf8.requiredSpace(text.size()));
    char* const begin = out.data() + start + 4;
    char* const end = utf8.appendToBuffer(begin, text);
    qToLittleEndian(quint32(end - begin), out.data() + start);
    out.truncate(end - out.constData());
}

void encodeRow(QByteArray& out, QStringEncoder& utf8, const EvRecord& record, bool withUid)
{
    const quint32 nulls = record.nullMask();
    put<quint32>(out, withUid && record.uid().isEmpty() ? nulls | kUidNull : nulls);
    for (EvField field : EvFieldCatalog::all()) {
        if (nulls & (1u << EvFieldCatalog::indexOf(field)))
            continue;
        switch (EvFieldCatalog::type(field)) {
        case EvFieldType::Text:
        case EvFieldType::Memo:
            putText(out, utf8, record.text(field));
            break;
        case EvFieldType::Int16:
            put<qint16>(out, qint16(record.number(field)));
            break;
        case EvFieldType::Bool:
            put<quint8>(out, record.flag(field) ? 1 : 0);
            break;
        default: // int32, date, time
            put<qint32>(out, record.number(field));
            break;
        }
    }
    if (withUid && !record.uid().isEmpty())
        putText(out, utf8, record.uid());
}

// Decoding state: the reader, a UTF-8 decoder reused for every text, and
// the first error met.
class Decoder {
public:
    explicit Decoder(QByteArrayView bytes)
        : m_in(bytes)
        , m_utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
    {
    }

    bool header();
    bool rows(EvRecordList& records);
    const QString& error() const { return m_error; }

private:
    bool fail(const QString& what)
    {
        m_error = QStringLiteral("%1 (at byte %2)").arg(what).arg(m_in.offset());
        return false;
    }
    bool failField(const char* what, EvField field)
    {
        return fail(QString::fromLatin1(what).arg(EvFieldCatalog::name(field)));
    }
    // One column of the header: its name, type and width.
    bool columnHeader(QByteArrayView& name, quint8& type, quint16& width);
    bool column(EvField field);
    bool row(EvRecord& record);
    bool value(EvField field, EvRecord& record);
    bool text(EvField field, EvRecord& record);
    bool uidColumn();
    bool uid(EvRecord& record);

    EvByteReader m_in;
    bool m_withUid = false;
    QStringDecoder m_utf8;
    QString m_error;
};

bool Decoder::header()
{
    QByteArrayView magic;
    if (!m_in.readBytes(4, magic) || magic != QByteArrayView(EvFileCodec::kMagic, 4))
        return fail(QStringLiteral("not an event file"));
    quint16 version = 0;
    quint16 columns = 0;
    if (!m_in.readU16(version) || !m_in.readU16(columns))
        return fail(QStringLiteral("truncated header"));
    if (version != EvFileCodec::kVersion)
        return fail(QStringLiteral("unsupported format version %1").arg(version));
    if (columns != EvFieldCatalog::kFieldCount && columns != EvFieldCatalog::kFieldCount + 1)
        return fail(QStringLiteral("%1 columns instead of %2").arg(columns).arg(EvFieldCatalog::kFieldCount));
    for (EvField field : EvFieldCatalog::all()) {
        if (!column(field))
            return false;
    }
    m_withUid = columns > EvFieldCatalog::kFieldCount;
    return !m_withUid || uidColumn();
}

bool Decoder::columnHeader(QByteArrayView& name, quint8& type, quint16& width)
{
    quint8 length = 0;
    if (!m_in.readU8(length) || !m_in.readBytes(length, name) || !m_in.readU8(type) || !m_in.readU16(width))
        return fail(QStringLiteral("truncated header"));
    return true;
}

bool Decoder::uidColumn()
{
    QByteArrayView name;
    quint8 type = 0;
    quint16 width = 0;
    if (!columnHeader(name, type, width))
        return false;
    if (QString::fromLatin1(name).compare(QLatin1String(kUidColumn), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("column %1 is not %2").arg(EvFieldCatalog::kFieldCount + 1).arg(QLatin1String(kUidColumn)));
    if (type != quint8(EvFieldType::Text) || width != EvFieldCatalog::kTextWidth)
        return fail(QStringLiteral("column %1 has the wrong type").arg(QLatin1String(kUidColumn)));
    return true;
}

bool Decoder::uid(EvRecord& record)
{
    quint32 length = 0;
    QByteArrayView utf8;
    if (!m_in.readU32(length) || !m_in.readBytes(length, utf8))
        return fail(QStringLiteral("truncated %1").arg(QLatin1String(kUidColumn)));
    if (length > EvFileCodec::kMaxTextBytes)
        return fail(QStringLiteral("%1 is longer than its width").arg(QLatin1String(kUidColumn)));
    const QString value = m_utf8.decode(utf8);
    if (m_utf8.hasError())
        return fail(QStringLiteral("%1 is not valid UTF-8").arg(QLatin1String(kUidColumn)));
    if (value.size() > EvFieldCatalog::kTextWidth)
        return fail(QStringLiteral("%1 is longer than its width").arg(QLatin1String(kUidColumn)));
    record.setUid(value);
    return true;
}

bool Decoder::column(EvField field)
{
    QByteArrayView name;
    quint8 type = 0;
    quint16 width = 0;
    if (!columnHeader(name, type, width))
        return false;
    const QString expected = EvFieldCatalog::name(field);
    if (QString::fromLatin1(name).compare(expected, Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("column %1 is not %2").arg(EvFieldCatalog::indexOf(field) + 1).arg(expected));
    if (type != quint8(EvFieldCatalog::type(field)) || width != EvFieldCatalog::width(field))
        return fail(QStringLiteral("column %1 has the wrong type").arg(expected));
    return true;
}

bool Decoder::rows(EvRecordList& records)
{
    quint32 count = 0;
    if (!m_in.readU32(count))
        return fail(QStringLiteral("missing row count"));
    // Every row takes at least its 4-byte null mask. Nothing is reserved
    // from the count: a damaged count must not claim memory before the rows
    // it promises are there.
    if (count > quint64(m_in.remaining()) / 4)
        return fail(QStringLiteral("%1 rows cannot fit in the file").arg(count));
    for (quint32 i = 0; i < count; ++i) {
        auto record = std::make_unique<EvRecord>();
        if (!row(*record))
            return false;
        records.push_back(std::move(record));
    }
    if (!m_in.atEnd())
        return fail(QStringLiteral("unexpected bytes after the last row"));
    return true;
}

bool Decoder::row(EvRecord& record)
{
    quint32 nulls = 0;
    if (!m_in.readU32(nulls))
        return fail(QStringLiteral("truncated row"));
    if (nulls & ~(m_withUid ? EvFieldCatalog::kAllNull | kUidNull : EvFieldCatalog::kAllNull))
        return fail(QStringLiteral("bad null mask"));
    for (EvField field : EvFieldCatalog::all()) {
        if (!(nulls & (1u << EvFieldCatalog::indexOf(field))) && !value(field, record))
            return false;
    }
    return !m_withUid || (nulls & kUidNull) || uid(record);
}

bool Decoder::value(EvField field, EvRecord& record)
{
    bool ok = false;
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Text:
    case EvFieldType::Memo:
        return text(field, record);
    case EvFieldType::Int16: {
        qint16 n = 0;
        ok = m_in.readI16(n) && record.setNumber(field, n);
        break;
    }
    case EvFieldType::Bool: {
        quint8 b = 0;
        if (!m_in.readU8(b))
            break;
        if (b > 1)
            return failField("bad flag in %1", field);
        ok = record.setBool(field, b == 1);
        break;
    }
    default: { // int32, date, time
        qint32 n = 0;
        if (!m_in.readI32(n))
            break;
        if (!record.setNumber(field, n))
            return failField("value out of range in %1", field);
        ok = true;
        break;
    }
    }
    return ok || failField("truncated %1", field);
}

bool Decoder::text(EvField field, EvRecord& record)
{
    const bool limited = EvFieldCatalog::type(field) == EvFieldType::Text;
    quint32 length = 0;
    QByteArrayView utf8;
    if (!m_in.readU32(length) || !m_in.readBytes(length, utf8))
        return failField("truncated %1", field);
    if (limited && length > EvFileCodec::kMaxTextBytes)
        return failField("%1 is longer than its width", field);
    // Most texts are plain ASCII, which needs no validation.
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (uchar(c) & 0x80) == 0; });
    const QString value = ascii ? QString::fromLatin1(utf8) : QString(m_utf8.decode(utf8));
    if (m_utf8.hasError())
        return failField("%1 is not valid UTF-8", field);
    if (limited && value.size() > EvFieldCatalog::kTextWidth)
        return failField("%1 is longer than its width", field);
    record.setString(field, value);
    return true;
}

} // namespace

QByteArray EvFileCodec::encode(const std::vector<const EvRecord*>& records)
{
    QByteArray out;
    out.reserve(qsizetype(512 + records.size() * 96));
    const bool withUid
        = std::any_of(records.begin(), records.end(), [](const EvRecord* r) { return !r->uid().isEmpty(); });
    encodeHeader(out, withUid);
    put<quint32>(out, quint32(records.size()));
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (const EvRecord* record : records)
        encodeRow(out, utf8, *record, withUid);
    return out;
}

bool EvFileCodec::decode(QByteArrayView bytes, EvRecordList& records, QString* error)
{
    records.clear();
    Decoder decoder(bytes);
    if (decoder.header() && decoder.rows(records))
        return true;
    records.clear();
    if (error)
        *error = decoder.error();
    return false;
}

bool EvFileCodec::decode(QByteArrayView bytes, std::vector<EvRecord>& records, QString* error)
{
    records.clear();
    EvRecordList list;
    if (!decode(bytes, list, error))
        return false;
    records.reserve(list.size());
    for (auto& record : list)
        records.push_back(std::move(*record));
    return true;
}
