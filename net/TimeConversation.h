#pragma once

#include "net/Conversation.h"

#include <QDateTime>

// The Time Protocol of RFC 868: the server sends the time as four bytes, a
// big-endian count of seconds since 1900-01-01 00:00 UTC, and the client
// says nothing. Fewer than four bytes before the server closes, or more than
// four, is no answer.
class TimeConversation final : public Conversation {
public:
    QByteArray received(QByteArrayView bytes) override;
    void closed() override;

    // The server's count of seconds, once succeeded().
    quint32 seconds() const { return m_seconds; }

    // The instant that a count stands for. The 32-bit count wraps on
    // 2036-02-07 06:28:16 UTC; as RFC 868 clients do, a count below 2^31 is
    // read in the next era, which changes nothing before 2036.
    static QDateTime toDateTime(quint32 seconds);

private:
    QByteArray m_bytes;
    quint32 m_seconds = 0;
};
