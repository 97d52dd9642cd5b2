#pragma once

#include "platform/MemoryHive.h"
#include "settings/Settings.h"
#include "settings/SettingsTable.h"

#include <QList>
#include <QVariant>

// The 58 values as the tests expect them, written apart from the program's
// own table so that a wrong name, member, default or order there shows up.
struct SettingRow {
    const char* name;
    SettingMember member;
    QVariant defaultValue;
    QVariant otherValue; // distinct from the default and from every other row
};

const QList<SettingRow>& settingRows();
QStringList rowNames();
int rowIndex(const char* name);

QVariant memberValue(const Settings& settings, const SettingRow& row);
void setMember(Settings& settings, const SettingRow& row, const QVariant& value);
Settings settingsWithOtherValues();

// The value as the hive must hold it (the password scrambled).
RegistryValue storedForm(const SettingRow& row, const QVariant& value);
// Fills the key with every value in table order: all defaults, or all the
// other values.
void storeAll(MemoryHive& hive, bool otherValues);
