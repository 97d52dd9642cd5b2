#pragma once

#include <QString>
#include <QStringList>

// How a shutdown event ends the session, as stored in EvShutType.
enum class ShutdownType : qint16 {
    Shutdown = 0,
    Logoff = 1,
    PowerOff = 2,
    Reboot = 3,
};

class ShutdownTypes {
public:
    static constexpr int kCount = 4;
    // The captions of the shutdown type list, in code order.
    static QStringList captions();
    // Empty for a code outside 0..3.
    static QString caption(int code);
};
