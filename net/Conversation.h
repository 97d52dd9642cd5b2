#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>

// One protocol conversation with a server, without a socket: the bytes the
// server sends go in, the bytes to send back come out. The socket work
// (TcpExchange) stays thin, and every conversation can be tested on a
// transcript.
//
// A conversation is over when there is nothing more to say or wait for;
// whether it reached its goal (succeeded) is a separate question, because a
// goal reached before the good-bye stays reached when the good-bye fails.
class Conversation {
public:
    virtual ~Conversation() = default;

    // May the conversation begin at all? When not, no connection is opened.
    virtual bool canStart() const { return true; }
    // Why it may not, in plain words.
    virtual QString cannotStart() const { return {}; }
    // The server sent these bytes; returns what to send to it next (often
    // nothing: wait for more).
    virtual QByteArray received(QByteArrayView bytes) = 0;
    // The server closed the connection: nothing more will come.
    virtual void closed() { finish(); }
    // The connection is made; localAddress is this end's address as text.
    virtual void connectedFrom([[maybe_unused]] const QString& localAddress) { }

    // The conversation has asked for TLS on the connection (STARTTLS) and
    // says nothing more until it is up.
    bool wantsTls() const { return m_wantsTls; }
    // TLS is up, its certificate accepted: from here on every byte is
    // protected. Returns what to send first: the conversation's next step
    // when it had asked for TLS, nothing when TLS came with the connection
    // (the server greets first).
    QByteArray secured()
    {
        const bool asked = std::exchange(m_wantsTls, false);
        m_secure = true;
        return asked ? onSecured() : QByteArray();
    }
    bool isSecure() const { return m_secure; }

    bool isOver() const { return m_over; }
    bool succeeded() const { return m_succeeded; }
    // Why the conversation did not reach its goal, in plain words for the
    // user; empty when the conversation has no word of its own for it.
    QString failure() const { return m_failure; }

protected:
    // Asks the exchange to start TLS before anything more is said.
    void startTls() { m_wantsTls = true; }
    virtual QByteArray onSecured() { return {}; }

    // The conversation ends here without reaching its goal.
    void fail(const QString& reason)
    {
        m_failure = reason;
        finish();
    }
    // The conversation reached its goal; it may still go on to say good-bye.
    void succeed() { m_succeeded = true; }
    // Nothing more to say or to wait for.
    void finish() { m_over = true; }

private:
    bool m_over = false;
    bool m_succeeded = false;
    bool m_wantsTls = false;
    bool m_secure = false;
    QString m_failure;
};
