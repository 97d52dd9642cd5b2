// Measures the Properties dialog on 100,000 events: opening it as the tray
// menu does (the snapshot of the table, building the dialog, showing and
// painting it) and a click on a column title that sorts the grid anew.
// A plain program that prints its figures; goal: under 300 ms each.
//
// usage: bench_cfg [EVENTS]   (default: 100000)

#include "editing/EditingContext.h"
#include "editing/FakeOpenFileChooser.h"
#include "platform/HelpViewer.h"
#include "editing/TcfgForm.h"
#include "editing/tools/ScreenshotSamples.h"
#include "events/EvTable.h"
#include "events/EventStore.h"
#include "platform/FakeSoundPlayer.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <time.h>

#include "bench/BenchTiming.h"

namespace {

constexpr int kRuns = 7;

const char* const kWords[] = { "Call", "dentist", "backup", "weekly", "report", "Mum", "birthday", "meeting", "team",
    "invoice", "server", "logs", "insurance", "plants", "review", "Zürich", "rent", "café", "Anna", "project",
    "deadline", "library", "car", "service", "garden", "doctor", "flight", "Berlin", "concert", "taxes", "bank",
    "passport", "vet", "plumber", "release", "budget", "audit", "Ærø", "pension", "Łódź" };

void fill(EvTable& table, int count)
{
    QRandomGenerator rng(2027);
    std::vector<EvRecord> records(static_cast<size_t>(count));
    for (EvRecord& record : records) {
        QString name;
        for (int words = int(rng.bounded(2, 7)); words > 0; --words)
            name += QString::fromUtf8(kWords[rng.bounded(int(std::size(kWords)))]) + QLatin1Char(' ');
        record.setString(EvField::EvName, name.trimmed());
        record.setDate(EvField::EvDate, QDate(2020, 1, 1).addDays(rng.bounded(3650)));
        record.setTime(EvField::EvTime, QTime::fromMSecsSinceStartOfDay(int(rng.bounded(86400)) * 1000));
        record.setInteger(EvField::EvType, int(rng.bounded(8)));
        for (EvField f : { EvField::EvRec, EvField::EvInactive, EvField::EvDelete })
            record.setBool(f, rng.bounded(4) == 0);
    }
    table.replaceRecords(std::move(records));
}

void clickButton(TcfgForm& dialog, const char* name)
{
    QTest::mouseClick(dialog.findChild<QAbstractButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    QApplication::processEvents();
}

void clickTitle(TcfgForm& dialog, int column)
{
    auto* grid = dialog.findChild<QTableView*>(QStringLiteral("EvGrid"));
    QHeaderView* titles = grid->horizontalHeader();
    const QPoint centre(
        titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, centre);
    // Until the grid has painted its new rows.
    QApplication::processEvents();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench_cfg: cannot create a temporary folder\n");
        return 1;
    }

    EvTable table;
    fill(table, count);
    Settings settings;
    qint32 eventCount = table.recordCount();
    FakeSoundPlayer sound;
    SystemTimeSource time;
    NoHelp help;
    FakeOpenFileChooser files;
    EventStore store(table, folder.path());
    const EditingContext context { table, settings, eventCount, sound, time, help, files, 16 };

    std::unique_ptr<TcfgForm> dialog;
    const auto open = [&] {
        store.SaveEventsSnapshot();
        dialog = std::make_unique<TcfgForm>(context);
        // The main window's EvTableAfterScroll, while the dialog is open.
        QObject::connect(&table, &EvTable::afterScroll, dialog.get(), [d = dialog.get()] { d->ShowCurrentEvent(); });
        dialog->show();
        QApplication::processEvents();
    };
    const Timing snapshot = median(kRuns, [&] { store.SaveEventsSnapshot(); }, [] {});
    const Timing opening = median(kRuns, open, [&] {
        dialog.reset();
        table.setActiveIndex(EvIndex::ANameIndex);
        table.first();
    });

    // The dialog stays open; each click switches the order, as a user would.
    const Timing nameTitle = median(kRuns, [&] { clickTitle(*dialog, 0); }, [] {});
    const Timing dateTitle = median(kRuns, [&] { clickTitle(*dialog, 1); }, [&] { clickTitle(*dialog, 0); });
    const Timing timeTitle = median(kRuns, [&] { clickTitle(*dialog, 2); }, [&] { clickTitle(*dialog, 1); });
    // Add and Remove change the number of rows, which rebuilds the grid.
    const Timing add = median(kRuns, [&] { clickButton(*dialog, "cfgAddButton"); }, [] { });
    const Timing remove = median(kRuns, [&] { clickButton(*dialog, "cfgRemoveButton"); }, [] { });

    std::printf("events: %d; medians of %d runs, milliseconds (goal < 300 each)\n\n", table.recordCount(), kRuns);
    std::printf("%-52s %9s %9s\n", "operation", "wall", "cpu");
    std::printf("%-52s %9.2f %9.2f\n", "opening the Properties dialog, snapshot included", opening.wall, opening.cpu);
    std::printf("%-52s %9.2f %9.2f\n", "  of which SaveEventsSnapshot alone", snapshot.wall, snapshot.cpu);
    std::printf("%-52s %9.2f %9.2f\n", "Name title click (name order reversed)", nameTitle.wall, nameTitle.cpu);
    std::printf("%-52s %9.2f %9.2f\n", "Date title click (name order to date order)", dateTitle.wall, dateTitle.cpu);
    std::printf("%-52s %9.2f %9.2f\n", "Time title click (date order to time order)", timeTitle.wall, timeTitle.cpu);
    std::printf("%-52s %9.2f %9.2f\n", "Add", add.wall, add.cpu);
    std::printf("%-52s %9.2f %9.2f\n", "Remove", remove.wall, remove.cpu);
    std::printf("\nactive index at the end: %s\n", qPrintable(settings.Index));
    return 0;
}
