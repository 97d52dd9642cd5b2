// The program's table of values against the order lists of its savers.
#include "settings/SettingsTable.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

QStringList namesOf(const QList<const SettingEntry*>& entries)
{
    QStringList names;
    for (const SettingEntry* entry : entries)
        names.append(entry ? QString::fromLatin1(entry->name) : QStringLiteral("<unknown name>"));
    return names;
}

TEST(SettingsTable, SaverFlagsAgreeWithTheSaverOrders)
{
    // Each saver's own list and the flags in the table must name the same
    // values, each once.
    for (const SettingSaver saver : {SavedBySettings, SavedByClock, SavedBySticker, SavedByCalendar}) {
        SCOPED_TRACE(int(saver));
        const QStringList ordered = namesOf(SettingsTable::saveOrder(saver));
        QStringList flagged;
        for (const SettingEntry& entry : SettingsTable::values()) {
            if (entry.savers & saver)
                flagged.append(QString::fromLatin1(entry.name));
        }
        EXPECT_EQ(QSet<QString>(ordered.cbegin(), ordered.cend()), QSet<QString>(flagged.cbegin(), flagged.cend()));
        EXPECT_EQ(ordered.size(), flagged.size());
    }
}

} // namespace
