#pragma once

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

// A server on 127.0.0.1 that speaks TLS from the first byte with the
// certificate given, greets once the handshake is done, records every byte
// a client sends after it and answers each piece with the same reply. For certificates that the real servers do
// not show: expired, for another name, signed by nobody.
class TlsServer : public QTcpServer {
public:
    TlsServer(const QString& certificateFile, const QString& keyFile, QByteArray greeting, QByteArray reply)
        : m_greeting(std::move(greeting))
        , m_reply(std::move(reply))
    {
        QFile cert(certificateFile);
        QFile key(keyFile);
        if (cert.open(QIODevice::ReadOnly))
            m_certificate = QSslCertificate(cert.readAll());
        if (key.open(QIODevice::ReadOnly))
            m_key = QSslKey(key.readAll(), QSsl::Rsa);
        listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return serverPort(); }
    bool isValid() const { return !m_certificate.isNull() && !m_key.isNull() && isListening(); }
    // What clients sent, after TLS: user names, passwords, messages.
    const QByteArray& received() const { return m_received; }
    int handshakes() const { return m_handshakes; }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        connect(socket, &QSslSocket::encrypted, socket, [this, socket] {
            ++m_handshakes;
            socket->write(m_greeting);
        });
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            m_received += socket->readAll();
            socket->write(m_reply);
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    QByteArray m_greeting;
    QByteArray m_reply;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QByteArray m_received;
    int m_handshakes = 0;
};
