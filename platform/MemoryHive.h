#pragma once

#include "platform/HiveDocument.h"
#include "platform/RegistryHive.h"

#include <QStringList>

// A hive held in memory, for tests: it records the names written to it and
// can be told to fail key creation, writes from a named value on, or
// flushes.
class MemoryHive final : public RegistryHive {
public:
    void refresh() override;
    bool keyExists(const QString& key) const override;
    bool createKey(const QString& key) override;
    std::optional<RegistryValue> value(const QString& key, const QString& name) const override;
    bool setValue(const QString& key, const QString& name, const RegistryValue& value) override;
    bool flush() override;

    bool removeValue(const QString& key, const QString& name);
    QStringList valueNames(const QString& key) const;

    // The write of this value and every write after it fail.
    void failWritesFrom(const QString& name);
    void setKeyCreationFails(bool fails);
    void setFlushFails(bool fails);

    // Names of the values written successfully, in order, since the last
    // clearWriteLog().
    QStringList writeLog() const;
    void clearWriteLog();
    int flushCount() const;
    int refreshCount() const;
    bool hasUnflushedWrites() const;

private:
    HiveDocument m_document;
    QStringList m_writeLog;
    QString m_failFrom;
    bool m_writesFailing = false;
    bool m_keyCreationFails = false;
    bool m_flushFails = false;
    bool m_dirty = false;
    int m_flushCount = 0;
    int m_refreshCount = 0;
};
