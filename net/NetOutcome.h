#pragma once

#include <QByteArrayView>
#include <QString>

// How one conversation with a server ended: reached its goal, or not and
// why, in the short plain words that the notification window and the
// Connection page's Test buttons show.
struct NetOutcome {
    bool ok = false;
    QString failure; // empty when ok

    static NetOutcome success() { return {true, {}}; }
    static NetOutcome failed(const QString& reason) { return {false, reason}; }
};

// The reasons that every protocol shares.
namespace NetReason {
inline QString notReachable() { return QStringLiteral("server not reachable"); }
inline QString timedOut() { return QStringLiteral("timed out"); }
inline QString closed() { return QStringLiteral("connection closed by the server"); }
inline QString garbled() { return QStringLiteral("answer not understood"); }
inline QString noServer() { return QStringLiteral("no server set"); }
// STARTTLS was asked for and the server does not offer it.
inline QString noStartTls() { return QStringLiteral("the server offers no STARTTLS"); }
// A conversation that must be protected found itself in the clear.
inline QString notSecure() { return QStringLiteral("no secure connection"); }
// The server's own reply, cut to one line of printable characters.
QString refused(QByteArrayView reply);
} // namespace NetReason
