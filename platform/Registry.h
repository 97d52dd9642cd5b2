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

    bool openKey(const QString& path, bool canCreate);
    bool createKey(const QString& path);
    void closeKey();
    bool hasCurrentKey() const;

    std::optional<QString> readString(const QString& name);
    // The string value's bytes less its final zero byte, not cut at an
    // earlier zero: for the scrambled password, whose bytes may hold zeros.
    std::optional<QByteArray> readStringData(const QString& name);
    std::optional<qint32> readInteger(const QString& name);
    std::optional<bool> readBool(const QString& name);

    bool writeString(const QString& name, const QString& text);
    bool writeStringData(const QString& name, const QByteArray& bytes);
    bool writeInteger(const QString& name, qint32 number);
    bool writeBool(const QString& name, bool flag);

    QString errorString() const;

private:
    bool fail(const QString& text);

    RegistryHive& m_hive;
    QString m_currentKey;
    bool m_dirty = false;
    QString m_error;
};
