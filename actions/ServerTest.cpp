#include "actions/ServerTest.h"

#include "actions/NetServerSettings.h"
#include "net/HostName.h"
#include "net/Pop3Conversation.h"
#include "net/SmtpConversation.h"
#include "net/TcpExchange.h"
#include "net/TimeConversation.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

#include <QTimeZone>

ServerTest::ServerTest(const TimeSource& time, QObject* parent)
    : QObject(parent)
    , m_time(time)
{
}

ServerTest::~ServerTest()
{
    if (m_exchange)
        m_exchange->abort();
}

bool ServerTest::start(Kind kind, const Settings& settings)
{
    if (m_exchange)
        return false;
    m_certificate = PeerCertificate();
    m_failedOnCertificate = false;
    ServerAddress server;
    switch (kind) {
    case Kind::Pop3: {
        auto pop3 = NetServerSettings::pop3Conversation(settings);
        const Pop3Conversation* answer = pop3.get();
        m_successText = [answer] {
            const qint32 count = answer->messageCount();
            return count == 1 ? QStringLiteral("Logged in: the mailbox holds 1 message.")
                              : QStringLiteral("Logged in: the mailbox holds %1 messages.").arg(count);
        };
        m_conversation = std::move(pop3);
        server = NetServerSettings::pop3(settings);
        break;
    }
    case Kind::Smtp: {
        auto smtp = std::make_unique<SmtpConversation>(HostName::fullyQualified());
        NetServerSettings::secure(*smtp, settings);
        const QString text = settings.SmtpAuth
            ? QStringLiteral("The mail server accepted the log-in. Nothing was sent.")
            : QStringLiteral("The mail server greeted back. Nothing was sent.");
        m_successText = [text] { return text; };
        m_conversation = std::move(smtp);
        server = NetServerSettings::smtp(settings);
        break;
    }
    case Kind::Time: {
        auto time = std::make_unique<TimeConversation>();
        const TimeConversation* answer = time.get();
        m_successText = [this, answer] {
            const QDateTime now = m_time.now();
            const QDateTime server = TimeConversation::toDateTime(answer->seconds()).toTimeZone(now.timeZone());
            const qint64 diff = server.toSecsSinceEpoch() - now.toSecsSinceEpoch();
            const QString when = server.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (diff == 0)
                return QStringLiteral("The server's time is %1, the same as this computer's clock.").arg(when);
            return QStringLiteral("The server's time is %1, %2 %3 this computer's clock. The clock was not set.")
                .arg(when, span(diff), diff > 0 ? QStringLiteral("ahead of") : QStringLiteral("behind"));
        };
        m_conversation = std::move(time);
        server = NetServerSettings::time(settings);
        break;
    }
    }
    m_exchange = new TcpExchange(server, *m_conversation, this);
    connect(m_exchange, &TcpExchange::finished, this, &ServerTest::end);
    m_exchange->start();
    return true;
}

void ServerTest::end()
{
    const NetOutcome outcome = m_exchange->outcome();
    m_certificate = m_exchange->peerCertificate();
    m_failedOnCertificate = !outcome.ok && !m_certificate.isNull()
        && outcome.failure.startsWith(QStringLiteral("certificate refused"));
    const QString text = outcome.ok ? m_successText() : QStringLiteral("Failed: ") + outcome.failure;
    m_exchange->deleteLater();
    m_exchange = nullptr;
    emit finished(outcome.ok, text);
}

QString ServerTest::describe(const PeerCertificate& certificate)
{
    const auto names = [](const QStringList& parts) { return parts.join(QStringLiteral(", ")); };
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm 'UTC'");
    return QStringLiteral("Subject: %1\nIssuer: %2\nValid from %3 to %4\nSHA-256: %5")
        .arg(names(certificate.subjectNames), names(certificate.issuerNames),
            certificate.effective.toUTC().toString(format), certificate.expiry.toUTC().toString(format),
            certificate.sha256);
}

QString ServerTest::span(qint64 seconds)
{
    seconds = qAbs(seconds);
    const struct {
        qint64 size;
        const char* one;
        const char* many;
    } units[] = {{86400, "day", "days"}, {3600, "hour", "hours"}, {60, "minute", "minutes"}, {1, "second", "seconds"}};
    QStringList parts;
    for (const auto& unit : units) {
        const qint64 count = seconds / unit.size;
        seconds %= unit.size;
        if (count > 0)
            parts << QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? unit.one : unit.many);
    }
    return parts.isEmpty() ? QStringLiteral("0 seconds") : parts.join(QLatin1Char(' '));
}

#include "moc_ServerTest.cpp"
