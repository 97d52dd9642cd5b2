#pragma once

#include <QList>
#include <QString>

#include <ostream>

// The dial-up connections that are up, and hanging one of them up. Only
// connections over a modem-like line count (mobile broadband, PPPoE, DSL,
// Bluetooth dial-up, PPP); a network action may have made the system dial
// one, and the program may want to close it again.
class DialUp {
public:
    struct Connection {
        QString handle; // what hangUp takes
        QString type;
        bool operator==(const Connection&) const = default;
        // For test failure messages.
        friend void PrintTo(const Connection& c, std::ostream* os) { *os << qPrintable(c.type + ' ' + c.handle); }
    };

    virtual ~DialUp() = default;

    // The dial-up connections that are up, in the order the system lists
    // them. False when they cannot be listed (no network service, no system
    // bus); connections is then left empty.
    virtual bool enumerateConnections(QList<Connection>& connections) = 0;

    // Asks the system to close the connection; returns at once. A refusal or
    // a connection that is gone already is not reported.
    virtual void hangUp(const QString& handle) = 0;
};
