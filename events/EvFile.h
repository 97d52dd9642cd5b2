#pragma once

#include "events/EvRecord.h"

#include <QString>

#include <vector>

// An event file on disk. Reading takes the whole file and decodes it;
// writing replaces the file atomically (a temporary file in the same folder,
// flushed to the disk, then renamed over the old one), so a failed or
// interrupted write leaves the previous file whole.
class EvFile {
public:
    enum class ReadStatus {
        Ok,
        CannotOpen, // missing, no access, or not a regular file
        Damaged, // opened, but not a valid event file
    };

    // Larger files are refused rather than read into memory.
    static constexpr qint64 kMaxFileSize = qint64(1) << 30;

    static ReadStatus read(const QString& path, std::vector<EvRecord>& records, QString* error = nullptr);
    static bool write(const QString& path, const std::vector<const EvRecord*>& records, QString* error = nullptr);
    // Writes bytes with the same atomic replacement.
    static bool writeBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);
};
