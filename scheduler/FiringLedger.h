#pragma once

#include "scheduler/ZonedRecurrence.h"

#include <QtGlobal>

#include <algorithm>
#include <unordered_map>

// What the scheduler remembers about time for the session, in memory only.
//
// The settled instant: every event due up to it has fired or was passed
// over on purpose (before the program started, while it was disabled, in a
// jump of the clock). The fired instant: the latest up to which events have
// fired. An event whose occurrence is not later than that never fires again,
// even when the clock is set back or shows an hour twice; one passed over
// without firing may, when the clock is set back before it.
//
// The placed instants: when the scheduler itself moves a recurring event, it
// knows the exact instant of the new occurrence, which the record's local
// date and time cannot always tell (02:10 in an hour shown twice). Kept per
// record for as long as the record still holds that date and time.
class FiringLedger {
public:
    qint64 settled() const { return m_settled; }
    // Moves forward only.
    void settleTo(qint64 utc)
    {
        if (utc > m_settled)
            m_settled = utc;
    }
    // Events up to `utc` have fired: settled, and never to fire again.
    void markFired(qint64 utc)
    {
        settleTo(utc);
        if (utc > m_fired)
            m_fired = utc;
    }
    // The clock was set back to `utc`: what was passed over without firing
    // after it may fall due again; what fired stays fired.
    void rewindTo(qint64 utc)
    {
        m_settled = std::max(m_fired, std::min(m_settled, utc));
    }

    // A recurring event moved by the scheduler to `placed`. After `floor`
    // (when given) the new occurrence may fire even if it lies before the
    // settled instant: it follows the occurrence at `floor` in its series,
    // so it cannot be one that fired already. That happens only after the
    // clock was set back.
    void place(quint64 id, const ZonedRecurrence::Placed& placed, qint64 floor = -1);
    void forget(quint64 id) { m_placed.erase(id); }
    bool hasPlaced() const { return !m_placed.empty(); }
    // The instant of the record's occurrence at `day`/`ms` (table keys).
    qint64 instantOf(quint64 id, qint32 day, qint32 ms) const;
    // The same, reading an unplaced occurrence in `zone`.
    qint64 instantOf(quint64 id, qint32 day, qint32 ms, const QTimeZone& zone) const;
    // Whether the record has a placed instant for this date and time, and
    // so may fall due although its local reading says otherwise.
    bool isPlaced(quint64 id, qint32 day, qint32 ms) const;
    // Visits each placed record with its keys, its instant and the instant
    // after which it may fire.
    template <typename Visit> void forEachPlaced(Visit visit) const
    {
        for (const auto& [id, entry] : m_placed)
            visit(id, entry.day, entry.ms, entry.utc, entry.floor >= 0 ? entry.floor : m_settled);
    }

private:
    struct Entry {
        qint32 day;
        qint32 ms;
        qint64 utc;
        qint64 floor; // -1: the settled instant
    };
    qint64 m_settled = -1;
    qint64 m_fired = -1;
    std::unordered_map<quint64, Entry> m_placed;
};
