/*
 * Reads and writes the settings struct against one registry key, value by value, driven by the
 * SettingsTable entries: readValue and writeValue map each entry's kind to a typed registry call
 * through its member pointer. LoadSettings either reads every value or, when the key is missing,
 * creates it and writes all 58 from the settings passed in. A load that stops early records in
 * m_known which values were read, and in m_afterLoad the settings it left. From then on mayWrite
 * holds back unread values the hive still stores unless memory differs, and markWritten widens
 * that record after each write. The seven mail security values bypass this record and are read or
 * written only when present or set.
 */
#include "settings/SettingsStore.h"

#include "platform/Registry.h"
#include "settings/Encryptit.h"

#include <QDebug>

namespace {

// The Pas password is scrambled once per load or save and handed down to writeValue, which uses it
// for the Pas entry; the other scrambled entry is scrambled where it is written.
QByteArray scrambledPassword(const Settings& settings)
{
    return Encrypt(settings.Pas.toUtf8(), PasswordKey);
}

// The member is changed only on a successful read, so a failed read leaves it as it was; the
// result says whether the value was read. std::get needs each entry's kind to match its member's
// type in the table.
bool readValue(Registry& registry, const SettingEntry& entry, Settings& settings)
{
    const QString name = QLatin1StringView(entry.name);
    switch (entry.kind) {
    case SettingKind::String: {
        const auto text = registry.readString(name);
        if (text)
            settings.*std::get<QString Settings::*>(entry.member) = *text;
        return text.has_value();
    }
    case SettingKind::ScrambledString: {
        // The whole stored bytes: a scrambled byte may be zero.
        const auto bytes = registry.readStringData(name);
        if (bytes)
            settings.*std::get<QString Settings::*>(entry.member) = QString::fromUtf8(Decrypt(*bytes, PasswordKey));
        return bytes.has_value();
    }
    case SettingKind::Integer:
    case SettingKind::Colour: {
        const auto number = registry.readInteger(name);
        if (number)
            settings.*std::get<qint32 Settings::*>(entry.member) = *number;
        return number.has_value();
    }
    case SettingKind::Boolean: {
        const auto flag = registry.readBool(name);
        if (flag)
            settings.*std::get<bool Settings::*>(entry.member) = *flag;
        return flag.has_value();
    }
    }
    // Reached only for a kind outside the switch, which then counts as unread.
    return false;
}

bool writeValue(Registry& registry, const SettingEntry& entry, const Settings& settings, const QByteArray& scrambledPas)
{
    const QString name = QLatin1StringView(entry.name);
    switch (entry.kind) {
    case SettingKind::String:
        return registry.writeString(name, settings.*std::get<QString Settings::*>(entry.member));
    case SettingKind::ScrambledString:
        // Pas takes the bytes the caller scrambled; any other scrambled member, such as SmtpPas,
        // is scrambled here. Callers passing an empty scrambledPas never reach the Pas branch,
        // because neither their save orders nor the mail security table contain Pas.
        if (std::get<QString Settings::*>(entry.member) != &Settings::Pas)
            return registry.writeStringData(
                name, Encrypt((settings.*std::get<QString Settings::*>(entry.member)).toUtf8(), PasswordKey));
        return registry.writeStringData(name, scrambledPas);
    case SettingKind::Integer:
    case SettingKind::Colour:
        return registry.writeInteger(name, settings.*std::get<qint32 Settings::*>(entry.member));
    case SettingKind::Boolean:
        return registry.writeBool(name, settings.*std::get<bool Settings::*>(entry.member));
    }
    return false;
}

// All 58 entries in table order, used when a missing key is created and filled.
QList<const SettingEntry*> allValues()
{
    QList<const SettingEntry*> entries;
    for (const SettingEntry& entry : SettingsTable::values())
        entries.append(&entry);
    return entries;
}

} // namespace

const QString SettingsStore::KeyPath = QStringLiteral("Software\\Tamberlin Software\\Kalvex!");

SettingsStore::SettingsStore(RegistryHive& hive, UserMessages& messages)
    : m_hive(hive)
    , m_messages(messages)
{
}

QString SettingsStore::errorString() const
{
    return m_error;
}

bool SettingsStore::LoadSettings(Settings& settings)
{
    // Scrambled before anything is read: a key created below gets the
    // password the settings held on entry.
    const QByteArray scrambledPas = scrambledPassword(settings);
    // A new load forgets what an earlier stopped load recorded; readAll sets the record again only
    // if this load stops too.
    m_known.reset();
    Registry registry(m_hive);
    if (registry.openKey(KeyPath, false)) {
        // readAll's result is not checked: a load that stops still returns true, with the unread
        // values left as they were and the stop only logged.
        readAll(registry, settings);
        readMailSecurity(registry, settings);
        registry.closeKey();
        return true;
    }
    if (!registry.createKey(KeyPath)) {
        m_error = registry.errorString();
        return false;
    }
    registry.openKey(KeyPath, false);
    // Filling the new key is best effort: a failure is logged and the load still reports success.
    if (!writeAll(registry, allValues(), settings, scrambledPas) || !registry.closeKey())
        qWarning().noquote() << "LoadSettings: default settings not stored:" << registry.errorString();
    return true;
}

bool SettingsStore::SaveSettings(const Settings& settings)
{
    const QByteArray scrambledPas = scrambledPassword(settings);
    Registry registry(m_hive);
    if (!registry.openKey(KeyPath, true)) {
        m_error = QStringLiteral("Failed to create key %1").arg(KeyPath);
        m_messages.registryError();
        return false;
    }
    // Mail security is written only after every general value succeeded; a failing general write
    // skips it.
    if (writeAll(registry, SettingsTable::saveOrder(SavedBySettings), settings, scrambledPas)
        && writeMailSecurity(registry, settings) && registry.closeKey())
        return true;
    m_error = registry.errorString();
    qWarning().noquote() << "SaveSettings: stopped:" << m_error;
    return false;
}

bool SettingsStore::SaveClockSettings(const Settings& settings, const QString& clockFontName)
{
    // A copy, so the caller's settings keep their own font name.
    Settings toSave = settings;
    toSave.ClockFName = clockFontName;
    return saveToExistingKey(SavedByClock, toSave, "SaveClockSettings");
}

bool SettingsStore::SaveStickerSettings(const Settings& settings, const QString& stickerFontName)
{
    Settings toSave = settings;
    toSave.StickerFName = stickerFontName;
    return saveToExistingKey(SavedBySticker, toSave, "SaveStickerSettings");
}

bool SettingsStore::SaveCalendarPosition(const Settings& settings)
{
    return saveToExistingKey(SavedByCalendar, settings, "SaveCalendarPosition");
}

bool SettingsStore::saveToExistingKey(SettingSaver saver, const Settings& settings, const char* operation)
{
    // These savers never create the key, and a key that cannot be opened is
    // not reported to the user: nothing is written.
    Registry registry(m_hive);
    if (!registry.openKey(KeyPath, false)) {
        m_error = QStringLiteral("Failed to open key %1").arg(KeyPath);
        qWarning().noquote() << QLatin1StringView(operation) + u':' << m_error;
        return false;
    }
    // An empty scrambledPas is enough: none of the clock, sticker or calendar orders contains Pas.
    if (writeAll(registry, SettingsTable::saveOrder(saver), settings, QByteArray()) && registry.closeKey())
        return true;
    m_error = registry.errorString();
    qWarning().noquote() << QLatin1StringView(operation) + u':' << "stopped:" << m_error;
    return false;
}

bool SettingsStore::readAll(Registry& registry, Settings& settings)
{
    const auto& values = SettingsTable::values();
    for (size_t i = 0; i < values.size(); ++i) {
        // The first value that cannot be read ends the reading; it and all
        // after it keep what the settings held.
        if (!readValue(registry, values[i], settings)) {
            // Example: if index 10 (30File) fails, bits 0 to 9 are set and 30File onwards stay
            // unknown, so later saves keep their stored values unless the user changed them.
            m_error = registry.errorString();
            qWarning().noquote() << "LoadSettings: stopped:" << m_error;
            m_known.emplace();
            for (size_t read = 0; read < i; ++read)
                m_known->set(read);
            // Taken after the partial read, so mayWrite compares unread values against what memory
            // held for them when the load ended.
            m_afterLoad = settings;
            return false;
        }
    }
    return true;
}

bool SettingsStore::writeAll(Registry& registry, const QList<const SettingEntry*>& entries, const Settings& settings,
                             const QByteArray& scrambledPas)
{
    // The first failing write ends the writing.
    for (const SettingEntry* entry : entries) {
        // A skipped value does not end the loop; only a failing write does, leaving the later
        // entries unwritten.
        if (!mayWrite(*entry, settings))
            continue;
        if (!writeValue(registry, *entry, settings, scrambledPas))
            return false;
        // Once written, a value counts as known, so every later saver writes it without comparing.
        markWritten(*entry);
    }
    return true;
}

bool SettingsStore::mayWrite(const SettingEntry& entry, const Settings& settings) const
{
    // The entry's index comes from pointer difference, so entry must point into values(), as all
    // of saveOrder's entries do. No record means the last load was whole, and every value is
    // written.
    if (!m_known || m_known->test(size_t(&entry - SettingsTable::values().data())))
        return true;
    // Never read, but nothing stored to lose: writing it repairs the key.
    if (!m_hive.value(KeyPath, QLatin1StringView(entry.name)))
        return true;
    // Example: after a stopped load left Port at 110, saving 110 skips it and the stored number
    // stays; saving 995 writes it.
    return std::visit([&](auto member) { return settings.*member != m_afterLoad.*member; }, entry.member);
}

void SettingsStore::markWritten(const SettingEntry& entry)
{
    if (m_known)
        m_known->set(size_t(&entry - SettingsTable::values().data()));
}

void SettingsStore::readMailSecurity(Registry& registry, Settings& settings)
{
    // Each on its own: a missing or unreadable one keeps its default.
    for (const SettingEntry& entry : SettingsTable::mailSecurityValues()) {
        // Presence is checked in the hive first, so an absent value is no failure and keeps its
        // default.
        if (m_hive.value(KeyPath, QLatin1StringView(entry.name)) && !readValue(registry, entry, settings))
            qWarning().noquote() << "LoadSettings:" << entry.name << "not read:" << registry.errorString();
    }
}

bool SettingsStore::writeMailSecurity(Registry& registry, const Settings& settings)
{
    // Written once stored or set, so a hive that never had them stays as
    // it was.
    const Settings defaults;
    for (const SettingEntry& entry : SettingsTable::mailSecurityValues()) {
        const bool set = std::visit([&](auto member) { return settings.*member != defaults.*member; }, entry.member);
        if (!set && !m_hive.value(KeyPath, QLatin1StringView(entry.name)))
            continue;
        // These writes are not recorded in m_known, which covers only the 58 table values.
        if (!writeValue(registry, entry, settings, QByteArray()))
            return false;
    }
    return true;
}
