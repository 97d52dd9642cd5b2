#include "platform/HiveDocument.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

const QByteArray kHeader = QByteArrayLiteral("REGEDIT4");
const QByteArray kRoot = QByteArrayLiteral("HKEY_LOCAL_MACHINE");
const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

bool hasControl(const QByteArray& bytes)
{
    return std::any_of(bytes.cbegin(), bytes.cend(), isControl);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isHexNumber(const QByteArray& text, int maxDigits)
{
    return !text.isEmpty() && text.size() <= maxDigits && std::all_of(text.cbegin(), text.cend(), isHexDigit);
}

// Names must come back exactly as they were, so bytes that are not UTF-8
// make a line unreadable rather than being patched up.
std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QByteArray quoted(const QByteArray& bytes)
{
    QByteArray out = "\"";
    for (char c : bytes) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// Reads a quoted text starting at pos (which must hold the opening quote);
// only \\ and \" are escapes. Leaves pos after the closing quote.
std::optional<QByteArray> unquote(const QByteArray& text, qsizetype& pos)
{
    if (pos >= text.size() || text[pos] != '"')
        return std::nullopt;
    QByteArray out;
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\') {
            if (++pos >= text.size() || (text[pos] != '\\' && text[pos] != '"'))
                return std::nullopt;
        }
        out += text[pos];
    }
    return std::nullopt;
}

std::optional<QByteArray> parseHexList(const QByteArray& text)
{
    QByteArray out;
    if (text.trimmed().isEmpty())
        return out;
    for (const QByteArray& item : text.split(',')) {
        const QByteArray digits = item.trimmed();
        if (!isHexNumber(digits, 2))
            return std::nullopt;
        out += static_cast<char>(digits.toUInt(nullptr, 16));
    }
    return out;
}

std::optional<RegistryValue> parseHexData(const QByteArray& text)
{
    // "hex:" is a binary value, "hex(N):" a value of type N.
    RegType type = RegType::Binary;
    qsizetype colon = 3;
    if (text.size() > 3 && text[3] == '(') {
        const qsizetype close = text.indexOf(')', 4);
        if (close < 0 || !isHexNumber(text.mid(4, close - 4), 8))
            return std::nullopt;
        type = static_cast<RegType>(text.mid(4, close - 4).toUInt(nullptr, 16));
        colon = close + 1;
    }
    if (colon >= text.size() || text[colon] != ':')
        return std::nullopt;
    const auto bytes = parseHexList(text.mid(colon + 1));
    if (!bytes)
        return std::nullopt;
    return RegistryValue{type, *bytes};
}

std::optional<RegistryValue> parseData(const QByteArray& text)
{
    if (text.startsWith('"')) {
        qsizetype pos = 0;
        const auto bytes = unquote(text, pos);
        if (!bytes || !text.mid(pos).trimmed().isEmpty())
            return std::nullopt;
        return RegistryValue{RegType::Sz, *bytes + '\0'};
    }
    const QByteArray lower = text.toLower();
    if (lower.startsWith("dword:")) {
        const QByteArray digits = text.mid(6).trimmed();
        if (!isHexNumber(digits, 8))
            return std::nullopt;
        const quint32 number = digits.toUInt(nullptr, 16);
        QByteArray data(4, '\0');
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
        return RegistryValue{RegType::DWord, data};
    }
    if (lower.startsWith("hex"))
        return parseHexData(lower);
    return std::nullopt;
}

// A string goes out as quoted text only when it reads back byte for byte:
// UTF-8 without control characters, ending in its one zero byte.
bool isPlainString(const RegistryValue& value)
{
    if (value.type != RegType::Sz || !value.data.endsWith('\0'))
        return false;
    const QByteArray body = value.data.chopped(1);
    return !body.contains('\0') && !hasControl(body) && decodeUtf8(body).has_value();
}

QByteArray formatData(const RegistryValue& value)
{
    if (isPlainString(value))
        return quoted(value.data.chopped(1));
    if (value.type == RegType::DWord && value.data.size() == 4) {
        quint32 number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(value.data[i]);
        return "dword:" + QByteArray::number(number, 16).rightJustified(8, '0');
    }
    return "hex(" + QByteArray::number(static_cast<quint32>(value.type), 16) + "):" + value.data.toHex(',');
}

std::optional<QString> parseKeyHeader(const QByteArray& trimmed)
{
    if (!trimmed.startsWith('[') || !trimmed.endsWith(']') || trimmed.size() < 2)
        return std::nullopt;
    const QByteArray inner = trimmed.mid(1, trimmed.size() - 2);
    if (inner.compare(kRoot, Qt::CaseInsensitive) == 0)
        return QString();
    if (inner.size() <= kRoot.size() || inner.left(kRoot.size()).compare(kRoot, Qt::CaseInsensitive) != 0
        || inner[kRoot.size()] != '\\')
        return std::nullopt;
    const QByteArray path = inner.mid(kRoot.size() + 1);
    if (hasControl(path))
        return std::nullopt;
    return decodeUtf8(path);
}

QByteArray keyHeader(const QString& key)
{
    if (key.isEmpty())
        return '[' + kRoot + ']';
    return '[' + kRoot + '\\' + key.toUtf8() + ']';
}

// Keys and value names compare without regard to case.
QString folded(const QString& name)
{
    return name.toCaseFolded();
}

} // namespace

HiveDocument HiveDocument::parse(const QByteArray& bytes)
{
    HiveDocument doc;
    int section = -1;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray rawLine = lines[i];
        QByteArray trimmed = rawLine.trimmed();
        if (i == 0 && trimmed.startsWith(kUtf8Bom))
            trimmed = trimmed.mid(kUtf8Bom.size()).trimmed();
        if (trimmed.isEmpty() || (i == 0 && trimmed == kHeader))
            continue;
        if (trimmed.startsWith('[') && trimmed.endsWith(']'))
            section = doc.openSection(rawLine, trimmed);
        else
            doc.addLine(section, rawLine, trimmed);
    }
    return doc;
}

int HiveDocument::openSection(const QByteArray& rawLine, const QByteArray& trimmed)
{
    const auto key = parseKeyHeader(trimmed);
    if (key) {
        // A key that appears twice is one key: its later lines join the first.
        const int existing = sectionIndex(*key);
        if (existing >= 0)
            return existing;
    }
    Section section;
    section.readable = key.has_value();
    section.key = key.value_or(QString());
    section.rawHeader = rawLine;
    if (section.readable)
        m_sectionByKey.insert(folded(section.key), int(m_sections.size()));
    m_sections.append(section);
    return int(m_sections.size() - 1);
}

void HiveDocument::addLine(int section, const QByteArray& rawLine, const QByteArray& trimmed)
{
    Line line;
    line.raw = rawLine;
    if (section >= 0 && m_sections[section].readable && trimmed.startsWith('"')) {
        qsizetype pos = 0;
        const auto name = unquote(trimmed, pos);
        const auto decoded = name ? decodeUtf8(*name) : std::nullopt;
        qsizetype equals = pos;
        while (equals < trimmed.size() && (trimmed[equals] == ' ' || trimmed[equals] == '\t'))
            ++equals;
        if (decoded && isStorableName(*decoded) && equals < trimmed.size() && trimmed[equals] == '=') {
            if (const auto value = parseData(trimmed.mid(equals + 1).trimmed())) {
                // As when importing a .reg file, a later line for the same
                // value wins.
                Section& current = m_sections[section];
                if (const qsizetype existing = lineIndex(current, *decoded); existing >= 0) {
                    current.lines[existing].value = *value;
                    return;
                }
                line.readable = true;
                line.name = *decoded;
                line.value = *value;
            }
        }
    }
    if (section < 0)
        m_preamble.append(rawLine);
    else
        appendLine(m_sections[section], line);
}

QByteArray HiveDocument::toBytes() const
{
    QByteArray out = kHeader + "\n\n";
    for (const QByteArray& raw : m_preamble)
        out += raw + '\n';
    if (!m_preamble.isEmpty())
        out += '\n';
    for (const Section& section : m_sections) {
        out += (section.readable ? keyHeader(section.key) : section.rawHeader) + '\n';
        for (const Line& line : section.lines)
            out += valueLine(line);
        out += '\n';
    }
    return out;
}

QByteArray HiveDocument::valueLine(const Line& line)
{
    return (line.readable ? quoted(line.name.toUtf8()) + '=' + formatData(line.value) : line.raw) + '\n';
}

qsizetype HiveDocument::valueLineSize(const QString& key, const QString& name) const
{
    const int index = sectionIndex(key);
    const qsizetype line = index < 0 ? -1 : lineIndex(m_sections[index], name);
    return line < 0 ? 0 : valueLine(m_sections[index].lines[line]).size();
}

int HiveDocument::sectionIndex(const QString& key) const
{
    return m_sectionByKey.value(folded(key), -1);
}

qsizetype HiveDocument::lineIndex(const Section& section, const QString& name)
{
    return section.lineByName.value(folded(name), -1);
}

void HiveDocument::appendLine(Section& section, const Line& line)
{
    if (line.readable)
        section.lineByName.insert(folded(line.name), section.lines.size());
    section.lines.append(line);
}

void HiveDocument::reindex(Section& section)
{
    section.lineByName.clear();
    for (qsizetype i = 0; i < section.lines.size(); ++i) {
        if (section.lines[i].readable)
            section.lineByName.insert(folded(section.lines[i].name), i);
    }
}

bool HiveDocument::hasKey(const QString& key) const
{
    return sectionIndex(key) >= 0;
}

bool HiveDocument::addKey(const QString& key)
{
    if (!isStorableName(key))
        return false;
    if (hasKey(key))
        return true;
    Section section;
    section.readable = true;
    section.key = key;
    m_sectionByKey.insert(folded(key), int(m_sections.size()));
    m_sections.append(section);
    return true;
}

QStringList HiveDocument::valueNames(const QString& key) const
{
    QStringList names;
    const int index = sectionIndex(key);
    if (index < 0)
        return names;
    for (const Line& line : m_sections[index].lines) {
        if (line.readable)
            names.append(line.name);
    }
    return names;
}

std::optional<RegistryValue> HiveDocument::value(const QString& key, const QString& name) const
{
    const int index = sectionIndex(key);
    if (index < 0)
        return std::nullopt;
    const qsizetype line = lineIndex(m_sections[index], name);
    return line < 0 ? std::nullopt : std::optional(m_sections[index].lines[line].value);
}

bool HiveDocument::setValue(const QString& key, const QString& name, const RegistryValue& value)
{
    const int index = sectionIndex(key);
    if (index < 0 || !isStorableName(name))
        return false;
    Section& section = m_sections[index];
    if (const qsizetype existing = lineIndex(section, name); existing >= 0) {
        section.lines[existing].value = value;
        return true;
    }
    Line line;
    line.readable = true;
    line.name = name;
    line.value = value;
    appendLine(section, line);
    return true;
}

bool HiveDocument::removeValue(const QString& key, const QString& name)
{
    const int index = sectionIndex(key);
    if (index < 0)
        return false;
    Section& section = m_sections[index];
    const qsizetype line = lineIndex(section, name);
    if (line < 0)
        return false;
    section.lines.removeAt(line);
    reindex(section);
    return true;
}

bool HiveDocument::isStorableName(const QString& name)
{
    // Line breaks would split the line; lone surrogates have no UTF-8 form.
    return QStringView(name).isValidUtf16()
        && std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}
