#pragma once

#include <QByteArrayView>
#include <QtEndian>

// Reads little-endian values from a byte buffer, never past its end: every
// read checks the bytes that remain and fails without moving if they are too
// few. Inline: a file of 100,000 events takes about a million reads.
class EvByteReader {
public:
    explicit EvByteReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    bool readU8(quint8& value) { return readLittleEndian(value); }
    bool readU16(quint16& value) { return readLittleEndian(value); }
    bool readU32(quint32& value) { return readLittleEndian(value); }
    bool readI16(qint16& value) { return readLittleEndian(value); }
    bool readI32(qint32& value) { return readLittleEndian(value); }
    // A view of the next count bytes.
    bool readBytes(qint64 count, QByteArrayView& bytes)
    {
        if (count < 0 || count > remaining())
            return false;
        bytes = m_bytes.sliced(m_pos, qsizetype(count));
        m_pos += qsizetype(count);
        return true;
    }

    qsizetype offset() const { return m_pos; }
    qsizetype remaining() const { return m_bytes.size() - m_pos; }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    template <typename T>
    bool readLittleEndian(T& value)
    {
        if (remaining() < qsizetype(sizeof(T)))
            return false;
        value = qFromLittleEndian<T>(m_bytes.data() + m_pos);
        m_pos += qsizetype(sizeof(T));
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};
