#pragma once

#include "actions/DialUpFrame.h"
#include "net/NetOutcome.h"
#include "net/ServerAddress.h"

#include <QObject>

#include <functional>
#include <memory>

class Conversation;
class TcpExchange;

// One network action's work beside the schedule: the dial-up frame's first
// step, the conversation with the server, the frame's last step, then the
// action's own ending with the outcome. Nothing waits for it.
//
// It deletes itself once it has ended. Deleted earlier (the program ends
// during a wait), it drops the connection and still hangs up the line it
// made the system dial, but ends nothing else.
class NetWork : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const NetOutcome& outcome)>;

    NetWork(DialUp& dialUp, const Settings& settings, QObject* parent = nullptr);
    ~NetWork() override;

    // Talks to the server; done follows, never from inside start().
    void start(const ServerAddress& server, std::unique_ptr<Conversation> conversation, Done done);
    // Nothing can be sent: the frame and done, with this reason, follow as
    // for a conversation that failed.
    void startFailed(const QString& reason, Done done);

private:
    void end(const NetOutcome& outcome);

    DialUpFrame m_frame;
    std::unique_ptr<Conversation> m_conversation;
    TcpExchange* m_exchange = nullptr;
    Done m_done;
    bool m_running = false;
};
