#pragma once

#include <QString>
#include <QStringList>

// What an event does when it falls due, as stored in EvType.
enum class EventType : qint16 {
    Notification = 0,
    LaunchOpen = 1,
    Shutdown = 2,
    CheckMailbox = 3,
    StartupMessage = 4,
    TimeSynchronization = 5,
    MailMessage = 6,
    OpenUrl = 7,
};

class EventTypes {
public:
    static constexpr int kCount = 8;
    // The captions of the type lists, in code order.
    static QStringList captions();
    // Empty for a code outside 0..7.
    static QString caption(int code);
};
