#include "platform/Registry.h"

#include <QtEndian>

namespace {

QString invalidType(const QString& name)
{
    return QStringLiteral("Invalid data type for '%1'").arg(name);
}

QString getDataFailed(const QString& name)
{
    return QStringLiteral("Failed to get data for '%1'").arg(name);
}

QString setDataFailed(const QString& name)
{
    return QStringLiteral("Failed to set data for '%1'").arg(name);
}

} // namespace

Registry::Registry(RegistryHive& hive)
    : m_hive(hive)
{
}

Registry::~Registry()
{
    closeKey();
}

bool Registry::openKey(const QString& path, bool canCreate)
{
    closeKey();
    // Another program (or a person with an editor) may have changed the
    // store since we last looked.
    m_hive.refresh();
    if (!m_hive.keyExists(path) && (!canCreate || !m_hive.createKey(path)))
        return false;
    m_currentKey = path;
    m_hasKey = true;
    return true;
}

bool Registry::createKey(const QString& path)
{
    m_hive.refresh();
    if (m_hive.keyExists(path) || m_hive.createKey(path))
        return true;
    // The user learns which file could not be written, and why.
    const QString why = m_hive.errorString();
    return fail(QStringLiteral("Failed to create key %1").arg(path) + (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why));
}

bool Registry::closeKey()
{
    m_hasKey = false;
    m_currentKey.clear();
    if (!m_dirty)
        return true;
    m_dirty = false;
    if (m_hive.flush())
        return true;
    return fail(setDataFailed(m_firstUnflushed));
}

bool Registry::hasCurrentKey() const
{
    return m_hasKey;
}

std::optional<RegistryValue> Registry::currentValue(const QString& name) const
{
    if (!m_hasKey)
        return std::nullopt;
    return m_hive.value(m_currentKey, name);
}

std::optional<RegistryValue> Registry::readStringValue(const QString& name)
{
    const auto value = currentValue(name);
    if (!value)
        return RegistryValue{RegType::Sz, QByteArray()};
    if (value->type != RegType::Sz && value->type != RegType::ExpandSz) {
        fail(invalidType(name));
        return std::nullopt;
    }
    return value;
}

std::optional<QString> Registry::readString(const QString& name)
{
    const auto value = readStringValue(name);
    if (!value)
        return std::nullopt;
    const qsizetype zero = value->data.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? value->data : value->data.left(zero));
}

std::optional<QByteArray> Registry::readStringData(const QString& name)
{
    auto value = readStringValue(name);
    if (!value)
        return std::nullopt;
    if (value->data.endsWith('\0'))
        value->data.chop(1);
    return value->data;
}

std::optional<qint32> Registry::readInteger(const QString& name)
{
    const auto value = currentValue(name);
    if (!value) {
        fail(getDataFailed(name));
        return std::nullopt;
    }
    if (value->type != RegType::DWord) {
        fail(invalidType(name));
        return std::nullopt;
    }
    if (value->data.size() != 4) {
        fail(getDataFailed(name));
        return std::nullopt;
    }
    return qFromLittleEndian<qint32>(value->data.constData());
}

std::optional<bool> Registry::readBool(const QString& name)
{
    const auto number = readInteger(name);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

bool Registry::writeString(const QString& name, const QString& text)
{
    return writeStringData(name, text.toUtf8());
}

bool Registry::writeStringData(const QString& name, const QByteArray& bytes)
{
    return writeValue(name, RegistryValue{RegType::Sz, bytes + '\0'});
}

bool Registry::writeInteger(const QString& name, qint32 number)
{
    QByteArray data(4, '\0');
    qToLittleEndian(number, data.data());
    return writeValue(name, RegistryValue{RegType::DWord, data});
}

bool Registry::writeBool(const QString& name, bool flag)
{
    return writeInteger(name, flag ? 1 : 0);
}

bool Registry::writeValue(const QString& name, const RegistryValue& value)
{
    if (!m_hasKey || !m_hive.setValue(m_currentKey, name, value))
        return fail(setDataFailed(name));
    if (!m_dirty) {
        m_dirty = true;
        m_firstUnflushed = name;
    }
    return true;
}

QString Registry::errorString() const
{
    return m_error;
}

bool Registry::fail(const QString& text)
{
    m_error = text;
    return false;
}
