#pragma once

#include "settings/Settings.h"

#include <QList>
#include <QStringView>
#include <array>
#include <variant>

enum class SettingKind { String, Integer, Boolean, Colour, ScrambledString };

// Which save operations write a value.
enum SettingSaver : int {
    SavedBySettings = 1, // SaveSettings
    SavedByClock = 2, // SaveClockSettings
    SavedBySticker = 4, // SaveStickerSettings
    SavedByCalendar = 8, // SaveCalendarPosition
};

using SettingMember = std::variant<QString Settings::*, qint32 Settings::*, bool Settings::*>;

// One registry value: its name, how it is stored, the member that holds it
// and the savers that write it.
struct SettingEntry {
    const char* name;
    SettingKind kind;
    SettingMember member;
    int savers;
};

// The 58 values once, in the order LoadSettings reads them. It drives the
// load and all four savers.
class SettingsTable {
public:
    static constexpr int Count = 58;

    static const std::array<SettingEntry, Count>& values();
    static const SettingEntry* find(QStringView name);
    // The mail security values, read and written apart from the 57: each
    // only when present, so that a hive without them reads as before.
    static constexpr int MailSecurityCount = 7;
    static const std::array<SettingEntry, MailSecurityCount>& mailSecurityValues();
    // The values a saver writes, in the order it writes them: table order
    // for SaveSettings, the saver's own fixed order for the others.
    static QList<const SettingEntry*> saveOrder(SettingSaver saver);
};
