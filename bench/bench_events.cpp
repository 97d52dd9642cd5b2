// Measures the event store on 100,000 events and prints the figures beside
// the floor that no format can beat: writing the same number of bytes as one
// buffer (with the same fsync) and reading them back.
//
// usage: bench_events [FOLDER] [EVENTS]   (default: the temporary folder, 100000)

#include "events/EvFileCodec.h"
#include "events/EvTable.h"
#include "events/EventStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include "bench/BenchTiming.h"

namespace {

constexpr int kRuns = 5;

// Drops a file from the page cache, so the next read comes from the disk.
void evict(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        ::fdatasync(file.handle());
        ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED);
    }
}

// In use in the heap and in blocks mapped apart from it.
qint64 heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

qint64 statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

const char* const kWords[] = {"Call", "dentist", "backup", "weekly", "report", "Mum", "birthday", "meeting",
    "with", "the", "team", "send", "invoice", "check", "server", "logs", "renew", "insurance", "water", "plants",
    "quarterly", "review", "Zürich", "office", "pay", "rent", "update", "antivirus", "café", "notes", "Anna",
    "Peter", "project", "deadline", "library", "books", "return", "car", "service", "tyres", "garden", "bins",
    "doctor", "flight", "to", "Berlin", "train", "tickets", "school", "concert", "gym", "yoga", "lunch", "dinner",
    "at", "Mario's", "taxes", "bank", "transfer", "passport", "visa", "pick", "up", "kids", "vet", "cat",
    "dog", "haircut", "plumber", "electrician", "newsletter", "blog", "post", "release", "version", "sprint",
    "retro", "standup", "budget", "forecast", "audit", "contract", "landlord", "Oslo", "München", "Ærø",
    "timesheet", "payroll", "mortgage", "pension", "dentist's", "recall", "Tokyo", "visit", "grandma", "party",
    "wedding", "anniversary", "gift", "order", "parcel", "Łódź"};

QString randomName(QRandomGenerator& rng)
{
    const int length = int(rng.bounded(10, 61));
    QString name;
    while (name.size() < length) {
        if (!name.isEmpty())
            name += QLatin1Char(' ');
        if (rng.bounded(6) == 0)
            name += QString::number(rng.bounded(1, 10000));
        else
            name += QString::fromUtf8(kWords[rng.bounded(int(std::size(kWords)))]);
    }
    return name.left(length).trimmed();
}

EvRecord randomRecord(QRandomGenerator& rng)
{
    const int roll = int(rng.bounded(100));
    const int type = roll < 55 ? 0 : roll < 70 ? 1 : roll < 80 ? 6 : roll < 90 ? 7 : int(rng.bounded(2, 6));
    EvRecord record;
    record.setString(EvField::EvName, randomName(rng));
    record.setDate(EvField::EvDate, QDate(2020, 1, 1).addDays(rng.bounded(3650)));
    record.setTime(EvField::EvTime, QTime::fromMSecsSinceStartOfDay(int(rng.bounded(86400)) * 1000));
    record.setInteger(EvField::EvType, type);
    for (EvField f : {EvField::EvRec, EvField::EvInactive, EvField::EvDelete, EvField::EVRecUseFinDate})
        record.setBool(f, rng.bounded(4) == 0);
    if (type == 0 && rng.bounded(3) == 0)
        record.setString(EvField::EvCS, QStringLiteral("/home/user/sounds/chime-%1.wav").arg(rng.bounded(50)));
    if (type == 1) {
        record.setString(EvField::EvPath, QStringLiteral("/usr/bin/program-%1").arg(rng.bounded(1000)));
        record.setString(EvField::EvParam, QStringLiteral("--profile work --file /tmp/f%1").arg(rng.bounded(1000)));
    }
    if (type == 6) {
        record.setString(EvField::EvMMAddress, QStringLiteral("someone%1@example.org").arg(rng.bounded(1000)));
        record.setString(EvField::EvMMSubj, randomName(rng));
        record.setString(EvField::EvMMBody, QString(int(rng.bounded(50, 400)), QLatin1Char('m')));
    }
    if (type == 7)
        record.setString(EvField::EvURL, QStringLiteral("https://example.org/page/%1").arg(rng.bounded(100000)));
    if (record.asBool(EvField::EvRec))
        record.setInteger(EvField::EvRecDays, rng.bounded(1, 31));
    return record;
}

// Writes bytes the way the floor is defined: one buffer, flushed to disk,
// renamed into place.
void rawWrite(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.flush();
    ::fsync(file.handle());
    file.commit();
}

QByteArray rawRead(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void row(const char* what, Timing ours, Timing floor)
{
    std::printf("%-26s %9.2f %9.2f %9.2f %9.2f %7.2fx %7.2fx\n", what, ours.wall, ours.cpu, floor.wall, floor.cpu,
        ours.wall / floor.wall, ours.cpu / std::max(floor.cpu, 0.001));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp(argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).filePath("bench-XXXXXX") : QString());
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    if (!temp.isValid()) {
        std::fprintf(stderr, "bench_events: cannot create a temporary folder\n");
        return 1;
    }

    // Memory: everything the table holds, texts included, measured from
    // before the records exist.
    QRandomGenerator rng(2024);
    malloc_trim(0);
    const qint64 heapBefore = heapBytes();
    const qint64 rssBefore = statusKiB("VmRSS:");
    std::vector<EvRecord> records;
    records.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        records.push_back(randomRecord(rng));
    EvTable table;
    const Timing build = timeOnce([&] { table.replaceRecords(std::move(records)); });
    const qint64 heapAfter = heapBytes();
    const qint64 rssAfter = statusKiB("VmRSS:");

    EventStore store(table, temp.path());
    // An unchanged table over its own file is not written again, so each
    // run starts without the file (removed untimed) and really saves.
    const Timing save = median(kRuns, [&] { store.SaveEvents(); }, [&] { QFile::remove(store.eventFilePath()); });
    const QByteArray bytes = rawRead(store.eventFilePath());
    // LoadEvents as at start-up: into an empty table, made (and the previous
    // one freed) before the clock starts.
    std::unique_ptr<EvTable> fresh;
    const auto newTable = [&] { fresh = std::make_unique<EvTable>(); };
    const auto loadEvents = [&] { EventStore(*fresh, temp.path()).LoadEvents(); };
    const Timing load = median(kRuns, loadEvents, newTable);
    // What the table loaded last holds: everything it owns, counted as
    // the difference its release makes.
    const qint64 heapLoaded = heapBytes();
    const qint64 rssLoaded = statusKiB("VmRSS:");
    fresh.reset();
    malloc_trim(0);
    const qint64 loadedHeap = heapLoaded - heapBytes();
    const qint64 loadedRss = rssLoaded - statusKiB("VmRSS:");
    const Timing loadCold = median(kRuns, loadEvents, [&] { newTable(); evict(store.eventFilePath()); });
    EvRecordList decoded; // as LoadEvents decodes
    const Timing decode = median(kRuns, [&] { EvFileCodec::decode(bytes, decoded); }, [&] { decoded.clear(); });
    EvTable& loaded = *fresh;
    const QString rawPath = QDir(temp.path()).filePath("raw.bin");
    const Timing rawWriteTime = median(kRuns, [&] { rawWrite(rawPath, bytes); });
    const Timing rawReadTime = median(kRuns, [&] { rawRead(rawPath); });
    const Timing rawReadCold = median(kRuns, [&] { rawRead(rawPath); }, [&] { evict(rawPath); });

    std::printf("events: %d, file: %lld bytes (%.1f bytes per event), folder: %s\n", table.recordCount(),
        qlonglong(bytes.size()), double(bytes.size()) / count, qPrintable(temp.path()));
    std::printf("medians of %d runs, milliseconds\n\n", kRuns);
    std::printf("%-26s %9s %9s %9s %9s %8s %8s\n", "operation", "wall", "cpu", "raw wall", "raw cpu", "wall", "cpu");
    row("SaveEvents (fsync)", save, rawWriteTime);
    row("LoadEvents (cached file)", load, rawReadTime);
    row("LoadEvents (cold file)", loadCold, rawReadCold);
    std::printf("  of which decoding the bytes into records: wall %.2f ms, cpu %.2f ms\n", decode.wall, decode.cpu);

    std::printf("\nswitching the active index over %d events (goal < 50 ms):\n", count);
    double worst = 0;
    for (int i = 0; i < EvIndexOrder::kCount; ++i) {
        const EvIndex target = static_cast<EvIndex>(i);
        const EvIndex other = static_cast<EvIndex>((i + 3) % EvIndexOrder::kCount);
        const Timing t = median(kRuns, [&] { loaded.setActiveIndex(target); }, [&] { loaded.setActiveIndex(other); });
        worst = std::max(worst, t.wall);
        std::printf("  %-12s wall %7.2f ms  cpu %7.2f ms\n", qPrintable(EvIndexOrder::name(target)), t.wall, t.cpu);
    }

    // One Properties-dialog "Add" into the full table.
    loaded.setActiveIndex(EvIndex::ANameIndex);
    const int adds = 1000;
    const Timing add = timeOnce([&] {
        for (int i = 0; i < adds; ++i) {
            loaded.append();
            loaded.setString(EvField::EvName, randomName(rng));
            loaded.post();
        }
    });

    std::printf("\nbuilding the table from %d records: %.2f ms; one append+post into it: %.1f us\n", count,
        build.wall, add.wall * 1000 / adds);
    std::printf("\nmemory per event (goal < 1024 bytes):\n");
    std::printf("  heap in use: %.0f bytes\n", double(heapAfter - heapBefore) / count);
    std::printf("  resident set: %.0f bytes (VmHWM %lld KiB)\n", double(rssAfter - rssBefore) * 1024 / count,
        qlonglong(statusKiB("VmHWM:")));
    std::printf("  a table loaded from the file: heap %.0f bytes, resident set %.0f bytes\n",
        double(loadedHeap) / count, double(loadedRss) * 1024 / count);
    std::printf("\nsummary: save %.2fx raw, load %.2fx raw (cold file %.2fx), worst index switch %.2f ms\n",
        save.wall / rawWriteTime.wall, load.wall / rawReadTime.wall, loadCold.wall / rawReadCold.wall, worst);
    return 0;
}
