/*
 * Builds the tests' own table of settings, written separately from the program's table, and the
 * helpers that read it, copy it into a Settings object and lay it out in a hive. Each row pairs a
 * registry value name with a pointer to a Settings member, a default and a second value.
 * memberValue and setMember reach the member through std::visit on that pointer. storedForm gives
 * the bytes a value must have in the hive: strings as NUL-terminated UTF-8, the Pas row scrambled
 * first, and ints and bools as four little-endian bytes. storeAll writes every row under
 * SettingsStore::KeyPath in table order, so rowNames() matches the hive's value names.
 */
#include "SettingRows.h"

#include "settings/Encryptit.h"
#include "settings/SettingsStore.h"

#include <QtEndian>

namespace {

QVariant text(const char* value)
{
    // Decodes as UTF-8, so a row such as "s3cret pässword" keeps its non-ASCII characters, and the
    // QVariant holds a QString, which is the type storedForm tests for.
    return QString::fromUtf8(value);
}

} // namespace

const QList<SettingRow>& settingRows()
{
    using S = Settings;
    // Built once, on the first call, and shared by reference after that. Row order matters:
    // rowNames, rowIndex and storeAll all follow it, and a test compares the hive's value names
    // with this order.
    static const QList<SettingRow> rows = {
        {"Index", &S::Index, text("ANameIndex"), text("ADateIndex")},
        {"Sound", &S::Sound, true, false},
        {"Show", &S::Show, true, false},
        {"SoundFile", &S::SoundFile, text(""), text("/snd/notify.wav")},
        {"EvNum", &S::EvNum, 0, 12},
        {"Ding15", &S::Ding15, false, true},
        {"Ding30", &S::Ding30, false, true},
        {"Ding1h", &S::Ding1h, false, true},
        {"Repeat", &S::Repeat, false, true},
        {"15File", &S::v15File, text(""), text("/snd/15.wav")},
        {"30File", &S::v30File, text(""), text("/snd/30.wav")},
        {"1hFile", &S::v1hFile, text(""), text("/snd/1h.wav")},
        {"Sound15", &S::Sound15, false, true},
        {"Sound30", &S::Sound30, false, true},
        {"Sound1h", &S::Sound1h, false, true},
        {"User", &S::User, text(""), text("anna")},
        {"Pas", &S::Pas, text(""), text("s3cret pässword")},
        {"Server", &S::Server, text(""), text("pop.example.org")},
        {"Port", &S::Port, 110, 995},
        {"Timeout", &S::Timeout, 3, 7},
        {"SyncServer", &S::SyncServer, text(""), text("time.example.org")},
        {"SyncPort", &S::SyncPort, 37, 3737},
        {"SyncTimeout", &S::SyncTimeout, 3, 9},
        {"SMTPServer", &S::SMTPServer, text(""), text("smtp.example.org")},
        {"SMTPPort", &S::SMTPPort, 25, 587},
        {"ReturnAddress", &S::ReturnAddress, text(""), text("anna@example.org")},
        {"ClockLeft", &S::ClockLeft, 0, 640},
        {"ClockTop", &S::ClockTop, 0, -20},
        {"ClockVisible", &S::ClockVisible, false, true},
        {"ClockOnTop", &S::ClockOnTop, false, true},
        {"SecVisible", &S::SecVisible, true, false},
        {"24hour", &S::v24hour, true, false},
        {"ClockColor", &S::ClockColor, 65280, 0x00112233},
        {"ClockFSize", &S::ClockFSize, 14, 22},
        {"ClockFName", &S::ClockFName, text("Arial"), text("DejaVu Sans")},
        {"ClockFColor", &S::ClockFColor, 0, 0x000000FF},
        {"ClockFB", &S::ClockFB, false, true},
        {"ClockFI", &S::ClockFI, false, true},
        {"ClockFU", &S::ClockFU, false, true},
        {"ClockFS", &S::ClockFS, false, true},
        {"StickerLeft", &S::StickerLeft, 0, 300},
        {"StickerTop", &S::StickerTop, 0, 400},
        {"StickerColor", &S::StickerColor, 65280, 0x0000FFFF},
        {"StickerFSize", &S::StickerFSize, 14, 9},
        {"StickerFName", &S::StickerFName, text("Arial"), text("Liberation Serif")},
        {"StickerFColor", &S::StickerFColor, 0, 0x00FF0000},
        {"StickerFB", &S::StickerFB, false, true},
        {"StickerFI", &S::StickerFI, false, true},
        {"StickerFU", &S::StickerFU, false, true},
        {"StickerFS", &S::StickerFS, false, true},
        {"StickerText", &S::StickerText, text(""), text("Buy milk\r\nCall Bob")},
        {"ShowSticker", &S::ShowSticker, false, true},
        {"Disable", &S::Disable, false, true},
        {"CalVis", &S::CalVis, false, true},
        {"CalWL", &S::CalWL, 0, 100},
        {"CalWT", &S::CalWT, 0, 200},
        {"BreakRC", &S::BreakRC, false, true},
        {"NotifyStyle", &S::NotifyStyle, 0, 2},
    };
    return rows;
}

QStringList rowNames()
{
    QStringList names;
    // Names come out in table order, so the list can be compared directly with the value names a
    // hive reports.
    for (const SettingRow& row : settingRows())
        names.append(QString::fromLatin1(row.name));
    return names;
}

int rowIndex(const char* name)
{
    // Rebuilds the name list on every call. A name not in the table gives -1.
    return int(rowNames().indexOf(QString::fromLatin1(name)));
}

QVariant memberValue(const Settings& settings, const SettingRow& row)
{
    // The variant holds one concrete pointer-to-member type, and visit picks it, so the QVariant
    // carries the member's own type, such as bool for Sound.
    return std::visit([&](auto member) { return QVariant::fromValue(settings.*member); }, row.member);
}

void setMember(Settings& settings, const SettingRow& row, const QVariant& value)
{
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(settings.*member)>;
            // If the QVariant cannot be converted, value<T>() yields a default-constructed T.
            settings.*member = value.value<T>();
        },
        row.member);
}

Settings settingsWithOtherValues()
{
    // Starts from a default Settings object, so members that have no row keep their defaults.
    Settings settings;
    for (const SettingRow& row : settingRows())
        setMember(settings, row, row.otherValue);
    return settings;
}

RegistryValue storedForm(const SettingRow& row, const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        QByteArray bytes = value.toString().toUtf8();
        // Only the row named Pas is scrambled, matched by name and not by member.
        if (qstrcmp(row.name, "Pas") == 0)
            bytes = Encrypt(bytes, PasswordKey);
        // The NUL is appended after scrambling, so zero bytes that the scrambling produces stay
        // inside the data.
        return RegistryValue{RegType::Sz, bytes + '\0'};
    }
    QByteArray data(4, '\0');
    // Bools become 1 or 0, and everything else goes through toInt. For example, Port 995 (0x3E3)
    // gives e3 03 00 00, and ClockTop -20 gives ec ff ff ff.
    qToLittleEndian<qint32>(value.typeId() == QMetaType::Bool ? (value.toBool() ? 1 : 0) : value.toInt(), data.data());
    return RegistryValue{RegType::DWord, data};
}

void storeAll(MemoryHive& hive, bool otherValues)
{
    // The key has to exist before values can be set in it.
    hive.createKey(SettingsStore::KeyPath);
    for (const SettingRow& row : settingRows()) {
        const QVariant& value = otherValues ? row.otherValue : row.defaultValue;
        hive.setValue(SettingsStore::KeyPath, QString::fromLatin1(row.name), storedForm(row, value));
    }
    // Clears the hive's write log after the fill, so that a test's later checks on the log see
    // only what happens after this.
    hive.clearWriteLog();
}
