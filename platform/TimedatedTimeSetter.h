#pragma once

#include "platform/SystemTimeSetter.h"

#include <QDBusConnection>
#include <QObject>

// Sets the clock through systemd-timedated on the system bus: one SetTime
// call with the instant in microseconds since 1970 UTC, absolute, and
// without asking the user for a password (polkit decides alone). The call
// is asynchronous; a refusal only reaches standard error.
class TimedatedTimeSetter final : public QObject, public SystemTimeSetter {
    Q_OBJECT
public:
    // bus: the system bus, or a private one in tests.
    explicit TimedatedTimeSetter(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    void setTime(const QDateTime& instant) override;

private:
    QDBusConnection m_bus;
};
