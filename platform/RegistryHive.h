#pragma once

#include "platform/RegistryValue.h"

#include <QString>
#include <optional>

// The storage under the registry accessor: keys (paths such as
// "Software\Tamberlin Software\Kalvex!", compared without regard to case) that
// hold named values. FileHive keeps them in a file, MemoryHive in memory for
// tests.
class RegistryHive {
public:
    virtual ~RegistryHive() = default;

    // Picks up changes made to the backing store since the last look (a hand
    // edit of the hive file); called when an accessor opens a key.
    virtual void refresh() = 0;
    virtual bool keyExists(const QString& key) const = 0;
    // Creates the key and makes it durable at once; false when that is
    // impossible (for example a folder that cannot be written).
    virtual bool createKey(const QString& key) = 0;
    virtual std::optional<RegistryValue> value(const QString& key, const QString& name) const = 0;
    // Changes the value in memory; flush() makes the changes durable.
    virtual bool setValue(const QString& key, const QString& name, const RegistryValue& value) = 0;
    virtual bool flush() = 0;
    // Why the last write failed, naming the file and the system's reason;
    // empty when the store has nothing to say.
    virtual QString errorString() const { return {}; }
};
