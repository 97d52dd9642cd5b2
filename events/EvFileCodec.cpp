#include "events/EvFileCodec.h"

#include "events/EvByteReader.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
void putText(QByteArray& out, QStringEncoder& utf8, QStringView text)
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
    put<quint32>(out, withUid && record.uidView().isEmpty() ? nulls | kUidNull : nulls);
    for (EvField field : EvFieldCatalog::all()) {
        if (nulls & (1u << EvFieldCatalog::indexOf(field)))
            continue;
        switch (EvFieldCatalog::type(field)) {
        case EvFieldType::Text:
        case EvFieldType::Memo:
            putText(out, utf8, record.textView(field));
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
    if (withUid && !record.uidView().isEmpty())
        putText(out, utf8, record.uidView());
}

// Decoding state: the reader, a UTF-8 decoder reused for every text, the
// block that takes the texts of the rows, and the first error met.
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
    bool row(EvRecord& record, EvRecordList& records);
    bool value(EvField field, EvRecord& record, EvRecordList& records);
    bool text(EvField field, EvRecordList& records);
    // Decodes a text into the block; false when it is not valid UTF-8 or,
    // with a width, longer than that.
    bool decodeText(QByteArrayView utf8, int width, quint32& units);
    bool uidColumn();
    bool uid(EvRecordList& records);
    // Makes room in the block for a text of this many bytes: UTF-8 never
    // takes fewer bytes than UTF-16 takes units.
    void roomForText(quint32 bytes, EvRecordList& records);
    // Gives the filled part of the block to the rows before end whose
    // texts it holds.
    void shareBlock(EvRecordList& records, size_t end);

    EvByteReader m_in;
    bool m_withUid = false;
    QStringDecoder m_utf8;
    QString m_error;
    // The texts of the rows, one after another, in blocks of about
    // kBlockUnits: small enough for the heap to take them from memory that
    // earlier blocks left, which a single block for the whole file would
    // not be. A row's texts never span two blocks.
    static constexpr qsizetype kBlockUnits = 32 * 1024;
    QString m_block;
    char16_t* m_blockData = nullptr;
    qsizetype m_blockUsed = 0;
    size_t m_blockFirstRow = 0; // the first of the rows it holds texts of
    qsizetype m_rowStart = 0; // where the current row's texts begin
    std::array<quint32, EvRecord::kTextParts> m_sizes {}; // of the current row's texts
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

bool Decoder::uid(EvRecordList& records)
{
    quint32 length = 0;
    QByteArrayView utf8;
    if (!m_in.readU32(length) || !m_in.readBytes(length, utf8))
        return fail(QStringLiteral("truncated %1").arg(QLatin1String(kUidColumn)));
    if (length > EvFileCodec::kMaxTextBytes)
        return fail(QStringLiteral("%1 is longer than its width").arg(QLatin1String(kUidColumn)));
    roomForText(length, records);
    if (!decodeText(utf8, EvFieldCatalog::kTextWidth, m_sizes[EvRecord::kTextParts - 1]))
        return fail(QStringLiteral("%1 is %2").arg(QLatin1String(kUidColumn),
            m_utf8.hasError() ? QStringLiteral("not valid UTF-8") : QStringLiteral("longer than its width")));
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
        if (!row(records.append(), records))
            return false;
    }
    if (!m_in.atEnd())
        return fail(QStringLiteral("unexpected bytes after the last row"));
    shareBlock(records, records.size());
    return true;
}

void Decoder::roomForText(quint32 bytes, EvRecordList& records)
{
    if (m_blockUsed + qsizetype(bytes) <= m_block.size())
        return;
    // The current row's texts move to the new block with it; the rows
    // before it are complete. The bytes left bound what the other rows can
    // need, so a small file gets a small block.
    const qsizetype rowUnits = m_blockUsed - m_rowStart;
    const qsizetype needed = rowUnits + qsizetype(bytes);
    const qsizetype size = std::max(needed, std::min(kBlockUnits, needed + m_in.remaining()));
    QString block;
    // Not filled: pages that no text reaches are never touched.
    block.reserve(size);
    block.resize(size);
    char16_t* const data = reinterpret_cast<char16_t*>(block.data());
    std::copy_n(m_blockData + m_rowStart, rowUnits, data);
    m_blockUsed = m_rowStart;
    // The current row is the last one in the list, not yet complete.
    shareBlock(records, records.size() - 1);
    m_block = std::move(block);
    m_blockData = data;
    m_blockUsed = rowUnits;
    m_rowStart = 0;
}

void Decoder::shareBlock(EvRecordList& records, size_t end)
{
    // Cut before it is shared, when cutting does not copy it.
    m_block.resize(m_blockUsed);
    m_block.squeeze();
    for (size_t i = m_blockFirstRow; i < end; ++i)
        records[i].shareTexts(m_block);
    m_blockFirstRow = end;
}

bool Decoder::row(EvRecord& record, EvRecordList& records)
{
    quint32 nulls = 0;
    if (!m_in.readU32(nulls))
        return fail(QStringLiteral("truncated row"));
    if (nulls & ~(m_withUid ? EvFieldCatalog::kAllNull | kUidNull : EvFieldCatalog::kAllNull))
        return fail(QStringLiteral("bad null mask"));
    m_rowStart = m_blockUsed;
    m_sizes.fill(0);
    // Only the fields that hold a value, in their order: most are null.
    for (quint32 present = ~nulls & EvFieldCatalog::kAllNull; present != 0; present &= present - 1) {
        if (!value(EvFieldCatalog::fieldAt(std::countr_zero(present)), record, records))
            return false;
    }
    if (m_withUid && !(nulls & kUidNull) && !uid(records))
        return false;
    record.placeTexts(quint32(m_rowStart), m_sizes);
    return true;
}

bool Decoder::value(EvField field, EvRecord& record, EvRecordList& records)
{
    bool ok = false;
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Text:
    case EvFieldType::Memo:
        return text(field, records);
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

bool Decoder::text(EvField field, EvRecordList& records)
{
    const bool limited = EvFieldCatalog::type(field) == EvFieldType::Text;
    quint32 length = 0;
    QByteArrayView utf8;
    if (!m_in.readU32(length) || !m_in.readBytes(length, utf8))
        return failField("truncated %1", field);
    if (limited && length > EvFileCodec::kMaxTextBytes)
        return failField("%1 is longer than its width", field);
    roomForText(length, records);
    if (!decodeText(utf8, limited ? EvFieldCatalog::kTextWidth : 0, m_sizes[size_t(EvRecord::textPart(field))]))
        return failField(m_utf8.hasError() ? "%1 is not valid UTF-8" : "%1 is longer than its width", field);
    return true;
}

bool Decoder::decodeText(QByteArrayView utf8, int width, quint32& units)
{
    char16_t* const begin = m_blockData + m_blockUsed;
    // Most texts are plain ASCII, which needs no validation: widened as it
    // is up to the first byte that is not.
    const qsizetype size = utf8.size();
    const char* const bytes = utf8.data();
    qsizetype ascii = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time: each becomes a unit, its high byte zero.
    for (; ascii + 16 <= size; ascii += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + ascii));
        if (_mm_movemask_epi8(sixteen) != 0)
            break;
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(begin + ascii), _mm_unpacklo_epi8(sixteen, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(begin + ascii + 8), _mm_unpackhi_epi8(sixteen, zero));
    }
#endif
    for (; ascii + 8 <= size; ascii += 8) {
        quint64 eight = 0;
        std::memcpy(&eight, bytes + ascii, 8);
        if (eight & 0x8080808080808080u)
            break;
        for (int i = 0; i < 8; ++i)
            begin[ascii + i] = char16_t(uchar(bytes[ascii + i]));
    }
    for (; ascii < size && (uchar(bytes[ascii]) & 0x80) == 0; ++ascii)
        begin[ascii] = char16_t(uchar(bytes[ascii]));
    char16_t* end = begin + ascii;
    if (ascii < size) {
        end = reinterpret_cast<char16_t*>(m_utf8.appendToBuffer(reinterpret_cast<QChar*>(end), utf8.sliced(ascii)));
        if (m_utf8.hasError())
            return false;
    }
    units = quint32(end - begin);
    if (width > 0 && units > quint32(width))
        return false;
    m_blockUsed += units;
    return true;
}

} // namespace

QByteArray EvFileCodec::encode(const std::vector<const EvRecord*>& records)
{
    QByteArray out;
    out.reserve(qsizetype(512 + records.size() * 96));
    const bool withUid
        = std::any_of(records.begin(), records.end(), [](const EvRecord* r) { return !r->uidView().isEmpty(); });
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
    for (size_t i = 0; i < list.size(); ++i)
        records.push_back(std::move(list[i]));
    return true;
}
