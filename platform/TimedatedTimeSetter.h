#pragma once

#include "platform/SystemTimeSetter.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

// Sets the clock through systemd-timedated on the system bus: one SetTime
// call with the instant in microseconds since 1970 UTC, absolute, and
// without asking the user for a password (polkit decides alone). The call
// is asynchronous; a refusal only reaches standard error.
class TimedatedTimeSetter final : public QObject, public SystemTimeSetter {
    Q_OBJECT
public:
    // On the system bus, reached at the first call.
    explicit TimedatedTimeSetter(QObject* parent = nullptr);
    // On the given bus.
    explicit TimedatedTimeSetter(const QDBusConnection& bus, QObject* parent = nullptr);

    void setTime(const QDateTime& instant) override;

private:
    std::optional<QDBusConnection> m_bus;
};
