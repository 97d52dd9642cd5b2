#include "platform/MemoryHive.h"

void MemoryHive::refresh()
{
    ++m_refreshCount;
}

bool MemoryHive::keyExists(const QString& key) const
{
    return m_document.hasKey(key);
}

bool MemoryHive::createKey(const QString& key)
{
    if (m_keyCreationFails)
        return false;
    return m_document.addKey(key);
}

std::optional<RegistryValue> MemoryHive::value(const QString& key, const QString& name) const
{
    return m_document.value(key, name);
}

bool MemoryHive::setValue(const QString& key, const QString& name, const RegistryValue& value)
{
    if (!m_failFrom.isEmpty() && name.compare(m_failFrom, Qt::CaseInsensitive) == 0)
        m_writesFailing = true;
    if (m_writesFailing || !m_document.setValue(key, name, value))
        return false;
    m_writeLog.append(name);
    m_dirty = true;
    return true;
}

bool MemoryHive::flush()
{
    ++m_flushCount;
    if (m_flushFails)
        return false;
    m_dirty = false;
    return true;
}

bool MemoryHive::removeValue(const QString& key, const QString& name)
{
    return m_document.removeValue(key, name);
}

QStringList MemoryHive::valueNames(const QString& key) const
{
    return m_document.valueNames(key);
}

void MemoryHive::failWritesFrom(const QString& name)
{
    m_failFrom = name;
    m_writesFailing = false;
}

void MemoryHive::setKeyCreationFails(bool fails)
{
    m_keyCreationFails = fails;
}

void MemoryHive::setFlushFails(bool fails)
{
    m_flushFails = fails;
}

QStringList MemoryHive::writeLog() const
{
    return m_writeLog;
}

void MemoryHive::clearWriteLog()
{
    m_writeLog.clear();
}

int MemoryHive::flushCount() const
{
    return m_flushCount;
}

int MemoryHive::refreshCount() const
{
    return m_refreshCount;
}

bool MemoryHive::hasUnflushedWrites() const
{
    return m_dirty;
}
