#include "events/EventStore.h"

#include "events/EvFile.h"
#include "events/EvTable.h"
#include "platform/SafeFile.h"

#include <QHash>
#include <QDir>
#include <QFile>

#include <utility>

#include <sys/stat.h>

namespace {

// The word in the name of a version that another program left.
const QString kChangedLabel = QStringLiteral("changed");

// Tells whether the file still holds what we read or wrote: a fast keyed
// hash, seeded afresh in each run, is enough, as whoever can write the file
// can change the events anyway. A cryptographic digest of a large file took
// longer than decoding it.
size_t hashOf(const QByteArray& bytes)
{
    return qHash(QByteArrayView(bytes), QHashSeed::globalSeed());
}

} // namespace

EventStore::EventStore(EvTable& table, const QString& folder)
    : m_table(table)
    , m_folder(folder)
{
}

QString EventStore::eventFilePath() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(QStringLiteral("kalvex.dat"));
}

QString EventStore::snapshotFilePath() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(QStringLiteral("kb.dat"));
}

bool EventStore::LoadEvents()
{
    if (m_folder.isEmpty())
        return false;
    SafeFile::removeStaleTemporaries({eventFilePath(), snapshotFilePath()});
    EvRecordList records;
    QString error;
    QByteArray bytes;
    m_known = Known::NoFile;
    switch (EvFile::read(eventFilePath(), records, &error, &bytes)) {
    case EvFile::ReadStatus::Ok:
        m_table.replaceRecords(std::move(records));
        remember(bytes);
        return true;
    case EvFile::ReadStatus::Missing:
        return false; // the first run has no event file: nothing to say
    case EvFile::ReadStatus::NotRegular:
        // Saves refuse to write over it, so it stays as it is.
        qWarning("Kalvex!: no events loaded: %s", qPrintable(error));
        notice(QStringLiteral("The event file %1 could not be read (%2). Kalvex! starts with no events and does "
                              "not save over it.")
                   .arg(eventFilePath(), error));
        return false;
    case EvFile::ReadStatus::Unreadable:
        break; // the table keeps what it held
    case EvFile::ReadStatus::Damaged:
        m_table.emptyTable();
        break;
    }
    // Saving over a file we could not read would lose whatever it holds.
    QString moveError;
    const QString aside = SafeFile::moveAside(eventFilePath(), &moveError);
    if (aside.isEmpty()) {
        m_keepEventFile = true;
        qWarning("Kalvex!: cannot read the event file (%s) nor move it aside (%s); starting with no events and "
                 "not saving over it",
            qPrintable(error), qPrintable(moveError));
        notice(QStringLiteral("The event file %1 could not be read (%2), nor moved aside (%3). Kalvex! starts "
                              "with no events and does not save over it.")
                   .arg(eventFilePath(), error, moveError));
    } else {
        qWarning("Kalvex!: cannot read the event file (%s); kept it as %s and starting with no events",
            qPrintable(error), qPrintable(aside));
        notice(QStringLiteral("The event file %1 could not be read (%2). It was kept as %3, and Kalvex! starts "
                              "with no events.")
                   .arg(eventFilePath(), error, aside));
    }
    return false;
}

bool EventStore::SaveEvents()
{
    if (m_table.isEditing())
        m_table.post();
    if (m_keepEventFile) {
        qWarning("Kalvex!: events not saved: not writing over %s, which could not be read or kept",
            qPrintable(eventFilePath()));
        return false;
    }
    if (m_folder.isEmpty() || !keepOutsideVersion())
        return false;
    const QByteArray bytes = EvFileCodec::encode(m_table.recordsInStoredOrder());
    QString error;
    if (!EvFile::writeBytes(eventFilePath(), bytes, &error)) {
        qWarning("Kalvex!: events not saved: %s", qPrintable(error));
        return false;
    }
    remember(bytes);
    return true;
}

// Another program may have written the file since we last read or wrote it
// (kvxdat write, a restored backup, a copy): saving over that version
// would lose it without a word, so it is kept beside the file first.
bool EventStore::keepOutsideVersion()
{
    if (m_known == Known::Nothing)
        return true;
    const QString path = eventFilePath();
    if (m_known == Known::Bytes && m_knownStamp && stampOf(path) == m_knownStamp)
        return true;
    QByteArray bytes;
    QString error;
    QString kept;
    switch (SafeFile::read(path, EvFile::kMaxFileSize, bytes, &error)) {
    case SafeFile::ReadStatus::Missing:
    case SafeFile::ReadStatus::NotRegular: // the write refuses it anyway
        return true;
    case SafeFile::ReadStatus::Ok:
        if (m_known == Known::Bytes && hashOf(bytes) == m_knownDigest)
            return true;
        // A copy, not a rename: a link in the file's place stays a link.
        kept = SafeFile::keepCopy(path, bytes, kChangedLabel, &error);
        break;
    case SafeFile::ReadStatus::TooLarge:
    case SafeFile::ReadStatus::Unreadable:
        kept = SafeFile::moveAside(path, kChangedLabel, &error);
        break;
    }
    if (kept.isEmpty()) {
        m_keepEventFile = true;
        qWarning("Kalvex!: events not saved: %s was changed by another program and cannot be kept aside (%s)",
            qPrintable(path), qPrintable(error));
        notice(QStringLiteral("The event file %1 was changed by another program while Kalvex! was running, and "
                              "that version could not be kept aside (%2). Kalvex! does not save its events over it.")
                   .arg(path, error));
        return false;
    }
    m_known = Known::NoFile;
    qWarning("Kalvex!: %s was changed by another program; kept that version as %s", qPrintable(path),
        qPrintable(kept));
    notice(QStringLiteral("The event file %1 was changed by another program while Kalvex! was running. That "
                          "version was kept as %2, and the event file now holds the events of Kalvex!.")
               .arg(path, kept));
    return true;
}

void EventStore::remember(const QByteArray& bytes)
{
    m_known = Known::Bytes;
    m_knownDigest = hashOf(bytes);
    m_knownStamp = stampOf(eventFilePath());
}

std::optional<EventStore::Stamp> EventStore::stampOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Stamp { quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
        qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec };
}

void EventStore::notice(const QString& text)
{
    m_notices.append(text);
}

QStringList EventStore::takeNotices()
{
    return std::exchange(m_notices, {});
}

bool EventStore::SaveEventsSnapshot()
{
    m_snapshotIds.clear();
    m_snapshotWritten = saveTo(snapshotFilePath());
    if (!m_snapshotWritten)
        return false;
    for (const EvRecord* record : m_table.recordsInStoredOrder())
        m_snapshotIds.push_back(record->id());
    return true;
}

int EventStore::RestoreEventsSnapshot()
{
    if (m_folder.isEmpty())
        return m_table.recordCount();
    EvRecordList records;
    QString error = QStringLiteral("no snapshot was written when editing began");
    if (m_snapshotWritten && EvFile::read(snapshotFilePath(), records, &error) == EvFile::ReadStatus::Ok)
        m_table.replaceRecords(std::move(records), m_snapshotIds);
    else
        qWarning("Kalvex!: cannot restore the event snapshot: %s", qPrintable(error));
    return m_table.recordCount();
}

bool EventStore::saveTo(const QString& path)
{
    if (m_table.isEditing())
        m_table.post();
    if (m_folder.isEmpty())
        return false;
    QString error;
    if (EvFile::write(path, m_table.recordsInStoredOrder(), &error))
        return true;
    qWarning("Kalvex!: events not saved: %s", qPrintable(error));
    return false;
}
