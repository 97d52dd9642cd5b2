#pragma once

// Helpers shared by the hive-file tests.
#include "platform/RegistryValue.h"
#include "tests/common/FileContents.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

inline const QString kKey = QStringLiteral("Software\\Tamberlin Software\\Kalvex!");
inline const QByteArray kHeader = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Tamberlin Software\\Kalvex!]\n";

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline RegistryValue sz(const QByteArray& text)
{
    return RegistryValue{RegType::Sz, text + '\0'};
}

inline RegistryValue dword(quint32 number)
{
    QByteArray data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = char((number >> (8 * i)) & 0xFF);
    return RegistryValue{RegType::DWord, data};
}

class FileHiveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path() const { return m_dir.filePath(QStringLiteral("registry.reg")); }

    QTemporaryDir m_dir;
};
