#pragma once

#include "events/EvRecord.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

// The JSON form of an event file: an array with one object per record, every
// field under its stored name, null where the field is null. Dates read
// "YYYY-MM-DD", times of day "HH:MM:SS" or "HH:MM:SS.mmm", flags and
// integers are JSON values. "EvUID", the iCalendar UID, appears only on
// events that have one.
class EvJson {
public:
    static QByteArray write(const std::vector<EvRecord>& records);
    // The same text in pieces: the opening, one piece per record (index
    // counts from 0) and the closing, so that a large file can be shown
    // without holding all of its text at once.
    static QByteArray begin();
    // A non-zero id is written first, as "id": the identity the running
    // program gave the record.
    static QByteArray record(const EvRecord& record, size_t index, quint64 id = 0);
    static QByteArray end(size_t count);
    // Fields left out are null; names match without regard to case. On a
    // bad document or value, false with the record and field in error.
    static bool read(const QByteArray& json, std::vector<EvRecord>& records, QString* error);
    // The document, or nothing with where the JSON went wrong.
    static std::optional<QJsonDocument> parse(const QByteArray& json, QString* error);
    // The document as an array of events, or nothing with why not.
    static std::optional<QJsonArray> parseArray(const QByteArray& json, QString* error);
    // One element of such an array into record; empty, or why it is not an event.
    static QString readElement(const QJsonValue& element, EvRecord& record);
    // Stores the fields of one JSON object into record: a field given
    // replaces the record's value (null clears it), the others stay. On an
    // unknown field or a bad value, false with the reason; the record may
    // then hold some of the fields.
    static bool applyFields(const QJsonObject& object, EvRecord& record, QString* error);
};
