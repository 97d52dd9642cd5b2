#pragma once

#include "net/NetOutcome.h"
#include "net/TcpEngine.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Conversation;
class TcpExchange;
class TimeSource;
struct Settings;

// A Test button of the Connection page: one conversation with a server,
// from the values on the page, that sends, sets and deletes nothing, and a
// sentence that tells the user how it went. Runs beside everything else.
class ServerTest : public QObject {
    Q_OBJECT
public:
    enum class Kind { Pop3, Smtp, Time };

    // time: the local clock that the time server's answer is compared with.
    explicit ServerTest(const TimeSource& time, QObject* parent = nullptr);
    ~ServerTest() override;

    // Starts a test of the server of this kind in settings; finished()
    // follows. False, and nothing happens, while a test is still running.
    bool start(Kind kind, const Settings& settings);
    bool isRunning() const { return m_exchange != nullptr; }
    // The certificate the server showed in the last test, null when the
    // test never came to TLS; and whether that test failed on it.
    PeerCertificate certificate() const { return m_certificate; }
    bool failedOnCertificate() const { return m_failedOnCertificate; }

    // What a user needs to decide whether to trust a certificate: subject,
    // issuer, validity and SHA-256 fingerprint, one per line.
    static QString describe(const PeerCertificate& certificate);

    // The difference of two clocks in words: "3 seconds", "1 hour 2
    // minutes 5 seconds".
    static QString span(qint64 seconds);

signals:
    // ok: the server did what was asked; text: what to tell the user.
    void finished(bool ok, const QString& text);

private:
    void end();

    const TimeSource& m_time;
    std::unique_ptr<Conversation> m_conversation;
    TcpExchange* m_exchange = nullptr;
    std::function<QString()> m_successText;
    PeerCertificate m_certificate;
    bool m_failedOnCertificate = false;
};
