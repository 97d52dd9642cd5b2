#pragma once

#include "events/EvRecord.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The JSON form of an event file: an array with one object per record, every
// field under its stored name, null where the field is null. Dates read
// "YYYY-MM-DD", times of day "HH:MM:SS" or "HH:MM:SS.mmm", flags and
// integers are JSON values.
class EvJson {
public:
    static QByteArray write(const std::vector<EvRecord>& records);
    // The same text in pieces: the opening, one piece per record (index
    // counts from 0) and the closing, so that a large file can be shown
    // without holding all of its text at once.
    static QByteArray begin();
    static QByteArray record(const EvRecord& record, size_t index);
    static QByteArray end(size_t count);
    // Fields left out are null; names match without regard to case. On a
    // bad document or value, false with the record and field in error.
    static bool read(const QByteArray& json, std::vector<EvRecord>& records, QString* error);
};
