#pragma once

#include "settings/Settings.h"
#include "settings/SettingsTable.h"
#include "settings/UserMessages.h"

#include <QByteArray>
#include <QString>

#include <bitset>
#include <optional>

class Registry;
class RegistryHive;

// Moves the settings to and from their registry key. Each operation opens
// its own accessor on the key and releases it before returning. Failures
// other than those named below are swallowed here, with a warning on
// standard error; the bool results are for callers that care.
class SettingsStore {
public:
    static const QString KeyPath; // "Software\Tamberlin Software\Kalvex!"

    SettingsStore(RegistryHive& hive, UserMessages& messages);

    // Reads all 58 values into settings, stopping at the first that cannot
    // be read; the rest keep what settings held. A missing key is created
    // and filled from settings. False, with errorString() "Failed to create
    // key ...", only when the key can neither be opened nor created.
    //
    // After a load that stopped, the savers write a value that was not read
    // only when the key lacks it or it differs from what the load left in
    // memory (the user changed it): stored values that were never read are
    // not replaced by defaults. After a whole load every saver writes all of
    // its values.
    bool LoadSettings(Settings& settings);
    // Writes the general values; tells the user through registryError()
    // when the key can neither be opened nor created.
    bool SaveSettings(const Settings& settings);
    // The clock font name comes from the clock itself: its font dialog does
    // not update the ClockFName member.
    bool SaveClockSettings(const Settings& settings, const QString& clockFontName);
    bool SaveStickerSettings(const Settings& settings, const QString& stickerFontName);
    bool SaveCalendarPosition(const Settings& settings);

    QString errorString() const;

private:
    bool readAll(Registry& registry, Settings& settings);
    bool writeAll(Registry& registry, const QList<const SettingEntry*>& entries, const Settings& settings,
                  const QByteArray& scrambledPas);
    void readMailSecurity(Registry& registry, Settings& settings);
    bool writeMailSecurity(Registry& registry, const Settings& settings);
    bool mayWrite(const SettingEntry& entry, const Settings& settings) const;
    void markWritten(const SettingEntry& entry);
    bool saveToExistingKey(SettingSaver saver, const Settings& settings, const char* operation);

    RegistryHive& m_hive;
    UserMessages& m_messages;
    QString m_error;
    // Set after a load that stopped: which values this run read or wrote,
    // and the settings as that load left them.
    std::optional<std::bitset<SettingsTable::Count>> m_known;
    Settings m_afterLoad;
};
