// LoadSettings and the four savers: what they read and write, in which
// order, and where they stop.
#include "RecordingUserMessages.h"
#include "SettingRows.h"

#include "platform/FileHive.h"
#include "platform/MemoryHive.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// SettingsStore reads and writes its values under this key, as the hive lookups below show, and
// the expected error texts repeat it character for character.
const QString kKey = QStringLiteral("Software\\Tamberlin Software\\Kalvex!");

// Each test gets an empty in-memory hive and a store bound to it; tests that need a pre-filled
// hive build their own hive and store.
class SettingsStoreTest : public ::testing::Test {
protected:
    MemoryHive m_hive;
    RecordingUserMessages m_messages;
    // Declared after m_hive and m_messages so both exist when the store is built from them; moving
    // this member above them would hand the store unconstructed objects.
    SettingsStore m_store {m_hive, m_messages};
};

// The load tests tell defaults from loaded values by comparing against row.defaultValue, so a
// default-constructed Settings must already hold every one of them.
TEST_F(SettingsStoreTest, MembersStartAtTheirDefaults)
{
    const Settings settings;
    for (const SettingRow& row : settingRows())
        EXPECT_EQ(memberValue(settings, row), row.defaultValue) << row.name;
}

// With no key present, LoadSettings keeps the defaults, writes every row back in table order and
// flushes before returning.
TEST_F(SettingsStoreTest, FirstLoadCreatesTheKeyWithEveryDefaultInOrder)
{
    Settings settings;
    ASSERT_TRUE(m_store.LoadSettings(settings));
    EXPECT_EQ(settings, Settings());
    EXPECT_EQ(m_hive.valueNames(kKey), rowNames());
    for (const SettingRow& row : settingRows())
        EXPECT_EQ(m_hive.value(kKey, QString::fromLatin1(row.name)), storedForm(row, row.defaultValue)) << row.name;
    // Pas is checked in raw form: an empty password is stored as an Sz value whose payload is a
    // single terminating zero byte.
    EXPECT_EQ(m_hive.value(kKey, QStringLiteral("Pas")), (RegistryValue{RegType::Sz, QByteArray("\0", 1)}));
    EXPECT_FALSE(m_hive.hasUnflushedWrites());
    EXPECT_EQ(m_messages.registryErrors, 0);
}

// For each row in turn, all rows are stored at their defaults, that one row is replaced by its
// otherValue, and the hive is loaded. Only that member may change, which catches two values read
// into the same member.
TEST_F(SettingsStoreTest, EachValueLoadsIntoItsOwnMember)
{
    const QList<SettingRow>& rows = settingRows();
    for (qsizetype changed = 0; changed < rows.size(); ++changed) {
        SCOPED_TRACE(rows[changed].name);
        MemoryHive hive;
        storeAll(hive, false);
        hive.setValue(kKey, QString::fromLatin1(rows[changed].name),
                      storedForm(rows[changed], rows[changed].otherValue));
        SettingsStore store(hive, m_messages);
        Settings settings;
        ASSERT_TRUE(store.LoadSettings(settings));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QVariant& expected = i == changed ? rows[i].otherValue : rows[i].defaultValue;
            EXPECT_EQ(memberValue(settings, rows[i]), expected) << rows[i].name;
        }
    }
}

// One damaged stored value, either replaced by `stored` or deleted, and what its member should
// load as.
struct DamageCase {
    const char* label;
    const char* name;
    std::optional<RegistryValue> stored; // nullopt: the value is deleted
    QVariant readsAs; // invalid: reading stops at this value
};

// Every row starts at its otherValue and one value is damaged. With readsAs invalid, the damaged
// row and every later row keep their defaults. For example, Port stored as a string leaves Port
// and all rows after it at their defaults. With readsAs valid, only the damaged row differs:
// "an\0na\0" for User loads as "an", and the rows after it still load their otherValue.
TEST_F(SettingsStoreTest, ReadingStopsAtTheFirstValueThatFails)
{
    // Four bytes, the payload size of a DWord, reused below as a payload of the wrong type.
    const QByteArray one("\x01\0\0\0", 4);
    const DamageCase cases[] = {
        {"Port stored as a string", "Port", RegistryValue{RegType::Sz, QByteArray("110\0", 4)}, {}},
        {"ClockOnTop deleted", "ClockOnTop", std::nullopt, {}},
        {"colour deleted", "ClockColor", std::nullopt, {}},
        {"integer of two bytes", "EvNum", RegistryValue{RegType::DWord, QByteArray("\x01\0", 2)}, {}},
        {"string stored as a number", "SoundFile", RegistryValue{RegType::DWord, one}, {}},
        {"password stored as a number", "Pas", RegistryValue{RegType::DWord, one}, {}},
        {"last value binary", "NotifyStyle", RegistryValue{RegType::Binary, one}, {}},
        {"NotifyStyle absent, as before it existed", "NotifyStyle", std::nullopt, {}},
        {"ClockFName deleted reads empty", "ClockFName", std::nullopt, QString("")},
        {"first value deleted reads empty", "Index", std::nullopt, QString("")},
        {"password deleted reads empty", "Pas", std::nullopt, QString("")},
        {"expandable string reads", "StickerText", RegistryValue{RegType::ExpandSz, QByteArray("%HOME%\0", 7)},
         QString("%HOME%")},
        {"string cut at its first zero", "User", RegistryValue{RegType::Sz, QByteArray("an\0na\0", 6)}, QString("an")},
    };
    const QList<SettingRow>& rows = settingRows();
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryHive hive;
        storeAll(hive, true);
        if (c.stored)
            hive.setValue(kKey, QString::fromLatin1(c.name), *c.stored);
        else
            hive.removeValue(kKey, QString::fromLatin1(c.name));
        SettingsStore store(hive, m_messages);
        Settings settings;
        ASSERT_TRUE(store.LoadSettings(settings));
        // Guards against a case name that is not in the table, which would make the index
        // comparisons below meaningless.
        const int damaged = rowIndex(c.name);
        ASSERT_GE(damaged, 0);
        for (int i = 0; i < rows.size(); ++i) {
            // Rows before the damaged one always load their otherValue; the two branches below
            // cover the damaged row and the rows after it.
            QVariant expected = rows[i].otherValue;
            if (i == damaged && c.readsAs.isValid())
                expected = c.readsAs;
            else if (i >= damaged && !c.readsAs.isValid())
                expected = rows[i].defaultValue;
            EXPECT_EQ(memberValue(settings, rows[i]), expected) << rows[i].name;
        }
    }
    EXPECT_EQ(m_messages.registryErrors, 0);
}

// A load that stopped at Pas leaves Pas and every later member at defaults it never read. The
// savers must not overwrite the stored values with those defaults unless the member is changed
// afterwards.
TEST_F(SettingsStoreTest, AfterAStoppedLoadSaversKeepTheValuesNeverRead)
{
    MemoryHive hive;
    storeAll(hive, true);
    // A binary Pas is where the load stops, so every member from Pas on keeps its default.
    hive.setValue(kKey, QStringLiteral("Pas"), RegistryValue{RegType::Binary, QByteArray("\x01\x02", 2)});
    // ClockTop has no stored value, so writing it back loses nothing; the expectation for it is
    // the stored form of 0.
    hive.removeValue(kKey, QStringLiteral("ClockTop")); // nothing stored to lose: written back
    std::map<QString, std::optional<RegistryValue>> before;
    for (const SettingRow& row : settingRows())
        before[QString::fromLatin1(row.name)] = hive.value(kKey, QString::fromLatin1(row.name));
    before[QStringLiteral("ClockTop")] = storedForm(settingRows()[rowIndex("ClockTop")], 0);
    SettingsStore store(hive, m_messages);
    Settings settings;
    ASSERT_TRUE(store.LoadSettings(settings));
    // Port holds 110 here only because the load stopped before reading it.
    ASSERT_EQ(settings.Port, 110); // not read: the load stopped at Pas

    // An event fires, then the program exits: every saver runs, the user
    // changed nothing.
    const auto saveAll = [&] {
        // saveAll runs all four savers on unchanged settings, the way an event followed by exit
        // would.
        EXPECT_TRUE(store.SaveSettings(settings));
        EXPECT_TRUE(store.SaveClockSettings(settings, settings.ClockFName));
        EXPECT_TRUE(store.SaveStickerSettings(settings, settings.StickerFName));
        EXPECT_TRUE(store.SaveCalendarPosition(settings));
    };
    saveAll();
    // Every row must still hold what was stored before the load, including the binary Pas, apart
    // from ClockTop, which was written back.
    for (const auto& [name, value] : before)
        EXPECT_EQ(hive.value(kKey, name), value) << qPrintable(name);

    // What the user changes is written from then on, even when changed back.
    settings.Port = 995;
    // Changing a member makes its value written by the savers from then on.
    settings.ClockLeft = 40;
    saveAll();
    EXPECT_EQ(hive.value(kKey, QStringLiteral("Port")), storedForm(settingRows()[rowIndex("Port")], 995));
    EXPECT_EQ(hive.value(kKey, QStringLiteral("ClockLeft")), storedForm(settingRows()[rowIndex("ClockLeft")], 40));
    settings.Port = 110;
    saveAll();
    EXPECT_EQ(hive.value(kKey, QStringLiteral("Port")), storedForm(settingRows()[rowIndex("Port")], 110));
    // Members the user never touched keep their stored values through all three rounds of saving.
    for (const char* untouched : {"Pas", "Timeout", "ClockFName", "StickerText", "BreakRC"})
        EXPECT_EQ(hive.value(kKey, QString::fromLatin1(untouched)), before[QString::fromLatin1(untouched)]) << untouched;
}

// When the key cannot be created, LoadSettings returns false and names the key in errorString. It
// leaves settings at their defaults, writes nothing and raises no user message itself.
TEST_F(SettingsStoreTest, KeyThatCannotBeCreatedEndsTheLoad)
{
    m_hive.setKeyCreationFails(true);
    Settings settings;
    EXPECT_FALSE(m_store.LoadSettings(settings));
    EXPECT_EQ(m_store.errorString(), QStringLiteral("Failed to create key Software\\Tamberlin Software\\Kalvex!"));
    EXPECT_EQ(settings, Settings());
    EXPECT_TRUE(m_hive.writeLog().isEmpty());
    EXPECT_EQ(m_messages.registryErrors, 0);
}

// Writing the defaults stops at the first failing write, Port, yet the load still returns true and
// reports nothing. Only the names before Port in table order exist afterwards.
TEST_F(SettingsStoreTest, FirstLoadStopsWritingDefaultsSilently)
{
    m_hive.failWritesFrom(QStringLiteral("Port"));
    Settings settings;
    EXPECT_TRUE(m_store.LoadSettings(settings));
    EXPECT_EQ(m_hive.valueNames(kKey), rowNames().mid(0, rowIndex("Port")));
    EXPECT_EQ(m_messages.registryErrors, 0);
}

// A saver under test, the names it must write in the order it writes them, and the name from which
// writes are made to fail.
struct SaverCase {
    const char* label;
    std::function<bool(SettingsStore&, const Settings&)> save;
    QStringList order;
    const char* failFrom; // a value in the middle of the order
};

// QString::split keeps empty parts, so a doubled space in a list would add an empty name.
QStringList split(const char* names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '));
}

// Passed as the font-name argument to SaveClockSettings and SaveStickerSettings; the stored
// ClockFName and StickerFName must equal these strings, not the members.
const QString kClockFont = QStringLiteral("Clock Font From The Window");
const QString kStickerFont = QStringLiteral("Sticker Font From The Text");

const QList<SaverCase>& saverCases()
{
    // ShowSticker is in both the SaveSettings and SaveStickerSettings lists, and CalWL and CalWT
    // are in both the clock and calendar lists.
    static const QList<SaverCase> cases = {
        {"SaveSettings", [](SettingsStore& s, const Settings& v) { return s.SaveSettings(v); },
         split("Index Sound Show SoundFile EvNum Ding15 Ding30 Ding1h Repeat 15File 30File 1hFile Sound15 "
               "Sound30 Sound1h User Pas Server Port Timeout SyncServer SyncPort SyncTimeout SMTPServer "
               "SMTPPort ReturnAddress StickerText ShowSticker BreakRC NotifyStyle"),
         "Port"},
        {"SaveClockSettings", [](SettingsStore& s, const Settings& v) { return s.SaveClockSettings(v, kClockFont); },
         split("ClockLeft ClockTop ClockVisible ClockOnTop ClockColor ClockFSize ClockFName ClockFColor ClockFB "
               "ClockFI ClockFU ClockFS SecVisible 24hour Disable CalVis CalWL CalWT"),
         "ClockFName"},
        {"SaveStickerSettings",
         [](SettingsStore& s, const Settings& v) { return s.SaveStickerSettings(v, kStickerFont); },
         split("StickerLeft StickerTop StickerColor ShowSticker StickerFName StickerFColor StickerFSize StickerFB "
               "StickerFI StickerFU StickerFS"),
         "StickerFSize"},
        {"SaveCalendarPosition", [](SettingsStore& s, const Settings& v) { return s.SaveCalendarPosition(v); },
         split("CalWL CalWT"), "CalWT"},
    };
    return cases;
}

// The value a saver is expected to store for a row when it is given settingsWithOtherValues().
QVariant savedValue(const SettingRow& row)
{
    // The font names come from the windows, not from the members.
    if (qstrcmp(row.name, "ClockFName") == 0)
        return kClockFont;
    if (qstrcmp(row.name, "StickerFName") == 0)
        return kStickerFont;
    return row.otherValue;
}

// Starting from defaults, each saver must log exactly its own names in order, flush, and leave
// every row outside its list at its default.
TEST_F(SettingsStoreTest, SaversWriteExactlyTheirValuesInTheirOrder)
{
    for (const SaverCase& c : saverCases()) {
        SCOPED_TRACE(c.label);
        MemoryHive hive;
        storeAll(hive, false);
        SettingsStore store(hive, m_messages);
        EXPECT_TRUE(c.save(store, settingsWithOtherValues()));
        EXPECT_EQ(hive.writeLog(), c.order);
        EXPECT_FALSE(hive.hasUnflushedWrites());
        for (const SettingRow& row : settingRows()) {
            const bool saved = c.order.contains(QString::fromLatin1(row.name));
            EXPECT_EQ(hive.value(kKey, QString::fromLatin1(row.name)),
                      storedForm(row, saved ? savedValue(row) : row.defaultValue))
                << row.name;
        }
    }
    EXPECT_EQ(m_messages.registryErrors, 0);
}

// From failFrom on, writes fail. The saver returns false without a message, keeps the earlier
// writes flushed, and leaves the failing name and everything after it at their defaults. For
// example, SaveCalendarPosition failing at CalWT writes only CalWL.
TEST_F(SettingsStoreTest, SaversStopSilentlyAtTheFirstFailingWrite)
{
    for (const SaverCase& c : saverCases()) {
        SCOPED_TRACE(c.label);
        MemoryHive hive;
        storeAll(hive, false);
        hive.failWritesFrom(QString::fromLatin1(c.failFrom));
        SettingsStore store(hive, m_messages);
        EXPECT_FALSE(c.save(store, settingsWithOtherValues()));
        // The failing name's position in the order, so mid(0, stop) is exactly what was written.
        const qsizetype stop = c.order.indexOf(QString::fromLatin1(c.failFrom));
        EXPECT_EQ(hive.writeLog(), c.order.mid(0, stop));
        EXPECT_FALSE(hive.hasUnflushedWrites()); // what was written is kept
        for (const QString& name : c.order.mid(stop)) {
            const SettingRow& row = settingRows()[rowIndex(name.toLatin1().constData())];
            EXPECT_EQ(hive.value(kKey, name), storedForm(row, row.defaultValue)) << row.name;
        }
    }
    EXPECT_EQ(m_messages.registryErrors, 0);
}

TEST_F(SettingsStoreTest, SaversOtherThanSaveSettingsNeedTheKey)
{
    // mid(1) skips SaveSettings. On a hive without the key, the other savers return false without
    // creating the key or writing anything.
    for (const SaverCase& c : saverCases().mid(1)) {
        SCOPED_TRACE(c.label);
        MemoryHive hive;
        SettingsStore store(hive, m_messages);
        EXPECT_FALSE(c.save(store, settingsWithOtherValues()));
        EXPECT_FALSE(hive.keyExists(kKey));
        EXPECT_TRUE(hive.writeLog().isEmpty());
    }
    EXPECT_EQ(m_messages.registryErrors, 0);
}

TEST_F(SettingsStoreTest, SaveSettingsCreatesAMissingKey)
{
    // On an empty hive, SaveSettings creates the key, which then holds exactly its own names in
    // its order.
    EXPECT_TRUE(m_store.SaveSettings(settingsWithOtherValues()));
    EXPECT_EQ(m_hive.valueNames(kKey), saverCases()[0].order);
    EXPECT_EQ(m_messages.registryErrors, 0);
}

// Unlike LoadSettings, SaveSettings reports a key it cannot create through the user messages,
// exactly once.
TEST_F(SettingsStoreTest, SaveSettingsReportsAKeyItCannotCreate)
{
    m_hive.setKeyCreationFails(true);
    EXPECT_FALSE(m_store.SaveSettings(settingsWithOtherValues()));
    EXPECT_EQ(m_messages.registryErrors, 1);
    EXPECT_TRUE(m_hive.writeLog().isEmpty());
    EXPECT_FALSE(m_hive.keyExists(kKey));
}

// The real hive file, end to end.
class SettingsFileTest : public ::testing::Test {
protected:
    // Every path in these tests lies in the temporary directory, so nothing can run if it was not
    // created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The file sits in a subfolder that does not exist yet, so FileHive has to create it; the last
    // test blocks this by putting a plain file at the folder's path.
    QString path() const { return m_dir.filePath(QStringLiteral("kalvex/registry.reg")); }

    QTemporaryDir m_dir;
    RecordingUserMessages m_messages;
};

// A fresh file first receives the defaults, then three savers write other values. A second
// FileHive on the same file must load all of them back; SaveCalendarPosition is not needed because
// SaveClockSettings also writes CalWL and CalWT.
TEST_F(SettingsFileTest, EverySettingSurvivesTheFile)
{
    const Settings stored = settingsWithOtherValues();
    {
        FileHive hive(path());
        SettingsStore store(hive, m_messages);
        Settings settings;
        ASSERT_TRUE(store.LoadSettings(settings));
        for (const SettingRow& row : settingRows())
            EXPECT_EQ(hive.value(kKey, QString::fromLatin1(row.name)), storedForm(row, row.defaultValue)) << row.name;
        ASSERT_TRUE(store.SaveSettings(stored));
        ASSERT_TRUE(store.SaveClockSettings(stored, stored.ClockFName));
        ASSERT_TRUE(store.SaveStickerSettings(stored, stored.StickerFName));
    }
    FileHive hive(path());
    SettingsStore store(hive, m_messages);
    Settings loaded;
    ASSERT_TRUE(store.LoadSettings(loaded));
    EXPECT_EQ(loaded, stored);
    EXPECT_EQ(m_messages.registryErrors, 0);
}

// A plain file named kalvex stops the folder from being created. Loading then fails with the key
// text, a blank line and the hive's own error, which starts with the path. SaveSettings afterwards
// fails and raises one registry error.
TEST_F(SettingsFileTest, UnwritableFolderEndsTheLoadAndIsReportedOnSave)
{
    QFile blocker(m_dir.filePath(QStringLiteral("kalvex")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FileHive hive(path());
    SettingsStore store(hive, m_messages);
    Settings settings;
    EXPECT_FALSE(store.LoadSettings(settings));
    // The key's text, then the file that could not be written and why.
    EXPECT_EQ(store.errorString(), QStringLiteral("Failed to create key Software\\Tamberlin Software\\Kalvex!\n\n")
        + hive.errorString());
    EXPECT_TRUE(hive.errorString().startsWith(path() + QStringLiteral(": "))) << qPrintable(hive.errorString());
    EXPECT_FALSE(store.SaveSettings(settings));
    EXPECT_EQ(m_messages.registryErrors, 1);
}

} // namespace
