#pragma once

#include <QByteArrayView>

// Reads little-endian values from a byte buffer, never past its end: every
// read checks the bytes that remain and fails without moving if they are too
// few.
class EvByteReader {
public:
    explicit EvByteReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    bool readU8(quint8& value);
    bool readU16(quint16& value);
    bool readU32(quint32& value);
    bool readI16(qint16& value);
    bool readI32(qint32& value);
    // A view of the next count bytes.
    bool readBytes(qint64 count, QByteArrayView& bytes);

    qsizetype offset() const { return m_pos; }
    qsizetype remaining() const { return m_bytes.size() - m_pos; }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    template <typename T>
    bool readLittleEndian(T& value);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};
