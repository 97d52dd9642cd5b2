#pragma once

class Conversation;
struct ServerAddress;

// Runs a conversation over a TCP connection, waiting in a local event loop so
// that the rest of the program (menus, dialogs, clocks, other events) goes on
// meanwhile.
//
// Every wait has an end: the connection must be made within the server's
// time-out, and each reply must arrive within the same time-out after the
// last bytes sent; a closed connection ends the wait at once, and so does the
// application quitting. The socket is closed as soon as the conversation is
// over, even when a wait of an outer caller still holds the stack.
class TcpExchange {
public:
    // True when the conversation reached its goal.
    static bool run(const ServerAddress& server, Conversation& conversation);
};
