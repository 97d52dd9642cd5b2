#pragma once

#include <QByteArray>
#include <QtGlobal>

// Value types as the settings store knows them; the numbers are the ones the
// hive file shows in hex(N): so a person can tell them apart.
enum class RegType : quint32 {
    None = 0,
    Sz = 1,
    ExpandSz = 2,
    Binary = 3,
    DWord = 4,
    MultiSz = 7,
};

// One named value: its type and its raw bytes. A string is stored as its
// UTF-8 bytes followed by one zero byte; a DWord as 4 little-endian bytes.
struct RegistryValue {
    RegType type = RegType::None;
    QByteArray data;

    bool operator==(const RegistryValue&) const = default;
};
