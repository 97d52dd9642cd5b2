#pragma once

#include "events/EvIndexOrder.h"
#include "events/EvRecord.h"
#include "events/EvRecordList.h"

#include <QObject>

#include <array>
#include <memory>
#include <vector>

// The in-memory event table: every event of the program, kept in the order
// of the active index, with a cursor and an edit buffer.
//
// Positions count from 0 in the active index order. Each record carries an
// identity that the table gives it when it is added and that never changes
// or goes to another record while the program runs, so code that must find
// "the same record" after the table changed keeps the identity, not the
// position. Only a restored copy of earlier records gets their identities
// back (replaceRecords with identities).
//
// States: in Browse the cursor's record is read from the table. edit()
// copies it into a buffer, append() and insert() start a new record in the
// buffer; field writes go to the buffer and post() puts it into the table at
// its place in the active index, with the cursor on it. Moving the cursor
// while editing posts a changed record first and drops an unchanged one.
class EvTable : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    explicit EvTable(QObject* parent = nullptr);
    ~EvTable() override;

    // Records and scanning, in active index order.
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const EvRecord& recordAt(int pos) const { return *m_rows[size_t(pos)].record; }
    quint64 idAt(int pos) const { return m_rows[size_t(pos)].id; }
    // The stored EvDate (days since day zero), EvTime (milliseconds) and
    // EvRec of the record at pos, read from the row itself: whole-table
    // scans that settle most records on these need not visit the records.
    qint32 dateKeyAt(int pos) const { return m_rows[size_t(pos)].date; }
    qint32 timeKeyAt(int pos) const { return m_rows[size_t(pos)].time; }
    bool recursAt(int pos) const { return m_rows[size_t(pos)].recurs; }
    // Position of the record with this identity; -1 when no record has it.
    int positionOf(quint64 id) const;
    // The records in the order they were added: the order they are stored in.
    std::vector<const EvRecord*> recordsInStoredOrder() const;
    // Replaces the whole content; the records get new identities, the
    // cursor goes to the first one and any edit in progress is dropped.
    void replaceRecords(std::vector<EvRecord> records);
    // The same, keeping the records where they are, without a copy.
    void replaceRecords(EvRecordList records);
    // The same for a copy of records this table held before (a snapshot
    // read back): ids[i] is the identity records[i] had. New identities
    // when the counts differ.
    void replaceRecords(EvRecordList records, const std::vector<quint64>& ids);
    void emptyTable();

    // Indexes.
    EvIndex activeIndex() const { return m_order.index(); }
    QString activeIndexName() const { return EvIndexOrder::name(m_order.index()); }
    void setActiveIndex(EvIndex index);
    // False, keeping the current index, for a name that is not an index.
    bool setActiveIndex(const QString& name);

    // Cursor. eof() is true after next() found no further record, after
    // last(), and after deleting the last record; bof() after first() and
    // after prior() found no earlier record. Both are true when empty.
    void first();
    void last();
    bool next();
    bool prior();
    // Moves up to distance records (negative: backwards); returns how many
    // it moved.
    int moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // Position of the cursor's record; -1 when empty. While a new record is
    // being inserted, the position it is shown at until it is posted.
    int recNo() const;
    // Identity of the cursor's record (also of a new record being
    // inserted); 0 when there is none.
    quint64 currentId() const;
    bool locateId(quint64 id);

    // Editing.
    State state() const { return m_state; }
    bool isEditing() const { return m_state != State::Browse; }
    bool isModified() const { return m_modified; }
    // False on an empty table. Already editing: nothing to do, true.
    bool edit();
    bool append();
    bool insert();
    // False in Browse state, where there is nothing to post.
    bool post();
    void cancel();
    // Deletes the cursor's record; the cursor moves to the record that
    // followed it or, after the last one, to the new last record (with
    // eof() true). While inserting, drops the new record instead. False on
    // an empty table.
    bool deleteRecord();

    // Changes made beside the cursor: the record at pos is deleted, or gets
    // a new date and time, while the cursor stays on its own record and an
    // edit of it stays pending (only deleting the cursor's own record moves
    // the cursor, as deleteRecord does). A new date and time given to the
    // record being edited go into its edit too, so that posting the edit
    // keeps them. False when pos holds no record.
    bool deleteRecordAt(int pos);
    bool setOccurrenceAt(int pos, QDate date, QTime time);

    // Fields of the cursor's record (of the buffer while editing). A null
    // field, an unknown name, or no record at all reads as the zero value.
    const EvRecord& currentRecord() const;
    static std::optional<EvField> fieldByName(QStringView name) { return EvFieldCatalog::find(name); }
    bool isNull(EvField field) const { return currentRecord().isNull(field); }
    QString asString(EvField field) const { return currentRecord().asString(field); }
    qint32 asInteger(EvField field) const { return currentRecord().asInteger(field); }
    bool asBool(EvField field) const { return currentRecord().asBool(field); }
    QDate asDate(EvField field) const { return currentRecord().asDate(field); }
    QTime asTime(EvField field) const { return currentRecord().asTime(field); }
    QDateTime asDateTime(EvField field) const { return currentRecord().asDateTime(field); }
    bool isNull(const QString& name) const;
    QString asString(const QString& name) const;
    qint32 asInteger(const QString& name) const;
    bool asBool(const QString& name) const;
    QDate asDate(const QString& name) const;
    QTime asTime(const QString& name) const;
    QDateTime asDateTime(const QString& name) const;

    // Field writes, to the buffer; each returns false, changing nothing,
    // outside Edit and Insert state or when the value does not fit.
    bool setString(EvField field, const QString& value);
    bool setInteger(EvField field, qint64 value);
    bool setBool(EvField field, bool value);
    bool setDate(EvField field, QDate value);
    bool setTime(EvField field, QTime value);
    bool setDateTime(EvField field, const QDateTime& value);
    bool clear(EvField field);
    bool setUid(const QString& uid);
    bool setString(const QString& name, const QString& value);
    bool setInteger(const QString& name, qint64 value);
    bool setBool(const QString& name, bool value);
    bool setDate(const QString& name, QDate value);
    bool setTime(const QString& name, QTime value);
    bool setDateTime(const QString& name, const QDateTime& value);
    bool clear(const QString& name);

    // The characters an editor lets the user type into a field; empty
    // means any character.
    void setValidChars(EvField field, const QString& chars);
    QString validChars(EvField field) const;
    bool acceptsText(EvField field, QStringView text) const;

signals:
    // The cursor moved to another record (or the table was reloaded).
    void afterScroll();
    // Records, their order, the state or the buffer changed.
    void dataChanged();
    // What a scan of the records sees changed: a record was posted,
    // deleted or moved, the content replaced, or the order switched.
    void recordsChanged();

private:
    bool hasRow() const { return m_pos >= 0 && m_pos < recordCount(); }
    void checkBrowseMode();
    int placeRow(EvRow row);
    int reposition(int pos);
    void sortRows();
    bool fitsAt(int pos) const;
    void replaceRows(EvRecordList records, const std::vector<quint64>* ids);
    // A place for a new record, holding a copy of record: one a deleted
    // record left, or a new one.
    EvRecord* storeRecord(const EvRecord& record);
    // Gives up the record of a row that goes.
    void releaseRecord(EvRecord* record);
    void rowMoved(int from, int to);
    template <typename Write>
    bool writeField(Write&& write);
    template <typename T>
    T readByName(const QString& name, T (EvRecord::*read)(EvField) const) const;
    template <typename V>
    bool writeByName(const QString& name, bool (EvTable::*write)(EvField, V), V value);

    // The records, in chunks that never move: the rows point at them.
    EvRecordList m_records;
    // Records whose rows were deleted, blank, for new records to take.
    std::vector<EvRecord*> m_freeRecords;
    std::vector<EvRow> m_rows; // active index order
    EvIndexOrder m_order { EvIndex::ANameIndex };
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    State m_state = State::Browse;
    bool m_appending = false;
    bool m_modified = false;
    EvRecord m_buffer;
    quint64 m_lastId = 0;
    std::array<QString, EvFieldCatalog::kFieldCount> m_validChars;
};
