#include "net/LineReader.h"

void LineReader::append(QByteArrayView bytes)
{
    if (m_overflowed)
        return;
    // Drop the lines already taken before the buffer grows.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    m_buffer.append(bytes);
    const qsizetype lastEnd = m_buffer.lastIndexOf('\n');
    if (m_buffer.size() - (lastEnd + 1) > kMaxLineLength)
        overflow();
}

std::optional<QByteArray> LineReader::takeLine()
{
    if (m_overflowed)
        return std::nullopt;
    const qsizetype end = m_buffer.indexOf('\n', m_start);
    if (end < 0)
        return std::nullopt;
    qsizetype length = end - m_start;
    if (length > 0 && m_buffer.at(end - 1) == '\r')
        --length;
    if (length > kMaxLineLength) {
        overflow();
        return std::nullopt;
    }
    QByteArray line = m_buffer.mid(m_start, length);
    m_start = end + 1;
    return line;
}

void LineReader::overflow()
{
    m_overflowed = true;
    m_buffer.clear();
    m_start = 0;
}
