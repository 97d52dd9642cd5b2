#pragma once

#include "net/Conversation.h"

#include <QByteArray>

#include <vector>

// One turn of a conversation: what the server sends, and what the client
// must answer to it (empty: nothing).
struct Turn {
    QByteArray server;
    QByteArray client;
};

// Plays the server's side of turns against a conversation, in one piece per
// turn or one byte at a time, and returns how many turns the client answered
// as expected before the first difference.
inline size_t playTurns(Conversation& conversation, const std::vector<Turn>& turns, bool byteByByte = false)
{
    for (size_t i = 0; i < turns.size(); ++i) {
        QByteArray answer;
        if (byteByByte) {
            for (const char c : turns[i].server)
                answer += conversation.received(QByteArrayView(&c, 1));
        } else {
            answer = conversation.received(turns[i].server);
        }
        if (answer != turns[i].client)
            return i;
    }
    return turns.size();
}
