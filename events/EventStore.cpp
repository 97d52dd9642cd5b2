#include "events/EventStore.h"

#include "events/EvFile.h"
#include "events/EvTable.h"
#include "platform/SafeFile.h"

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
    SafeFile::removeStaleTemporaries({eventFilePath(), snapshotFilePath()});
    EvRecordList records;
    QString error;
    switch (EvFile::read(eventFilePath(), records, &error)) {
    case EvFile::ReadStatus::Ok:
        m_table.replaceRecords(std::move(records));
        return true;
    case EvFile::ReadStatus::Missing:
        return false; // the first run has no event file: nothing to say
    case EvFile::ReadStatus::NotRegular:
        // Saves refuse to write over it, so it stays as it is.
        qWarning("Kalvex!: no events loaded: %s", qPrintable(error));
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
    } else {
        qWarning("Kalvex!: cannot read the event file (%s); kept it as %s and starting with no events",
            qPrintable(error), qPrintable(aside));
    }
    return false;
}

bool EventStore::SaveEvents()
{
    if (m_keepEventFile) {
        qWarning("Kalvex!: events not saved: not writing over %s, which could not be read",
            qPrintable(eventFilePath()));
        return false;
    }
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
