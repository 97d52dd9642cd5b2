// The network actions and the user interface: how late a 10 ms timer on the
// user-interface thread fires while a mailbox check waits on a slow server
// and while a 1 MB mail message goes out; and how long sending that message
// to the local exim takes against a floor, the same conversation and bytes
// written by a minimal blocking-socket client. Needs root for exim (as the
// tests do); prints its figures.

#include "net/MailComposer.h"
#include "net/Pop3Client.h"
#include "net/SmtpClient.h"
#include "tests/common/NetServers.h"
#include "tests/common/ScriptedServer.h"

#include "BenchTiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kRuns = 5;

// The longest delay of a 10 ms timer beyond its period while work() runs.
double longestTimerDelayMs(const std::function<void()>& work)
{
    QElapsedTimer clock;
    qint64 last = -1;
    double worst = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            worst = std::max(worst, double(now - last) / 1e6 - 10.0);
        last = now;
    });
    clock.start();
    timer.start();
    work();
    return worst;
}

struct Delays {
    double median = 0;
    double worst = 0;
};

// longestTimerDelayMs over kRuns runs of work().
Delays timerDelays(const std::function<void()>& work)
{
    std::vector<double> delays;
    for (int i = 0; i < kRuns; ++i)
        delays.push_back(longestTimerDelayMs(work));
    std::sort(delays.begin(), delays.end());
    return {delays[delays.size() / 2], delays.back()};
}

QString megabyteBody()
{
    QString body;
    while (body.size() < 1024 * 1024)
        body += QStringLiteral(".a line that begins with a dot\n") + QString(900, QLatin1Char('x')) + QLatin1Char('\n');
    return body;
}

// One blocking socket, the same commands, the same message bytes; every
// reply read to its last line.
class BlockingSmtp {
public:
    explicit BlockingSmtp(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~BlockingSmtp() { ::close(m_fd); }

    bool send(const QByteArray& message)
    {
        return reply() < 400 && command("EHLO alice\r\n") < 300 && command("RSET\r\n") < 400
            && command("MAIL FROM:<alice@example.test>\r\n") < 400 && command("RCPT TO:<bob@smtp.test>\r\n") < 600
            && command("DATA\r\n") < 400 && command(message) < 400 && command("QUIT\r\n") > 0;
    }

private:
    int command(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (m_ok && done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            m_ok = n > 0;
            done += n;
        }
        return reply();
    }
    int reply()
    {
        for (;;) {
            const std::string line = readLine();
            if (!m_ok || line.size() < 3)
                return 999;
            if (line.size() == 3 || line[3] != '-')
                return std::stoi(line.substr(0, 3));
        }
    }
    std::string readLine()
    {
        std::string line;
        char c = 0;
        while (m_ok && (m_ok = ::read(m_fd, &c, 1) == 1) && c != '\n')
            line += c;
        return line;
    }

    int m_fd = -1;
    bool m_ok = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (!NetServers::canRun()) {
        std::printf("bench_net: the local exim needs root; nothing measured\n");
        return 1;
    }

    // 0. The same timer in an idle event loop: what the machine itself adds.
    const Delays idle = timerDelays([] {
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
    });
    std::printf("idle event loop, 400 ms: longest 10 ms timer delay, median of %d runs %.2f ms, worst %.2f ms\n", kRuns,
        idle.median, idle.worst);

    // 1. A mailbox check on a server that waits 200 ms before each answer.
    ScriptedServer slow({"+OK\r\n", [](const QByteArray& line) -> QByteArray {
                             return line == "STAT" ? "+OK 3 507\r\n" : "+OK\r\n";
                         },
        false, -1, 200});
    bool counted = true;
    const Delays pop3Delays = timerDelays([&] {
        counted &= Pop3Client({QStringLiteral("127.0.0.1"), slow.port(), 60000})
                       .messageCount(QStringLiteral("alice"), QStringLiteral("alicepw"))
            == 3;
    });
    std::printf("mailbox check, 200 ms per answer%s: longest 10 ms timer delay, median of %d runs %.2f ms, worst %.2f ms "
                "(goal < 20)\n",
        counted ? "" : " (FAILED)", kRuns, pop3Delays.median, pop3Delays.worst);

    NetServers servers({QStringLiteral("smtp")});
    if (!servers.isValid()) {
        std::printf("bench_net: exim did not start: %s\n", qPrintable(servers.error()));
        return 1;
    }
    const QString body = megabyteBody();
    const MailComposer::Mail mail{QStringLiteral("alice@example.test"), QStringLiteral("bob@smtp.test"),
        QStringLiteral("bench"), body, QDateTime::currentDateTime(), QString()};
    const SmtpClient smtp({QStringLiteral("127.0.0.1"), servers.smtpPort(), 60000});

    // 2. The user interface while the message is built and goes out.
    bool sent = true;
    const Delays smtpDelays = timerDelays([&] {
        const QByteArray message = MailComposer::compose(mail).value();
        sent &= smtp.send(QStringLiteral("alice"), mail.from, mail.to, message);
    });
    std::printf("1 MB mail message to exim%s: longest 10 ms timer delay, median of %d runs %.2f ms, worst %.2f ms "
                "(goal < 20)\n",
        sent ? "" : " (FAILED)", kRuns, smtpDelays.median, smtpDelays.worst);

    // 3. Sending time against the blocking floor, the same bytes.
    const QByteArray message = MailComposer::compose(mail).value();
    const Timing compose = median(kRuns, [&] { (void)MailComposer::compose(mail); });
    bool allSent = true;
    const Timing client = median(kRuns, [&] {
        allSent &= smtp.send(QStringLiteral("alice"), mail.from, mail.to, message);
    });
    const Timing floor = median(kRuns, [&] { allSent &= BlockingSmtp(servers.smtpPort()).send(message); });
    std::printf("message of %lld bytes: composing %.1f ms (CPU %.1f ms); sending %.1f ms (CPU %.1f ms), floor %.1f ms (CPU %.1f ms), ratio %.2f (goal <= 2)%s\n",
        qint64(message.size()), compose.wall, compose.cpu, client.wall, client.cpu, floor.wall, floor.cpu, client.wall / floor.wall,
        allSent ? "" : " (SOME NOT SENT)");
    return 0;
}
