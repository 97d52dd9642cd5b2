#pragma once

#include <QByteArray>
#include <QByteArrayView>

// This computer's fully qualified domain name, for the SMTP greeting and
// the right side of a Message-ID.
class HostName {
public:
    // The system's host name when it holds a dot, else the first name that
    // /etc/hosts gives to an address carrying the host name as an alias
    // ("127.0.1.1 pc.example.org pc"), when that one holds a dot. Empty when
    // there is none. Never asks a name server: the network actions must not
    // wait on one before their own time-out starts.
    static QByteArray fullyQualified();

    // The part that reads /etc/hosts, given the short name and the file.
    static QByteArray fromHosts(QByteArrayView shortName, QByteArrayView hosts);
};
