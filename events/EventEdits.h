#pragma once

#include "events/EvRecord.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class EvTable;

// Changes to the event table that come from outside the program's own
// windows (the session bus, kvxdat), written as JSON in the form of `kvxdat
// dump`. Each is checked whole before the table is touched: on any error the
// table is left as it was and the error says what to fix.
//
// Events are named by the identity the table gave them; the cursor stays on
// the record it was on.
class EventEdits {
public:
    // The JSON text of one event (a long mail body included) may take this
    // many bytes; more is refused before it is read.
    static constexpr qsizetype kMaxEventJson = qsizetype(1) << 20;

    // The table as `kvxdat dump` shows a file, each event with its "id", in
    // the order of the event file.
    static QByteArray list(const EvTable& table);

    // A new event from one JSON object: fields left out are null. It needs
    // a date, a time and a known type. Returns its identity, or nothing
    // with the error.
    static std::optional<quint64> add(EvTable& table, const QByteArray& json, QString* error);
    // The fields given replace those of the event with this identity (null
    // clears one); the others stay. An "id" in the object must be this one.
    static bool update(EvTable& table, quint64 id, const QByteArray& json, QString* error);
    static bool remove(EvTable& table, quint64 id, QString* error);

    // Adds events from a JSON array, all or none: each is checked as add
    // checks one, and on any error nothing is added. An event whose EvUID
    // an event of the table (or an earlier one of the array) already has
    // is left out, so importing a file twice adds its events once. Returns
    // the identities of the events added.
    static std::optional<std::vector<quint64>> addAll(EvTable& table, const QByteArray& json, QString* error);
    // The whole array may take this many bytes of JSON.
    static constexpr qsizetype kMaxEventsJson = qsizetype(256) << 20;

    // The checks add and update make, for a record built elsewhere: empty
    // when the record can be planned, else why not.
    static QString problemWith(const EvRecord& record);

    // Writes every field of record into the table's edit buffer.
    static void storeInto(EvTable& table, const EvRecord& record);
};
