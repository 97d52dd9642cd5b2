#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class EvTable;

// The four file operations of the event table: the event file "kalvex.dat"
// and the snapshot "kb.dat", both in the program's folder. None of them ever
// shows an error; failures go to standard error for a person reading it.
// What the user must know about the event file itself (it could not be
// read, or another program changed it) is also kept as a notice, for the
// window to show.
class EventStore {
public:
    // An empty folder means there is nowhere to keep events this run: every
    // load finds nothing and every save writes nothing, without a word (the
    // program said why once at start-up).
    EventStore(EvTable& table, const QString& folder);

    QString eventFilePath() const;
    QString snapshotFilePath() const;

    // Replaces the table's content with the event file. False when the file
    // is missing, unreadable or damaged; the caller then counts no events.
    // A missing file leaves the table as it was (a first run, nothing to
    // say). A file that exists but cannot be read or decoded is moved aside
    // (SafeFile::moveAside), said once on standard error and in a notice,
    // and the table is emptied; one that cannot even be moved is never
    // written over by SaveEvents. Also clears temporary files that a crash
    // during a save left beside the two files.
    bool LoadEvents();
    // Posts a record being edited or inserted, then writes the whole table
    // to the event file. A failed write leaves the previous file whole and
    // the table unchanged; returns whether the file was written.
    // When the file is no longer what this store last read or wrote there
    // (another program replaced or changed it), that version is first kept
    // beside it as "kalvex.dat.changed-YYYYMMDD-HHMMSS", with a notice; when
    // it cannot be kept, it is not written over for the rest of the run.
    bool SaveEvents();
    // As SaveEvents, to the snapshot file.
    bool SaveEventsSnapshot();
    // Replaces the table's content with the snapshot that the last
    // SaveEventsSnapshot wrote. When that one failed, or the snapshot is
    // missing or unreadable, the table keeps what it holds: an older kb.dat
    // left by an earlier run or opening is never brought back. Returns the
    // table's record count afterwards either way.
    // The records read back get the identities they had when the snapshot
    // was written, so that what happened to a record meanwhile can be done
    // again to it.
    int RestoreEventsSnapshot();

    // The notices for the user since the last call, oldest first; each is
    // given once.
    QStringList takeNotices();

private:
    // What this store knows of the event file on disk.
    enum class Known {
        Nothing, // neither read nor written yet: nothing to compare with
        NoFile, // there was none, or it was moved aside
        Bytes, // m_knownDigest is the digest of its bytes
    };

    bool saveTo(const QString& path);
    bool keepOutsideVersion();
    void remember(const QByteArray& bytes);
    void notice(const QString& text);

    EvTable& m_table;
    QString m_folder;
    bool m_snapshotWritten = false; // by the last SaveEventsSnapshot
    std::vector<quint64> m_snapshotIds; // in the order the snapshot holds them
    bool m_keepEventFile = false; // it could be neither read nor kept aside
    Known m_known = Known::Nothing;
    size_t m_knownDigest = 0;
    // The file's identity, size and time when its digest was taken: while
    // they are unchanged, a save need not read the file again to compare.
    struct Stamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = -1;
        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> stampOf(const QString& path);
    std::optional<Stamp> m_knownStamp;
    QStringList m_notices;
};
