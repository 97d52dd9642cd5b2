// The Properties dialog's events page and the schedule dialog, on a few
// sample events.

#include "editing/TSchedForm.h"
#include "editing/TcfgForm.h"
#include "editing/tools/ScreenshotRegistry.h"
#include "editing/tools/ScreenshotSamples.h"

namespace {

// The dialogs' sample events.
struct CfgSamples : ScreenshotSamples {
    CfgSamples()
    {
        add(QStringLiteral("Dentist"), QDate(2027, 3, 4), QTime(14, 30), [](EvTable&) {});
        add(QStringLiteral("Back up documents"), QDate(2027, 3, 5), QTime(18, 0), [](EvTable& t) {
            t.setInteger(EvField::EvType, 1);
            t.setString(EvField::EvPath, QStringLiteral("/usr/bin/rsync"));
            t.setString(EvField::EvParam, QStringLiteral("-a \"/home/ann/My Documents\" /media/backup"));
            t.setBool(EvField::EvRec, true);
            t.setInteger(EvField::EvRecDays, 7);
        });
        add(QStringLiteral("Monthly report"), QDate(2027, 3, 31), QTime(8, 0), [](EvTable& t) {
            t.setInteger(EvField::EvType, 6);
            t.setBool(EvField::EvRec, true);
            t.setInteger(EvField::EvRecMonths, 1);
        });
        add(QStringLiteral("Old reminder"), QDate(2027, 2, 1), QTime(10, 0),
            [](EvTable& t) { t.setBool(EvField::EvInactive, true); });
        add(QStringLiteral("Switch off for the night"), QDate(2027, 3, 1), QTime(23, 0), [](EvTable& t) {
            t.setInteger(EvField::EvType, 2);
            t.setBool(EvField::EvDelete, true);
        });
        eventCount = table.recordCount();
    }

    template <typename Fill>
    void add(const QString& name, QDate date, QTime time, Fill fill)
    {
        table.append();
        table.setString(EvField::EvName, name);
        table.setDate(EvField::EvDate, date);
        table.setTime(EvField::EvTime, time);
        fill(table);
        table.post();
    }

    void showEvent(const QString& name)
    {
        for (table.first(); !table.eof(); table.next()) {
            if (table.asString(EvField::EvName) == name)
                return;
        }
    }
};

CfgSamples& cfgSamples()
{
    static CfgSamples s;
    return s;
}

std::unique_ptr<QWidget> propertiesEvents()
{
    CfgSamples& s = cfgSamples();
    s.showEvent(QStringLiteral("Back up documents"));
    auto dialog = std::make_unique<TcfgForm>(s.context());
    QObject::connect(&s.table, &EvTable::afterScroll, dialog.get(), [d = dialog.get()] { d->ShowCurrentEvent(); });
    return dialog;
}

std::unique_ptr<QWidget> schedule()
{
    CfgSamples& s = cfgSamples();
    s.showEvent(QStringLiteral("Monthly report"));
    return std::make_unique<TSchedForm>(s.table, s.table.asDate(EvField::EvDate), s.help);
}

[[maybe_unused]] const bool cfgShotsRegistered
    = ScreenshotRegistry::add(QStringLiteral("properties-events.png"), &propertiesEvents)
    && ScreenshotRegistry::add(QStringLiteral("schedule.png"), &schedule);

} // namespace
