/*
 * Holds the one table of 58 registry values that drives loading and saving, each row naming the
 * value, its storage kind, the Settings member it fills and a bitmask of the savers that write it,
 * plus a separate seven-row table for mail security. LoadSettings reads in row order. SaveSettings
 * writes the rows whose mask has its bit, also in row order. The clock, sticker and calendar
 * savers instead write fixed name lists, which are resolved to rows through find.
 */
#include "settings/SettingsTable.h"

namespace {

using K = SettingKind;
using S = Settings;
// Short aliases keep each row on one line; a value written by two savers ORs their bits, as
// ShowSticker, CalWL and CalWT do.
constexpr int SS = SavedBySettings;
constexpr int SC = SavedByClock;
constexpr int SK = SavedBySticker;
constexpr int SP = SavedByCalendar;

// Row order is the load order, and SettingsStore turns a row's position into its bit in the record
// of read values, so moving rows changes both. Each kind must match its member's type: Integer and
// Colour rows hold qint32 members, Boolean rows bool, String and ScrambledString rows QString.
const std::array<SettingEntry, SettingsTable::Count> kValues = {{
    {"Index", K::String, &S::Index, SS},
    {"Sound", K::Boolean, &S::Sound, SS},
    {"Show", K::Boolean, &S::Show, SS},
    {"SoundFile", K::String, &S::SoundFile, SS},
    {"EvNum", K::Integer, &S::EvNum, SS},
    {"Ding15", K::Boolean, &S::Ding15, SS},
    {"Ding30", K::Boolean, &S::Ding30, SS},
    {"Ding1h", K::Boolean, &S::Ding1h, SS},
    {"Repeat", K::Boolean, &S::Repeat, SS},
    {"15File", K::String, &S::v15File, SS},
    {"30File", K::String, &S::v30File, SS},
    {"1hFile", K::String, &S::v1hFile, SS},
    {"Sound15", K::Boolean, &S::Sound15, SS},
    {"Sound30", K::Boolean, &S::Sound30, SS},
    {"Sound1h", K::Boolean, &S::Sound1h, SS},
    {"User", K::String, &S::User, SS},
    {"Pas", K::ScrambledString, &S::Pas, SS},
    {"Server", K::String, &S::Server, SS},
    {"Port", K::Integer, &S::Port, SS},
    {"Timeout", K::Integer, &S::Timeout, SS},
    {"SyncServer", K::String, &S::SyncServer, SS},
    {"SyncPort", K::Integer, &S::SyncPort, SS},
    {"SyncTimeout", K::Integer, &S::SyncTimeout, SS},
    {"SMTPServer", K::String, &S::SMTPServer, SS},
    {"SMTPPort", K::Integer, &S::SMTPPort, SS},
    {"ReturnAddress", K::String, &S::ReturnAddress, SS},
    {"ClockLeft", K::Integer, &S::ClockLeft, SC},
    {"ClockTop", K::Integer, &S::ClockTop, SC},
    {"ClockVisible", K::Boolean, &S::ClockVisible, SC},
    {"ClockOnTop", K::Boolean, &S::ClockOnTop, SC},
    {"SecVisible", K::Boolean, &S::SecVisible, SC},
    {"24hour", K::Boolean, &S::v24hour, SC},
    {"ClockColor", K::Colour, &S::ClockColor, SC},
    {"ClockFSize", K::Integer, &S::ClockFSize, SC},
    {"ClockFName", K::String, &S::ClockFName, SC},
    {"ClockFColor", K::Colour, &S::ClockFColor, SC},
    {"ClockFB", K::Boolean, &S::ClockFB, SC},
    {"ClockFI", K::Boolean, &S::ClockFI, SC},
    {"ClockFU", K::Boolean, &S::ClockFU, SC},
    {"ClockFS", K::Boolean, &S::ClockFS, SC},
    {"StickerLeft", K::Integer, &S::StickerLeft, SK},
    {"StickerTop", K::Integer, &S::StickerTop, SK},
    {"StickerColor", K::Colour, &S::StickerColor, SK},
    {"StickerFSize", K::Integer, &S::StickerFSize, SK},
    {"StickerFName", K::String, &S::StickerFName, SK},
    {"StickerFColor", K::Colour, &S::StickerFColor, SK},
    {"StickerFB", K::Boolean, &S::StickerFB, SK},
    {"StickerFI", K::Boolean, &S::StickerFI, SK},
    {"StickerFU", K::Boolean, &S::StickerFU, SK},
    {"StickerFS", K::Boolean, &S::StickerFS, SK},
    {"StickerText", K::String, &S::StickerText, SS},
    {"ShowSticker", K::Boolean, &S::ShowSticker, SS | SK},
    {"Disable", K::Boolean, &S::Disable, SC},
    {"CalVis", K::Boolean, &S::CalVis, SC},
    {"CalWL", K::Integer, &S::CalWL, SC | SP},
    {"CalWT", K::Integer, &S::CalWT, SC | SP},
    {"BreakRC", K::Boolean, &S::BreakRC, SS},
    {"NotifyStyle", K::Integer, &S::NotifyStyle, SS},
}};

// Not reachable through find or saveOrder: SettingsStore walks this table on its own, apart from
// the 58.
const std::array<SettingEntry, SettingsTable::MailSecurityCount> kMailSecurity = {{
    {"Pop3Security", K::Integer, &S::Pop3Security, SS},
    {"SmtpSecurity", K::Integer, &S::SmtpSecurity, SS},
    {"SmtpAuth", K::Boolean, &S::SmtpAuth, SS},
    {"SmtpUser", K::String, &S::SmtpUser, SS},
    {"SmtpPas", K::ScrambledString, &S::SmtpPas, SS},
    {"Pop3CertSha256", K::String, &S::Pop3CertSha256, SS},
    {"SmtpCertSha256", K::String, &S::SmtpCertSha256, SS},
}};

// The clock, sticker and calendar savers write in orders of their own, not
// in table order.
const QList<const char*> kClockOrder = {
    "ClockLeft", "ClockTop", "ClockVisible", "ClockOnTop", "ClockColor", "ClockFSize",
    "ClockFName", "ClockFColor", "ClockFB", "ClockFI", "ClockFU", "ClockFS",
    "SecVisible", "24hour", "Disable", "CalVis", "CalWL", "CalWT",
};
// The eleven rows carrying the sticker bit, ShowSticker among them, in the sticker saver's own
// order.
const QList<const char*> kStickerOrder = {
    "StickerLeft", "StickerTop", "StickerColor", "ShowSticker", "StickerFName", "StickerFColor",
    "StickerFSize", "StickerFB", "StickerFI", "StickerFU", "StickerFS",
};
// CalWL and CalWT also appear in the clock list, so both the clock and the calendar savers write
// them.
const QList<const char*> kCalendarOrder = {"CalWL", "CalWT"};

// Each name must match a row of kValues exactly, case included: find returns nullptr otherwise,
// and that pointer would be appended as it is.
QList<const SettingEntry*> inOrder(const QList<const char*>& names)
{
    QList<const SettingEntry*> entries;
    for (const char* name : names)
        entries.append(SettingsTable::find(QString::fromLatin1(name)));
    return entries;
}

} // namespace

const std::array<SettingEntry, SettingsTable::Count>& SettingsTable::values()
{
    return kValues;
}

const std::array<SettingEntry, SettingsTable::MailSecurityCount>& SettingsTable::mailSecurityValues()
{
    return kMailSecurity;
}

const SettingEntry* SettingsTable::find(QStringView name)
{
    // Linear search over the 58 rows only, so mail security names are never found.
    for (const SettingEntry& entry : kValues) {
        if (name == QLatin1StringView(entry.name))
            return &entry;
    }
    return nullptr;
}

// Only the SaveSettings case reads the masks here; the other three use their name lists, which
// hold the same rows as their bits (18 for the clock, 11 for the sticker, 2 for the calendar).
// SaveSettings gets the 30 rows with its bit: Index through ReturnAddress, then StickerText,
// ShowSticker, BreakRC and NotifyStyle.
QList<const SettingEntry*> SettingsTable::saveOrder(SettingSaver saver)
{
    switch (saver) {
    case SavedByClock:
        return inOrder(kClockOrder);
    case SavedBySticker:
        return inOrder(kStickerOrder);
    case SavedByCalendar:
        return inOrder(kCalendarOrder);
    case SavedBySettings:
        // Falls out of the switch into the mask filter below.
        break;
    }
    QList<const SettingEntry*> entries;
    for (const SettingEntry& entry : kValues) {
        if (entry.savers & SavedBySettings)
            entries.append(&entry);
    }
    return entries;
}
