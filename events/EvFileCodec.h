#pragma once

#include "events/EvRecord.h"
#include "events/EvRecordList.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// The bytes of an event file (layout in docs/event-file-format.md): the
// magic, a header that describes the 24 columns, then the rows, each a null
// mask and the values of its non-null fields.
//
// Decoding trusts nothing: every length, count, type and value is checked
// against the header and the bytes that are there, and any mismatch fails
// the whole file.
class EvFileCodec {
public:
    static constexpr char kMagic[4] = {'\x96', '\x19', '\xE0', '\xBD'};
    static constexpr quint16 kVersion = 1;
    // A text field never takes more UTF-8 bytes than this.
    static constexpr quint32 kMaxTextBytes = 3 * EvFieldCatalog::kTextWidth;

    static QByteArray encode(const std::vector<const EvRecord*>& records);
    // Replaces records with the file's rows; on failure leaves it empty and
    // says why in error. Memory grows with the rows actually read, never
    // ahead of them from the row count the file claims.
    static bool decode(QByteArrayView bytes, EvRecordList& records, QString* error = nullptr);
    static bool decode(QByteArrayView bytes, std::vector<EvRecord>& records, QString* error = nullptr);
};
