#pragma once

#include "net/Conversation.h"
#include "net/LineReader.h"

// A conversation in text lines, in which the client speaks only after a
// whole reply (POP3, SMTP). Subclasses judge one line at a time and answer
// through send(), succeed() and finish().
//
// The server must wait for each command: bytes that arrive after a reply
// that the client has to answer, before the answer is sent, belong to a
// command that was never sent, and end the conversation. So do a line
// longer than LineReader allows and a reply of more than kMaxReplyBytes.
class LineConversation : public Conversation {
public:
    static constexpr qsizetype kMaxReplyBytes = 1024 * 1024;

    QByteArray received(QByteArrayView bytes) final;

protected:
    // One reply line without its line end.
    virtual void onLine(const QByteArray& line) = 0;
    // TLS asked for by startTls() is up; send() what comes next.
    virtual void onTlsUp() { }

    // A command: the text and CR LF.
    void send(const QByteArray& command);
    // Bytes that go out exactly as given.
    void sendRaw(const QByteArray& bytes);

private:
    QByteArray onSecured() final;

    LineReader m_reader;
    QByteArray m_out;
    qsizetype m_replyBytes = 0; // received since the last command
};
