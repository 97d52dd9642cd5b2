#pragma once

#include "tests/common/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <unistd.h>

// The real POP3, SMTP and time servers (dovecot, exim, xinetd) on 127.0.0.1
// and their TLS forms on 127.0.0.2,
// started by tests/common/net-servers.sh in a temporary folder on free ports
// and stopped when this goes. POP3_PORT, SMTP_PORT and TIME_PORT in the
// environment choose the ports instead. The time server always serves
// timeFake (UTC).
//
// The servers need root (dovecot switches users, exim drops root to its own
// user); a test run by anyone else is skipped, not failed.
class NetServers {
public:
    explicit NetServers(const QStringList& servers = {QStringLiteral("pop3"), QStringLiteral("smtp"), QStringLiteral("time")},
        const QString& timeFake = QStringLiteral("2027-01-31 09:00:00"))
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        m_pop3Port = portFrom(env, QStringLiteral("POP3_PORT"));
        m_smtpPort = portFrom(env, QStringLiteral("SMTP_PORT"));
        m_timePort = portFrom(env, QStringLiteral("TIME_PORT"));
        const QHostAddress tls(tlsAddress());
        m_pop3TlsPort = portFrom(env, QStringLiteral("POP3TLS_PORT"), tls);
        m_pop3sPort = portFrom(env, QStringLiteral("POP3S_PORT"), tls);
        m_submissionPort = portFrom(env, QStringLiteral("SUBMISSION_PORT"), tls);
        m_smtpsPort = portFrom(env, QStringLiteral("SMTPS_PORT"), tls);
        env.insert(QStringLiteral("TLS_ADDR"), tlsAddress());
        env.insert(QStringLiteral("POP3TLS_PORT"), QString::number(m_pop3TlsPort));
        env.insert(QStringLiteral("POP3S_PORT"), QString::number(m_pop3sPort));
        env.insert(QStringLiteral("SUBMISSION_PORT"), QString::number(m_submissionPort));
        env.insert(QStringLiteral("SMTPS_PORT"), QString::number(m_smtpsPort));
        env.insert(QStringLiteral("POP3_PORT"), QString::number(m_pop3Port));
        env.insert(QStringLiteral("SMTP_PORT"), QString::number(m_smtpPort));
        env.insert(QStringLiteral("TIME_PORT"), QString::number(m_timePort));
        env.insert(QStringLiteral("TIME_FAKE"), timeFake);
        QProcess script;
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("/bin/bash"),
            QStringList{QStringLiteral(KVX_NET_SERVERS_SCRIPT), QStringLiteral("start"), m_dir.path()} + servers);
        m_started = script.waitForStarted();
        if (!script.waitForFinished(60000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
            m_error = QString::fromLocal8Bit(script.readAll());
    }

    ~NetServers()
    {
        if (!m_started)
            return;
        QProcess::execute(QStringLiteral("/bin/bash"),
            {QStringLiteral(KVX_NET_SERVERS_SCRIPT), QStringLiteral("stop"), m_dir.path()});
    }

    NetServers(const NetServers&) = delete;
    NetServers& operator=(const NetServers&) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    static bool canRun() { return geteuid() == 0; }

    quint16 pop3Port() const { return m_pop3Port; }
    quint16 smtpPort() const { return m_smtpPort; }
    quint16 timePort() const { return m_timePort; }
    // The TLS servers (pop3tls, smtptls) listen on this address, not on
    // 127.0.0.1.
    static QString tlsAddress() { return QStringLiteral("127.0.0.2"); }
    quint16 pop3TlsPort() const { return m_pop3TlsPort; } // STLS
    quint16 pop3sPort() const { return m_pop3sPort; }
    quint16 submissionPort() const { return m_submissionPort; } // STARTTLS
    quint16 smtpsPort() const { return m_smtpsPort; }
    QString dir() const { return m_dir.path(); }
    // A file under DIR/tls: ca.crt, server.crt, server.key, rogue.crt, ...
    QString tlsFile(const QString& name) const { return m_dir.path() + QStringLiteral("/tls/") + name; }

    // Every log the servers wrote (dovecot's and exim's own, and what each
    // printed), for a failed test to show.
    QString logs() const
    {
        QString text;
        QDirIterator it(m_dir.path(), {QStringLiteral("dovecot.log"), QStringLiteral("stdout.log"), QStringLiteral("mainlog"),
                                      QStringLiteral("paniclog"), QStringLiteral("rejectlog")}, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.size() > 0)
                text += QStringLiteral("== %1\n").arg(file.fileName()) + QString::fromLocal8Bit(file.readAll().right(4000));
        }
        return text;
    }

    // The messages exim has delivered so far, oldest first; smtptls for
    // the TLS server's.
    QStringList deliveredFiles(const QString& server = QStringLiteral("smtp")) const
    {
        QDir mail(m_dir.path() + u'/' + server + QStringLiteral("/mail/new"));
        QStringList files;
        for (const QString& name : mail.entryList(QDir::Files, QDir::Time | QDir::Reversed))
            files << mail.filePath(name);
        return files;
    }
    // Waits until `count` messages are delivered (exim delivers just after
    // accepting), and returns the last one's bytes; empty if none came.
    QByteArray waitForDelivery(int count, int timeoutMs = 10000, const QString& server = QStringLiteral("smtp")) const
    {
        waitUntil([&] { return deliveredFiles(server).size() >= count; }, timeoutMs);
        const QStringList files = deliveredFiles(server);
        if (files.size() < count)
            return {};
        QFile file(files.last());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    static quint16 portFrom(const QProcessEnvironment& env, const QString& name,
        const QHostAddress& address = QHostAddress(QHostAddress::LocalHost))
    {
        bool ok = false;
        const uint port = env.value(name).toUInt(&ok);
        if (ok && port > 0 && port < 65536)
            return quint16(port);
        QTcpServer probe;
        probe.listen(address, 0);
        return probe.serverPort();
    }

    QTemporaryDir m_dir;
    quint16 m_pop3Port = 0;
    quint16 m_smtpPort = 0;
    quint16 m_timePort = 0;
    quint16 m_pop3TlsPort = 0;
    quint16 m_pop3sPort = 0;
    quint16 m_submissionPort = 0;
    quint16 m_smtpsPort = 0;
    bool m_started = false;
    QString m_error;
};
