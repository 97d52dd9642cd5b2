#include "net/TimeConversation.h"

#include <QtEndian>

QByteArray TimeConversation::received(QByteArrayView bytes)
{
    if (isOver())
        return {};
    m_bytes.append(bytes.first(qMin<qsizetype>(bytes.size(), 5)));
    if (m_bytes.size() < 4)
        return {};
    if (m_bytes.size() > 4) {
        fail(QStringLiteral("no time received"));
        return {};
    }
    finish();
    m_seconds = qFromBigEndian<quint32>(m_bytes.constData());
    succeed();
    return {};
}

void TimeConversation::closed()
{
    if (!isOver())
        fail(QStringLiteral("no time received"));
}

QDateTime TimeConversation::toDateTime(quint32 seconds)
{
    // RFC 868 counts from 1900, POSIX from 1970: 70 years with 17 leap days.
    constexpr qint64 k1900To1970 = 2208988800;
    constexpr qint64 kEra = qint64(1) << 32;
    const qint64 sinceEra = seconds < 0x80000000u ? qint64(seconds) + kEra : qint64(seconds);
    return QDateTime::fromSecsSinceEpoch(sinceEra - k1900To1970, Qt::UTC);
}
