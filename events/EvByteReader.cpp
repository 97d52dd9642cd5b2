/*
 * Out-of-line definitions of the little-endian reads. Each read checks the bytes that remain. With
 * too few, it returns false and leaves the position and the output untouched. Otherwise it
 * advances by exactly the size read.
 */
#include "events/EvByteReader.h"

#include <QtEndian>

template <typename T>
bool EvByteReader::readLittleEndian(T& value)
{
    if (remaining() < qsizetype(sizeof(T)))
        return false;
    value = qFromLittleEndian<T>(m_bytes.data() + m_pos);
    m_pos += qsizetype(sizeof(T));
    return true;
}

bool EvByteReader::readU8(quint8& value)
{
    return readLittleEndian(value);
}

bool EvByteReader::readU16(quint16& value)
{
    return readLittleEndian(value);
}

bool EvByteReader::readU32(quint32& value)
{
    return readLittleEndian(value);
}

bool EvByteReader::readI16(qint16& value)
{
    return readLittleEndian(value);
}

bool EvByteReader::readI32(qint32& value)
{
    return readLittleEndian(value);
}

bool EvByteReader::readBytes(qint64 count, QByteArrayView& bytes)
{
    // A negative count is refused first: it would pass the check against remaining() and move the
    // position backwards.
    if (count < 0 || count > remaining())
        return false;
    bytes = m_bytes.sliced(m_pos, qsizetype(count));
    m_pos += qsizetype(count);
    return true;
}
