#include "actions/NetWork.h"

#include "net/Conversation.h"
#include "net/TcpExchange.h"

NetWork::NetWork(DialUp& dialUp, const Settings& settings, QObject* parent)
    : QObject(parent)
    , m_frame(dialUp, settings)
{
}

NetWork::~NetWork()
{
    if (!m_running)
        return;
    if (m_exchange)
        m_exchange->abort();
    m_frame.HangUpNewConnection();
}

void NetWork::start(const ServerAddress& server, std::unique_ptr<Conversation> conversation, Done done)
{
    m_conversation = std::move(conversation);
    m_done = std::move(done);
    m_running = true;
    m_frame.RecordConnections();
    m_exchange = new TcpExchange(server, *m_conversation, this);
    connect(m_exchange, &TcpExchange::finished, this, [this] { end(m_exchange->outcome()); });
    m_exchange->start();
}

void NetWork::startFailed(const QString& reason, Done done)
{
    m_done = std::move(done);
    m_running = true;
    m_frame.RecordConnections();
    QMetaObject::invokeMethod(this, [this, reason] { end(NetOutcome::failed(reason)); }, Qt::QueuedConnection);
}

void NetWork::end(const NetOutcome& outcome)
{
    if (!m_running)
        return;
    m_running = false;
    m_frame.HangUpNewConnection();
    if (m_done)
        m_done(outcome);
    deleteLater();
}

#include "moc_NetWork.cpp"
