#include "net/LineConversation.h"

QByteArray LineConversation::received(QByteArrayView bytes)
{
    if (isOver())
        return {};
    m_replyBytes += bytes.size();
    m_reader.append(bytes);
    while (!isOver() && m_out.isEmpty() && !wantsTls()) {
        std::optional<QByteArray> line = m_reader.takeLine();
        if (!line)
            break;
        onLine(*line);
    }
    // Bytes after the reply that lets TLS begin would be taken as if they
    // had come protected (the STARTTLS injection).
    const bool outOfTurn = (!m_out.isEmpty() || wantsTls()) && m_reader.hasPending();
    if (m_reader.overflowed() || m_replyBytes > kMaxReplyBytes || outOfTurn)
        finish();
    if (isOver())
        return {};
    return std::exchange(m_out, {});
}

void LineConversation::send(const QByteArray& command)
{
    sendRaw(command + "\r\n");
}

void LineConversation::sendRaw(const QByteArray& bytes)
{
    m_out += bytes;
    m_replyBytes = 0;
}

QByteArray LineConversation::onSecured()
{
    onTlsUp();
    return std::exchange(m_out, {});
}
