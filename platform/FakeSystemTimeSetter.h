#pragma once

#include "platform/SystemTimeSetter.h"

#include <QList>

// Records the instants that would have been set, for tests.
class FakeSystemTimeSetter final : public SystemTimeSetter {
public:
    void setTime(const QDateTime& instant) override { m_instants.append(instant); }
    const QList<QDateTime>& instants() const { return m_instants; }

private:
    QList<QDateTime> m_instants;
};
