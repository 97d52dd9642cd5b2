#include "net/TcpExchange.h"

#include "net/Conversation.h"
#include "platform/EmbeddedModule.h"

#include <QEventLoop>


// The module's file, put into the program by the build (net/CMakeLists.txt).
extern "C" const char _binary_kvx_net_module_so_start[];
extern "C" const char _binary_kvx_net_module_so_end[];

namespace {

const EmbeddedModule::Entry<MakeTcpEngine>& engineMaker()
{
    static const auto maker = EmbeddedModule::load<MakeTcpEngine>("kalvex-network", _binary_kvx_net_module_so_start,
        _binary_kvx_net_module_so_end, "kvx_make_tcp_engine", "no network connections");
    return maker;
}

} // namespace

TcpExchange::TcpExchange(ServerAddress server, Conversation& conversation, QObject* parent)
    : QObject(parent)
{
    const auto& maker = engineMaker();
    if (maker.call)
        m_engine.reset(maker.call(server, conversation, [this] { emit finished(); }));
    else
        m_noEngine = QStringLiteral("no network support: ") + maker.error;
}

TcpExchange::~TcpExchange() = default;

void TcpExchange::start()
{
    if (m_engine)
        return m_engine->start();
    if (m_started)
        return;
    m_started = true;
    m_outcome = NetOutcome::failed(m_noEngine);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_aborted)
                emit finished();
        },
        Qt::QueuedConnection);
}

void TcpExchange::abort()
{
    if (m_engine)
        return m_engine->abort();
    m_aborted = true;
    m_started = true;
    if (m_outcome.failure.isEmpty())
        m_outcome = NetOutcome::failed(NetReason::timedOut());
}

bool TcpExchange::isOver() const
{
    return m_engine ? m_engine->isOver() : m_started;
}

const NetOutcome& TcpExchange::outcome() const
{
    return m_engine ? m_engine->outcome() : m_outcome;
}

PeerCertificate TcpExchange::peerCertificate() const
{
    return m_engine ? m_engine->peerCertificate() : PeerCertificate();
}

NetOutcome TcpExchange::run(const ServerAddress& server, Conversation& conversation)
{
    TcpExchange exchange(server, conversation);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&exchange, &TcpExchange::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    exchange.start();
    if (!done)
        loop.exec();
    if (!done)
        exchange.abort(); // the application is quitting
    return exchange.outcome();
}

#include "moc_TcpExchange.cpp"
