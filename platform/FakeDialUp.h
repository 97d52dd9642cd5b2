#pragma once

#include "platform/DialUp.h"

#include <QList>
#include <QString>
#include <QStringList>

// Dial-up connections under the test's control: the lists that the next
// enumerations answer, in turn, and a record of every enumeration and
// hang-up.
class FakeDialUp final : public DialUp {
public:
    // The answer of one enumeration; failed means the listing fails.
    struct Listing {
        QList<Connection> connections;
        bool failed = false;
    };

    // Each enumeration takes the next listing; past the last one, the last
    // one repeats (none at all: no connections).
    void setListings(QList<Listing> listings) { m_listings = std::move(listings); }

    bool enumerateConnections(QList<Connection>& connections) override
    {
        ++m_enumerations;
        connections.clear();
        if (m_listings.isEmpty())
            return true;
        const Listing& listing = m_listings.at(qMin(m_enumerations, m_listings.size()) - 1);
        if (listing.failed)
            return false;
        connections = listing.connections;
        return true;
    }

    void hangUp(const QString& handle) override { m_hungUp.append(handle); }

    int enumerations() const { return m_enumerations; }
    const QStringList& hungUp() const { return m_hungUp; }

private:
    QList<Listing> m_listings;
    int m_enumerations = 0;
    QStringList m_hungUp;
};
