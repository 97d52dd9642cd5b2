#pragma once

#include "platform/RegistryHive.h"

#include <QString>
#include <optional>

// The registry accessor that the settings store works through: one current
// key, typed reads and writes, and the error texts the settings store relies
// on ("Failed to create key %s", "Invalid data type for '%s'", "Failed to get
// data for '%s'", "Failed to set data for '%s'"). Failures return nullopt or
// false and leave their text in errorString().
class Registry {
public:
    explicit Registry(RegistryHive& hive);
    ~Registry(); // closes the current key

    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Closes the current key, then makes the key current; with canCreate it
    // is created first when missing. False when that fails, without an
    // error text.
    bool openKey(const QString& path, bool canCreate);
    // Creates the key when missing and leaves the current key alone.
    bool createKey(const QString& path);
    // Writes are kept by the hive until the key is closed; a failing flush
    // is reported like a failed write of the first value it held.
    bool closeKey();
    bool hasCurrentKey() const;

    // Absent value: the empty text. Cut at the first zero byte.
    std::optional<QString> readString(const QString& name);
    // The string value's bytes less its final zero byte, not cut at an
    // earlier zero: for the scrambled password, whose bytes may hold zeros.
    std::optional<QByteArray> readStringData(const QString& name);
    // Absent value: "Failed to get data for '%s'".
    std::optional<qint32> readInteger(const QString& name);
    std::optional<bool> readBool(const QString& name);

    bool writeString(const QString& name, const QString& text);
    bool writeStringData(const QString& name, const QByteArray& bytes);
    bool writeInteger(const QString& name, qint32 number);
    bool writeBool(const QString& name, bool flag);

    QString errorString() const;

private:
    bool fail(const QString& text);
    std::optional<RegistryValue> currentValue(const QString& name) const;
    std::optional<RegistryValue> readStringValue(const QString& name);
    bool writeValue(const QString& name, const RegistryValue& value);

    RegistryHive& m_hive;
    QString m_currentKey;
    bool m_hasKey = false;
    bool m_dirty = false;
    QString m_firstUnflushed;
    QString m_error;
};
