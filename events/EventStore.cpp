#include "events/EventStore.h"

#include "events/EvFile.h"
#include "events/EvTable.h"

#include <QDir>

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
    std::vector<EvRecord> records;
    QString error;
    switch (EvFile::read(eventFilePath(), records, &error)) {
    case EvFile::ReadStatus::Ok:
        m_table.replaceRecords(std::move(records));
        return true;
    case EvFile::ReadStatus::Damaged:
        qWarning("Kalvex!: ignoring a damaged event file: %s", qPrintable(error));
        m_table.emptyTable();
        return false;
    case EvFile::ReadStatus::CannotOpen:
        break; // the first run has no event file: nothing to say
    }
    return false;
}

bool EventStore::SaveEvents()
{
    return saveTo(eventFilePath());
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
    std::vector<EvRecord> records;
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
