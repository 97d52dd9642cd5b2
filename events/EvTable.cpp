/*
 * Keeps events as rows sorted by the active index. Each row points at a record stored in an
 * EvRecordList, whose chunks never move, and caches the record's sort keys. Record slots freed by
 * deletion go to a free list that storeRecord reuses, so row pointers stay valid until replaceRows
 * swaps the whole content. Cursor moves and index changes first call checkBrowseMode, which posts
 * a modified buffer or drops an unchanged one. Edits and inserts work on m_buffer; post writes it
 * back, refreshes the row's keys and moves the row to its place with placeRow or reposition.
 */
#include "events/EvTable.h"

#include <algorithm>

namespace {

const EvRecord& blankRecord()
{
    static const EvRecord blank;
    return blank;
}

} // namespace

EvTable::EvTable(QObject* parent)
    : QObject(parent)
{
}

EvTable::~EvTable() = default;

int EvTable::positionOf(quint64 id) const
{
    // currentId reports 0 when there is no record, so 0 never matches. Otherwise this is a linear
    // scan, one comparison per row.
    if (id == 0)
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return int(i);
    }
    return -1;
}

std::vector<const EvRecord*> EvTable::recordsInStoredOrder() const
{
    // Pairs each row's identity with its record and sorts by identity. Generated identities grow
    // with each addition, so this gives the order of adding.
    std::vector<std::pair<quint64, const EvRecord*>> keyed;
    keyed.reserve(m_rows.size());
    for (const EvRow& row : m_rows)
        keyed.emplace_back(row.id, row.record);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const EvRecord*> records;
    records.reserve(keyed.size());
    for (const auto& entry : keyed)
        records.push_back(entry.second);
    return records;
}

void EvTable::replaceRecords(std::vector<EvRecord> records)
{
    EvRecordList list;
    for (EvRecord& record : records)
        list.append(std::move(record));
    // Releases the emptied vector's buffer before the rows are built, so the moved-from records
    // and the new rows do not occupy memory together.
    std::vector<EvRecord>().swap(records);
    replaceRows(std::move(list), nullptr);
}

void EvTable::replaceRecords(EvRecordList records)
{
    replaceRows(std::move(records), nullptr);
}

void EvTable::replaceRecords(EvRecordList records, const std::vector<quint64>& ids)
{
    const bool sameRecords = ids.size() == records.size();
    replaceRows(std::move(records), sameRecords ? &ids : nullptr);
}

void EvTable::replaceRows(EvRecordList records, const std::vector<quint64>* ids)
{
    m_state = State::Browse;
    m_modified = false;
    m_buffer = EvRecord();
    // The rows go before the records they point at.
    m_rows.clear();
    // Free slots point into the old list, which the move assignment below discards.
    m_freeRecords.clear();
    m_records = std::move(records);
    m_rows.reserve(m_records.size());
    // A row copies the beginning of its record's name, which lies somewhere
    // in the records' texts: asked for a few rows ahead, it is there in
    // time.
    constexpr size_t ahead = 8;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (i + ahead < m_records.size())
            __builtin_prefetch(m_records[i + ahead].textView(EvField::EvName).data());
        EvRecord& record = m_records[i];
        // With restored ids, m_lastId is raised to the largest. Restoring ids 5, 9 and 3 leaves it
        // at 9 or more, so the next append gets 10 or later. Without ids, numbering continues from
        // the old counter, so no identity is handed out twice.
        record.m_id = ids ? (*ids)[i] : ++m_lastId;
        m_lastId = std::max(m_lastId, record.m_id);
        // Each row points into m_records, whose chunks keep that address while the list grows.
        m_rows.emplace_back(&record);
    }
    // Rows are built in stored order and sorted once at the end, rather than placed one by one.
    sortRows();
    // The cursor starts on the first row. On an empty table it is -1, with bof and eof both true.
    m_pos = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    emit dataChanged();
    emit recordsChanged();
    emit afterScroll();
}

EvRecord* EvTable::storeRecord(const EvRecord& record)
{
    // With no free slot, the record is appended to the list. Appending leaves earlier records in
    // place, so every existing row pointer still holds.
    if (m_freeRecords.empty())
        return &m_records.append(EvRecord(record));
    EvRecord* const place = m_freeRecords.back();
    m_freeRecords.pop_back();
    *place = record;
    return place;
}

void EvTable::releaseRecord(EvRecord* record)
{
    // Blank, it holds no texts while it waits.
    *record = EvRecord();
    // The slot stays in m_records; only a later storeRecord or replaceRows reuses or drops it.
    m_freeRecords.push_back(record);
}

void EvTable::emptyTable()
{
    replaceRecords(std::vector<EvRecord>());
}

void EvTable::setActiveIndex(EvIndex index)
{
    checkBrowseMode();
    // The cursor's identity is noted before sorting, since its position changes; afterwards
    // positionOf finds the row again.
    const quint64 current = hasRow() ? m_rows[size_t(m_pos)].id : 0;
    m_order = EvIndexOrder(index);
    sortRows();
    if (current != 0)
        m_pos = positionOf(current);
    emit dataChanged();
    emit recordsChanged();
    emit afterScroll();
}

bool EvTable::setActiveIndex(const QString& name)
{
    const auto index = EvIndexOrder::find(name);
    if (!index)
        return false;
    setActiveIndex(*index);
    return true;
}

void EvTable::first()
{
    checkBrowseMode();
    m_pos = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    emit afterScroll();
}

void EvTable::last()
{
    checkBrowseMode();
    // On an empty table recordCount() - 1 is -1, and bof is true along with eof.
    m_pos = recordCount() - 1;
    m_bof = isEmpty();
    m_eof = true;
    emit afterScroll();
}

bool EvTable::next()
{
    return moveBy(1) == 1;
}

bool EvTable::prior()
{
    return moveBy(-1) == -1;
}

int EvTable::moveBy(int distance)
{
    checkBrowseMode();
    if (distance == 0 || isEmpty())
        return 0;
    // Computed in 64 bits so a distance near INT_MAX cannot overflow. Example: at position 3 of 5
    // rows with distance 10, wanted is 13, target 4, moved 1, and eof becomes true.
    const qint64 wanted = qint64(m_pos) + distance;
    const int target = int(std::clamp<qint64>(wanted, 0, recordCount() - 1));
    const int moved = target - m_pos;
    m_pos = target;
    // eof is set only when a forward move was cut short at the end, and bof only when a backward
    // move was cut short at the start. Any other move clears both.
    m_eof = distance > 0 && wanted > target;
    m_bof = distance < 0 && wanted < target;
    // A move that stays put, such as next() on the last row, sets eof without signalling
    // afterScroll.
    if (moved != 0)
        emit afterScroll();
    return moved;
}

int EvTable::recNo() const
{
    // An appended record shows one past the last row until it is posted; insert() shows it at the
    // cursor's current position.
    if (m_state == State::Insert && m_appending)
        return recordCount();
    return m_pos;
}

quint64 EvTable::currentId() const
{
    if (m_state == State::Insert)
        return m_buffer.id();
    return hasRow() ? m_rows[size_t(m_pos)].id : 0;
}

bool EvTable::locateId(quint64 id)
{
    checkBrowseMode();
    const int pos = positionOf(id);
    if (pos < 0)
        return false;
    m_pos = pos;
    m_bof = m_eof = false;
    emit afterScroll();
    return true;
}

bool EvTable::edit()
{
    if (m_state != State::Browse)
        return true;
    if (!hasRow())
        return false;
    // The buffer is a full copy, so the table's record is unchanged until post() or cancel().
    m_buffer = *m_rows[size_t(m_pos)].record;
    m_state = State::Edit;
    m_modified = false;
    emit dataChanged();
    return true;
}

bool EvTable::append()
{
    checkBrowseMode();
    m_buffer = EvRecord();
    // The identity is taken at once; cancelling the insert leaves that number unused.
    m_buffer.m_id = ++m_lastId;
    m_state = State::Insert;
    m_appending = true;
    m_modified = false;
    emit dataChanged();
    emit afterScroll();
    return true;
}

bool EvTable::insert()
{
    const bool ok = append();
    // This is the only difference from append(): m_appending stays true only when the table is
    // empty, which changes what recNo reports.
    m_appending = isEmpty();
    return ok;
}

bool EvTable::post()
{
    if (m_state == State::Browse)
        return false;
    if (m_state == State::Insert) {
        // The new record takes a freed slot or a new one, and its row goes where lower_bound puts
        // it in the active order; the cursor follows it.
        m_pos = placeRow(EvRow(storeRecord(m_buffer)));
    } else {
        EvRow& row = m_rows[size_t(m_pos)];
        *row.record = m_buffer;
        // The row caches the record's keys, so they must be refreshed before reposition compares
        // them.
        row.refreshKeys();
        m_pos = reposition(m_pos);
    }
    m_state = State::Browse;
    m_modified = false;
    m_buffer = EvRecord();
    m_bof = m_eof = false;
    emit dataChanged();
    emit recordsChanged();
    return true;
}

void EvTable::cancel()
{
    if (m_state == State::Browse)
        return;
    const bool wasInsert = m_state == State::Insert;
    m_state = State::Browse;
    m_modified = false;
    m_buffer = EvRecord();
    emit dataChanged();
    if (wasInsert)
        emit afterScroll();
}

bool EvTable::deleteRecord()
{
    // While inserting, the new record is not in the table yet, so deleting it just cancels the
    // buffer.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    // A pending edit is dropped, not posted, since its record is about to go.
    if (m_state == State::Edit)
        cancel();
    if (!hasRow())
        return false;
    // The row's record pointer is read before the row is erased, and the record's slot goes to the
    // free list.
    releaseRecord(m_rows[size_t(m_pos)].record);
    m_rows.erase(m_rows.begin() + m_pos);
    // Example: with three rows and the cursor at 2 deleted, two rows remain. Since 2 >= 2, eof is
    // set and the cursor goes to 1. Deleting the only row leaves -1 with bof and eof true.
    m_eof = m_pos >= recordCount();
    if (m_eof)
        m_pos = recordCount() - 1;
    m_bof = isEmpty();
    emit dataChanged();
    emit recordsChanged();
    emit afterScroll();
    return true;
}

bool EvTable::deleteRecordAt(int pos)
{
    if (pos < 0 || pos >= recordCount())
        return false;
    // In Insert state the cursor's row is deleted directly, since deleteRecord would only cancel
    // the insert.
    if (pos == m_pos && m_state != State::Insert)
        return deleteRecord();
    releaseRecord(m_rows[size_t(pos)].record);
    m_rows.erase(m_rows.begin() + pos);
    if (pos < m_pos)
        --m_pos;
    // A cursor past the end after the erase is pulled back. Example: in Insert state with cursor
    // and pos both on the last of 4 rows, 3 rows remain and the cursor goes to 2.
    m_pos = std::min(m_pos, recordCount() - 1);
    emit dataChanged();
    emit recordsChanged();
    return true;
}

bool EvTable::setOccurrenceAt(int pos, QDate date, QTime time)
{
    if (pos < 0 || pos >= recordCount())
        return false;
    EvRow& row = m_rows[size_t(pos)];
    // Both setters act on a copy, so if either rejects its value the stored record keeps its old
    // date and time.
    EvRecord moved = *row.record;
    if (!moved.setTime(EvField::EvTime, time) || !moved.setDate(EvField::EvDate, date))
        return false;
    *row.record = std::move(moved);
    row.refreshKeys();
    // The pending edit gets the same values; posting it would otherwise write the old date and
    // time back.
    if (pos == m_pos && m_state == State::Edit) {
        m_buffer.setTime(EvField::EvTime, time);
        m_buffer.setDate(EvField::EvDate, date);
    }
    // The cursor stays on its own record: rowMoved shifts m_pos when the moved row passed over it.
    rowMoved(pos, reposition(pos));
    emit dataChanged();
    emit recordsChanged();
    return true;
}

// Moves the row at pos to its place in the order after its keys changed;
// returns where it is now.
int EvTable::reposition(int pos)
{
    // When both neighbours are still in order around the row, nothing moves and no erase or insert
    // is needed.
    if (fitsAt(pos))
        return pos;
    // The row is moved out before the erase, since erase destroys the element in place.
    EvRow taken = std::move(m_rows[size_t(pos)]);
    m_rows.erase(m_rows.begin() + pos);
    return placeRow(std::move(taken));
}

// Keeps the cursor on its row when another row moved from one place to
// another.
void EvTable::rowMoved(int from, int to)
{
    // Example: a row moving from 2 to 5 with the cursor at 4 shifts rows 3 to 5 down, so the
    // cursor goes to 3. A row moving from 5 to 2 with the cursor at 3 sends it to 4.
    if (m_pos == from)
        m_pos = to;
    else if (from < m_pos && m_pos <= to)
        --m_pos;
    else if (to <= m_pos && m_pos < from)
        ++m_pos;
}

const EvRecord& EvTable::currentRecord() const
{
    // While editing or inserting, readers see the buffer, not the stored record.
    if (m_state != State::Browse)
        return m_buffer;
    return hasRow() ? *m_rows[size_t(m_pos)].record : blankRecord();
}

void EvTable::checkBrowseMode()
{
    if (m_state == State::Browse)
        return;
    if (m_modified)
        post();
    else
        cancel();
}

int EvTable::placeRow(EvRow row)
{
    // lower_bound needs m_rows sorted by m_order; the new row goes before the first row it is not
    // ordered after.
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), row, m_order);
    // Insertion may reallocate: measure from the new beginning.
    const auto placed = m_rows.insert(at, std::move(row));
    return int(placed - m_rows.begin());
}

void EvTable::sortRows()
{
    std::sort(m_rows.begin(), m_rows.end(), m_order);
}

bool EvTable::fitsAt(int pos) const
{
    const EvRow& row = m_rows[size_t(pos)];
    // The comparisons are strict. A row that m_order does not put after its previous neighbour and
    // before its next one counts as out of place and is reinserted.
    const bool afterPrevious = pos == 0 || m_order(m_rows[size_t(pos) - 1], row);
    const bool beforeNext = pos + 1 >= recordCount() || m_order(row, m_rows[size_t(pos) + 1]);
    return afterPrevious && beforeNext;
}

// Field access by name: an unknown name reads as the zero value and cannot
// be written.

template <typename Write>
bool EvTable::writeField(Write&& write)
{
    // Writes are refused in Browse state and when the setter rejects the value. Only an accepted
    // write marks the buffer modified, which decides whether checkBrowseMode posts or drops it.
    if (m_state == State::Browse || !write(m_buffer))
        return false;
    m_modified = true;
    return true;
}

template <typename V>
bool EvTable::writeByName(const QString& name, bool (EvTable::*write)(EvField, V), V value)
{
    const auto field = fieldByName(name);
    // An unknown name gives false without calling the setter.
    return field && (this->*write)(*field, value);
}

template <typename T>
T EvTable::readByName(const QString& name, T (EvRecord::*read)(EvField) const) const
{
    // A blank record reads as the zero value whatever the field's type.
    const auto field = fieldByName(name);
    return field ? (currentRecord().*read)(*field) : (blankRecord().*read)(EvField::EvName);
}

bool EvTable::isNull(const QString& name) const
{
    const auto field = fieldByName(name);
    // An unknown name counts as null.
    return !field || currentRecord().isNull(*field);
}

QString EvTable::asString(const QString& name) const { return readByName(name, &EvRecord::asString); }
qint32 EvTable::asInteger(const QString& name) const { return readByName(name, &EvRecord::asInteger); }
bool EvTable::asBool(const QString& name) const { return readByName(name, &EvRecord::asBool); }
QDate EvTable::asDate(const QString& name) const { return readByName(name, &EvRecord::asDate); }
QTime EvTable::asTime(const QString& name) const { return readByName(name, &EvRecord::asTime); }
QDateTime EvTable::asDateTime(const QString& name) const { return readByName(name, &EvRecord::asDateTime); }

bool EvTable::setString(EvField field, const QString& value)
{
    return writeField([&](EvRecord& r) { return r.setString(field, value); });
}

bool EvTable::setUid(const QString& uid)
{
    // The record cannot refuse a UID, so this fails only in Browse state.
    return writeField([&](EvRecord& r) {
        r.setUid(uid);
        return true;
    });
}

bool EvTable::setInteger(EvField field, qint64 value)
{
    return writeField([&](EvRecord& r) { return r.setInteger(field, value); });
}

bool EvTable::setBool(EvField field, bool value)
{
    return writeField([&](EvRecord& r) { return r.setBool(field, value); });
}

bool EvTable::setDate(EvField field, QDate value)
{
    return writeField([&](EvRecord& r) { return r.setDate(field, value); });
}

bool EvTable::setTime(EvField field, QTime value)
{
    return writeField([&](EvRecord& r) { return r.setTime(field, value); });
}

bool EvTable::setDateTime(EvField field, const QDateTime& value)
{
    return writeField([&](EvRecord& r) { return r.setDateTime(field, value); });
}

bool EvTable::setString(const QString& name, const QString& value)
{
    return writeByName<const QString&>(name, &EvTable::setString, value);
}

bool EvTable::setInteger(const QString& name, qint64 value)
{
    return writeByName<qint64>(name, &EvTable::setInteger, value);
}

bool EvTable::setBool(const QString& name, bool value)
{
    return writeByName<bool>(name, &EvTable::setBool, value);
}

bool EvTable::setDate(const QString& name, QDate value)
{
    return writeByName<QDate>(name, &EvTable::setDate, value);
}

bool EvTable::setTime(const QString& name, QTime value)
{
    return writeByName<QTime>(name, &EvTable::setTime, value);
}

bool EvTable::setDateTime(const QString& name, const QDateTime& value)
{
    return writeByName<const QDateTime&>(name, &EvTable::setDateTime, value);
}

bool EvTable::clear(EvField field)
{
    return writeField([&](EvRecord& r) {
        r.clear(field);
        return true;
    });
}

bool EvTable::clear(const QString& name)
{
    const auto field = fieldByName(name);
    return field && clear(*field);
}

void EvTable::setValidChars(EvField field, const QString& chars)
{
    // Stored per field, by the field's position in EvFieldCatalog.
    m_validChars[size_t(EvFieldCatalog::indexOf(field))] = chars;
}

QString EvTable::validChars(EvField field) const
{
    return m_validChars[size_t(EvFieldCatalog::indexOf(field))];
}

bool EvTable::acceptsText(EvField field, QStringView text) const
{
    const QString& valid = m_validChars[size_t(EvFieldCatalog::indexOf(field))];
    if (valid.isEmpty())
        return true;
    // Checked one QChar at a time, so an empty text is accepted. A character outside the BMP
    // passes only if both its surrogate halves are in the list.
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return valid.contains(c); });
}

#include "moc_EvTable.cpp"
