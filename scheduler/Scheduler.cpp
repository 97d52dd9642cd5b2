#include "scheduler/Scheduler.h"

#include "events/EvTable.h"
#include "events/EventType.h"
#include "platform/FloorDivision.h"
#include "platform/LocalTimeLine.h"
#include "platform/TimeOfDayClock.h"
#include "platform/TimeSource.h"
#include "scheduler/ActionDispatcher.h"
#include "scheduler/EventActions.h"
#include "scheduler/EventRecurrence.h"
#include "scheduler/RecurrenceStep.h"
#include "scheduler/LongTimeFormat.h"
#include "scheduler/RecordChangeBatch.h"
#include "scheduler/SchedulerHost.h"
#include "settings/Settings.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace {

int typeOf(const EvRecord& record)
{
    return record.number(EvField::EvType);
}

// Table dates count days from the record's day zero; local readings count
// milliseconds from 1970-01-01 00:00 local.
const qint64 kDayShift = EvRecord::dayZero().toJulianDay() - QDate(1970, 1, 1).toJulianDay();

// The local second of a record's date and time.
qint64 localSecond(qint32 day, qint32 ms)
{
    return (day + kDayShift) * 86400 + ms / 1000;
}

// The highest local second shown up to an instant: a record whose second is
// later has not yet come due then (see LocalTimeLine::highestLocalUpTo).
qint64 shownSecond(qint64 utc)
{
    return floorDiv(LocalTimeLine::highestLocalUpTo(utc), 1000);
}

qint32 dayOfSecond(qint64 second)
{
    return qint32(floorDiv(second, 86400) - kDayShift);
}

// Marks the scheduler's own changes to the table, which it follows up
// itself, apart from those of others, which it re-schedules for at once.
class OwnWrites {
public:
    explicit OwnWrites(int& depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~OwnWrites() { --m_depth; }
    OwnWrites(const OwnWrites&) = delete;
    OwnWrites& operator=(const OwnWrites&) = delete;

private:
    int& m_depth;
};

} // namespace

Scheduler::Scheduler(EvTable& table, const TimeSource& time, TimeOfDayClock& alarmClock, EventActions& actions,
    SchedulerHost& host, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , m_time(time)
    , m_alarmClock(alarmClock)
    , m_actions(actions)
    , m_host(host)
    , m_timeFormat(LongTimeFormat::system())
{
    connect(&m_alarmClock, &TimeOfDayClock::alarm, this, &Scheduler::AlarmClockAlarm);
    connect(&m_alarmClock, &TimeOfDayClock::timeJumped, this, &Scheduler::AlarmClockTimeJumped);
    connect(&m_table, &EvTable::recordsChanged, this, &Scheduler::tableChanged);
    m_lateTimer.setSingleShot(true);
    m_lateTimer.setInterval(0);
    connect(&m_lateTimer, &QTimer::timeout, this, &Scheduler::AlarmClockAlarm);
}

const Settings& Scheduler::settings() const
{
    return m_host.settings();
}

bool Scheduler::isEligible(const EvRecord& record)
{
    // Startup messages are shown only by the start-up pass.
    return !record.flag(EvField::EvInactive) && typeOf(record) != int(EventType::StartupMessage);
}

// ---- choosing the next event ------------------------------------------

void Scheduler::ScheduleNextEvent()
{
    m_following = true;
    if (settings().Disable)
        return;
    const qint64 nowUtc = m_time.now().toMSecsSinceEpoch();
    // Settled up to now, except for the event planned last if it has come
    // due and its alarm has not been seen yet: that one still fires. So does
    // what came due since the catch-up that ran just before (a program
    // start, a clock change, Enable): the catch-up left it alone as not yet
    // due, and nothing else would ever fire or move it. An event that an
    // edit put in the past is not due.
    if (m_plannedUtc >= 0)
        m_ledger.settleTo(std::min(nowUtc, floorDiv(m_plannedUtc, 1000) * 1000 - 1));
    else if (m_caughtUpUtc >= 0)
        m_ledger.settleTo(std::min(nowUtc, m_caughtUpUtc));
    else
        m_ledger.settleTo(nowUtc);
    m_plannedUtc = -1;
    m_caughtUpUtc = -1;
    if (m_host.eventCount() == 0) {
        m_alarmClock.setEnabled(false);
        return;
    }
    qint64 chosenUtc = 0;
    const int chosen = findNextDue(&chosenUtc);
    if (chosen < 0) {
        m_alarmClock.setEnabled(false);
        return;
    }
    copyInto(m_pending, chosen);
    m_pendingTime = m_table.recordAt(chosen).asTime(EvField::EvTime);
    m_pending.NotificationText = notificationText(m_pending.NotificationText, m_pendingTime);
    m_plannedUtc = chosenUtc;
    // Armed even when the time of day has already passed today (an event on
    // a later day): the alarm then first goes off after midnight, comes back
    // daily, and finds nothing due until the event's date. Armed from the
    // reading the choice was made on: if the event's second passes while
    // the table is scanned (a loaded machine), the alarm goes off at once
    // instead of a day later.
    armAlarm(m_pendingTime, nowUtc);
    if (floorDiv(chosenUtc, 1000) <= floorDiv(nowUtc, 1000))
        m_lateTimer.start();
}

// Compares the stored numbers directly: this scan runs over the whole table.
//
// Whether an event is still ahead is judged in whole seconds, the alarm
// clock's resolution: an event later within the current second can no
// longer be armed for, and choosing it would hold back every later event
// until its time of day came round again. For times in whole seconds, which
// is what the editors store, this is the same as comparing milliseconds.
int Scheduler::findNextDue(qint64* instant) const
{
    const qint64 settled = shownSecond(m_ledger.settled());
    const qint32 settledDay = dayOfSecond(settled);
    const qint64 settledSecond = settled - (settledDay + kDayShift) * 86400;
    const bool placed = m_ledger.hasPlaced();
    int best = -1;
    qint32 bestDay = 0;
    qint32 bestMs = 0;
    for (int pos = 0; pos < m_table.recordCount(); ++pos) {
        // Most records are settled by their date alone, kept in the row.
        const qint32 day = m_table.dateKeyAt(pos);
        if (day < settledDay || (best >= 0 && day > bestDay))
            continue;
        const qint32 ms = m_table.timeKeyAt(pos);
        const bool ahead = day > settledDay || ms / 1000 > settledSecond;
        const bool earlier = best < 0 || day < bestDay || ms < bestMs;
        if (!ahead || !earlier || !isEligible(m_table.recordAt(pos)))
            continue;
        if (placed && m_ledger.isPlaced(m_table.idAt(pos), day, ms))
            continue;
        best = pos;
        bestDay = day;
        bestMs = ms;
    }
    qint64 bestUtc = best >= 0 ? m_ledger.instantOf(m_table.idAt(best), bestDay, bestMs) : 0;
    // Records whose exact instant the scheduler placed are judged by it.
    m_ledger.forEachPlaced([&](quint64 id, qint32 day, qint32 ms, qint64 utc, qint64 floor) {
        const int pos = m_table.positionOf(id);
        if (pos < 0 || m_table.dateKeyAt(pos) != day || m_table.timeKeyAt(pos) != ms)
            return;
        if (floorDiv(utc, 1000) <= floorDiv(floor, 1000) || !isEligible(m_table.recordAt(pos)))
            return;
        if (best < 0 || utc < bestUtc || (utc == bestUtc && pos < best)) {
            best = pos;
            bestUtc = utc;
        }
    });
    *instant = bestUtc;
    return best;
}

void Scheduler::copyInto(PendingEvent& pending, int position) const
{
    const EvRecord& record = m_table.recordAt(position);
    pending.NotificationText = record.text(EvField::EvName);
    pending.EvName = pending.NotificationText;
    pending.EvDate = record.asDate(EvField::EvDate);
    pending.EvType = typeOf(record);
    pending.EvShutType = record.number(EvField::EvShutType);
    pending.EvCS = record.text(EvField::EvCS);
    switch (EventType(pending.EvType)) {
    case EventType::LaunchOpen:
        pending.Target = record.text(EvField::EvPath);
        pending.EvParam = record.text(EvField::EvParam);
        break;
    case EventType::OpenUrl:
        pending.Target = record.text(EvField::EvURL);
        break;
    case EventType::MailMessage:
        pending.EvMMAddress = record.text(EvField::EvMMAddress);
        pending.EvMMSubj = record.text(EvField::EvMMSubj);
        pending.EvMMBody = record.text(EvField::EvMMBody);
        break;
    default:
        break;
    }
    pending.Position = position;
    pending.RecordId = m_table.idAt(position);
}

QString Scheduler::notificationText(const QString& name, QTime time) const
{
    return name + QStringLiteral(" - ") + QLocale::system().toString(time, m_timeFormat);
}

// An editor changed the table: an event removed there must not fire, and
// one added or moved earlier must, even before the editor closes. During a
// firing the batch itself takes up the change: it looks for due events in
// the table as it stands after each round and re-schedules at its end, and
// a re-plan now would move the settled instant past events still to fire.
void Scheduler::tableChanged()
{
    if (m_following && m_writing == 0 && m_batchDepth == 0)
        ScheduleNextEvent();
}

void Scheduler::armAlarm(QTime time, qint64 fromUtc)
{
    m_alarmClock.arm(time, fromUtc);
}

// ---- firing -------------------------------------------------------------

void Scheduler::AlarmClockAlarm()
{
    if (settings().Disable)
        return;
    const qint64 nowUtc = m_time.now().toMSecsSinceEpoch();
    // The alarm clock matches the time of day only; on the days before the
    // event's date it goes off and finds nothing due.
    std::vector<Due> due = dueEvents(nowUtc);
    if (due.empty())
        return;
    fireBatch(std::move(due), nowUtc);
    ScheduleNextEvent();
}

// Every eligible event whose occurrence lies after the settled instant and
// not after now, in order of time (whole seconds) and then of the active
// index.
std::vector<Scheduler::Due> Scheduler::dueEvents(qint64 nowUtc) const
{
    std::vector<std::pair<int, Due>> found;
    const qint64 low = shownSecond(m_ledger.settled());
    const qint64 high = shownSecond(nowUtc);
    const bool placed = m_ledger.hasPlaced();
    const QTimeZone zone = LocalTimeLine::systemZone();
    if (high > low) {
        const qint32 lowDay = dayOfSecond(low);
        const qint32 highDay = dayOfSecond(high);
        for (int pos = 0; pos < m_table.recordCount(); ++pos) {
            const qint32 day = m_table.dateKeyAt(pos);
            if (day < lowDay || day > highDay)
                continue;
            const qint32 ms = m_table.timeKeyAt(pos);
            const qint64 second = localSecond(day, ms);
            if (second <= low || second > high || !isEligible(m_table.recordAt(pos)))
                continue;
            const quint64 id = m_table.idAt(pos);
            if (placed && m_ledger.isPlaced(id, day, ms))
                continue;
            found.push_back({ pos, { id, day, ms, m_ledger.instantOf(id, day, ms, zone), nowUtc } });
        }
    }
    m_ledger.forEachPlaced([&](quint64 id, qint32 day, qint32 ms, qint64 utc, qint64 floor) {
        const int pos = m_table.positionOf(id);
        if (pos < 0 || m_table.dateKeyAt(pos) != day || m_table.timeKeyAt(pos) != ms)
            return;
        const qint64 second = floorDiv(utc, 1000);
        if (second > floorDiv(floor, 1000) && second <= floorDiv(nowUtc, 1000) && isEligible(m_table.recordAt(pos)))
            found.push_back({ pos, { id, day, ms, utc, nowUtc } });
    });
    // Within a second the pending event goes first, as its alarm was meant
    // for it.
    const quint64 pendingId = m_pending.RecordId;
    std::stable_sort(found.begin(), found.end(), [pendingId](const auto& a, const auto& b) {
        const qint64 sa = floorDiv(a.second.utc, 1000);
        const qint64 sb = floorDiv(b.second.utc, 1000);
        if (sa != sb)
            return sa < sb;
        const bool pa = a.second.id == pendingId;
        const bool pb = b.second.id == pendingId;
        return pa != pb ? pa : a.first < b.first;
    });
    std::vector<Due> due;
    due.reserve(found.size());
    for (const auto& entry : found)
        due.push_back(entry.second);
    return due;
}

// Fires the events found due, then those that came due while they ran, and
// saves once for all of them. The settled instant moves first, so that a
// firing entered again during an action's wait takes only newer events.
void Scheduler::fireBatch(std::vector<Due> due, qint64 nowUtc)
{
    ++m_batchDepth;
    while (!due.empty() && !settings().Disable) {
        m_ledger.markFired(nowUtc);
        for (const Due& event : due) {
            if (settings().Disable)
                break;
            fireDue(event);
        }
        nowUtc = m_time.now().toMSecsSinceEpoch();
        due = dueEvents(nowUtc);
    }
    if (--m_batchDepth == 0 && m_saveDue)
        saveAll();
}

// The event is fired from the record as it stands, unless it is the pending
// event, which fires from the copy made when it was chosen. A record that
// was deleted or moved since it was found due no longer fires.
void Scheduler::fireDue(const Due& due)
{
    const int position = m_table.positionOf(due.id);
    if (position < 0 || m_table.dateKeyAt(position) != due.day || m_table.timeKeyAt(position) != due.ms)
        return;
    const EvRecord& record = m_table.recordAt(position);
    if (!isEligible(record))
        return;
    if (due.id == m_pending.RecordId && m_pending.EvDate == record.asDate(EvField::EvDate)
        && m_pendingTime == record.asTime(EvField::EvTime)) {
        fire(m_pending, due);
        return;
    }
    PendingEvent event = m_pending;
    copyInto(event, position);
    event.NotificationText = notificationText(event.NotificationText, record.asTime(EvField::EvTime));
    fire(event, due);
}

void Scheduler::fire(const PendingEvent& event, const Due& due)
{
    const int position = m_table.positionOf(due.id);
    emit fired(due.id, position >= 0 ? m_table.recordAt(position).text(EvField::EvName) : QString(), event.EvType);
    if (event.EvType == int(EventType::Shutdown) && m_actions.hasAction(EventType::Shutdown)) {
        // The request may end the program, so the event is completed and
        // everything saved before it is made.
        completeFired(event, due);
        postIfEditing();
        const int depth = std::exchange(m_batchDepth, 0);
        saveAll();
        m_batchDepth = depth;
        m_actions.shutdown(event.EvShutType);
        return;
    }
    // Copied: the action may let other code replace the pending event.
    const PendingEvent fired = event;
    if (fired.EvType == int(EventType::MailMessage) && completionDeletes(due)) {
        runMailKeptUntilSent(fired, due);
        postIfEditing();
        saveAll();
        return;
    }
    ActionDispatcher::runAction(m_actions, m_host, fired);
    completeFired(fired, due);
    postIfEditing();
    saveAll();
}

// ---- a one-time mail message marked EvDelete ----------------------------
//
// Its completion waits for the server's word: a message that was not
// accepted keeps its event, so that the user can send it again.

bool Scheduler::completionDeletes(const Due& due) const
{
    const int position = m_table.positionOf(due.id);
    return position >= 0
        && EventRecurrence(m_table.recordAt(position)).completion(instantAt(position)).kind
        == RecordChange::Kind::Delete;
}

void Scheduler::runMailKeptUntilSent(const PendingEvent& event, const Due& due)
{
    const EvRecord& record = m_table.recordAt(m_table.positionOf(due.id));
    const QDate date = record.asDate(EvField::EvDate);
    const QTime time = record.asTime(EvField::EvTime);
    const QPointer<Scheduler> self(this);
    ActionDispatcher::runAction(m_actions, m_host, event, [self, id = due.id, date, time](bool sent) {
        if (self && sent)
            self->completeSentMail(id, date, time);
    });
}

void Scheduler::completeSentMail(quint64 id, QDate date, QTime time)
{
    postIfEditing();
    if (completeOccurrence(id, date, time))
        emit occurrenceCompleted(id, date, time);
}

// Completes the record that fired, found by its identity, and only while it
// still holds the occurrence that fired: if it was deleted, or moved by an
// edit or a catch-up during the action, there is nothing left to complete.
// An edit in progress is posted first, as moving to the record would; the
// cursor stays on the record being edited.
void Scheduler::completeFired(const PendingEvent& event, const Due& due)
{
    const OwnWrites own(m_writing);
    postIfEditing();
    const int position = m_table.positionOf(event.RecordId);
    if (position < 0 || m_table.dateKeyAt(position) != due.day || m_table.timeKeyAt(position) != due.ms)
        return;
    const EvRecord& record = m_table.recordAt(position);
    const QDate date = record.asDate(EvField::EvDate);
    const QTime time = record.asTime(EvField::EvTime);
    completeAt(position, due.foundAt);
    emit occurrenceCompleted(event.RecordId, date, time);
}

bool Scheduler::completeOccurrence(quint64 id, QDate date, QTime time)
{
    const OwnWrites own(m_writing);
    const int position = m_table.positionOf(id);
    if (position < 0)
        return false;
    const EvRecord& record = m_table.recordAt(position);
    if (record.asDate(EvField::EvDate) != date || record.asTime(EvField::EvTime) != time)
        return false;
    completeAt(position);
    return true;
}

// Writes the completion of the record at position beside the cursor; a
// recurring event's new occurrence keeps its exact instant in the ledger.
// A firing (firedUtc given) moves a recurring event past every occurrence
// that has come due by then: they fire once, together.
void Scheduler::completeAt(int position, qint64 firedUtc)
{
    const quint64 id = m_table.idAt(position);
    const qint64 utc = instantAt(position);
    const EventRecurrence recurrence(m_table.recordAt(position));
    const RecordChange change = firedUtc >= 0 ? recurrence.completion(utc, firedUtc) : recurrence.completion(utc);
    if (!RecordChangeBatch::writeAt(m_table, position, change))
        return;
    if (change.kind == RecordChange::Kind::Delete)
        countOff(1);
    else
        m_ledger.place(id, { change.to, change.toUtc }, utc);
}

void Scheduler::postIfEditing()
{
    if (m_table.isEditing())
        m_table.post();
}

// Within a firing batch the saves wait for its end: one save for the whole
// batch, however many events fired.
void Scheduler::saveAll()
{
    if (m_batchDepth > 0) {
        m_saveDue = true;
        return;
    }
    m_saveDue = false;
    m_host.SaveSettings();
    m_host.SaveEvents();
    m_host.SaveClockSettings();
}

void Scheduler::saveEvents()
{
    if (m_batchDepth > 0)
        m_saveDue = true;
    else
        m_host.SaveEvents();
}

void Scheduler::AlarmClockTimeJumped()
{
    if (settings().Disable)
        return;
    const qint64 jumpMs = m_alarmClock.lastJumpMs();
    CatchUpEvents();
    if (jumpMs < 0) {
        const qint64 nowUtc = m_time.now().toMSecsSinceEpoch();
        m_ledger.rewindTo(nowUtc);
        m_plannedUtc = -1;
        pullBackAfterSetBack(nowUtc, jumpMs);
    }
    ScheduleNextEvent();
}

void Scheduler::resync()
{
    if (settings().Disable)
        return;
    CatchUpEvents();
    ScheduleNextEvent();
}

// A recurring event of fixed-length steps comes back by at most as far as
// the clock went back, to its first occurrence after now: it fires one step
// after its last firing, as if the clock had not moved.
void Scheduler::pullBackAfterSetBack(qint64 nowUtc, qint64 jumpMs)
{
    const OwnWrites own(m_writing);
    settleEdit();
    std::vector<std::pair<quint64, RecordChange>> moves;
    const QTimeZone zone = LocalTimeLine::systemZone();
    for (int pos = 0; pos < m_table.recordCount(); ++pos) {
        if (!m_table.recursAt(pos))
            continue;
        const qint64 utc = instantAt(pos, zone);
        const qint64 bound = std::max(nowUtc, utc + jumpMs - 1);
        const RecordChange change = EventRecurrence(m_table.recordAt(pos)).pullBack(bound, utc);
        if (change.kind == RecordChange::Kind::Move)
            moves.push_back({ m_table.idAt(pos), change });
    }
    for (const auto& [id, change] : moves) {
        const int position = m_table.positionOf(id);
        if (position >= 0 && RecordChangeBatch::writeAt(m_table, position, change))
            m_ledger.place(id, { change.to, change.toUtc }, nowUtc);
    }
}

qint64 Scheduler::instantAt(int pos) const
{
    return instantAt(pos, LocalTimeLine::systemZone());
}

qint64 Scheduler::instantAt(int pos, const QTimeZone& zone) const
{
    return m_ledger.instantOf(m_table.idAt(pos), m_table.dateKeyAt(pos), m_table.timeKeyAt(pos), zone);
}

// ---- completion and the passes ------------------------------------------

void Scheduler::CompleteEvent()
{
    const quint64 id = m_table.currentId();
    const EvRecord& record = m_table.currentRecord();
    const qint64 utc = m_ledger.instantOf(id, EvRecord::dayNumber(record.asDate(EvField::EvDate)),
        record.asTime(EvField::EvTime).msecsSinceStartOfDay());
    const RecordChange change = EventRecurrence(record).completion(utc);
    switch (change.kind) {
    case RecordChange::Kind::Keep:
        break;
    case RecordChange::Kind::Delete:
        DeleteCurrentEvent();
        break;
    case RecordChange::Kind::Move:
        m_table.edit();
        m_table.setTime(EvField::EvTime, change.to.time);
        m_table.setDate(EvField::EvDate, change.to.date);
        m_ledger.place(id, { change.to, change.toUtc }, utc);
        break;
    }
}

void Scheduler::DeleteCurrentEvent()
{
    const OwnWrites own(m_writing);
    // A new record that was never posted is not an event yet: nothing to
    // count off or save.
    if (m_table.state() == EvTable::State::Insert || !m_table.deleteRecord())
        return;
    postIfEditing();
    countOff(1);
}

void Scheduler::countOff(int deleted)
{
    m_host.setEventCount(std::max(0, m_host.eventCount() - deleted));
    saveEvents();
    m_host.eventsPageChanged();
}

void Scheduler::CatchUpEvents()
{
    const qint64 nowUtc = m_time.now().toMSecsSinceEpoch();
    // What fell due before now is passed over from here on, fired or not.
    // An occurrence at now itself is not overdue, so it stays to fire.
    m_ledger.settleTo(nowUtc - 1);
    m_caughtUpUtc = nowUtc - 1;
    if (m_host.eventCount() == 0)
        return;
    const OwnWrites own(m_writing);
    settleEdit();
    RecordChangeBatch batch;
    std::vector<std::pair<quint64, RecordChange>> moves;
    const qint64 shown = shownSecond(nowUtc);
    const QTimeZone zone = LocalTimeLine::systemZone();
    for (int pos = 0; pos < m_table.recordCount(); ++pos) {
        // Most records are not yet due or do not recur: settle those on the
        // date and time kept in the row before reading the record.
        if (!m_table.recursAt(pos) || localSecond(m_table.dateKeyAt(pos), m_table.timeKeyAt(pos)) > shown)
            continue;
        const RecordChange change = EventRecurrence(m_table.recordAt(pos)).catchUp(nowUtc, instantAt(pos, zone));
        batch.add(pos, m_table.idAt(pos), change);
        if (change.kind == RecordChange::Kind::Move)
            moves.push_back({ m_table.idAt(pos), change });
    }
    finishPass(batch);
    for (const auto& [id, change] : moves)
        m_ledger.place(id, { change.to, change.toUtc });
}

void Scheduler::RunStartupEvents()
{
    if (m_host.eventCount() == 0)
        return;
    const QDateTime now = m_time.now();
    const OwnWrites own(m_writing);
    settleEdit();
    const qint32 today = EvRecord::dayNumber(now.date());
    const qint32 nowMs = now.time().msecsSinceStartOfDay();
    RecordChangeBatch batch;
    std::vector<QString> shown;
    const QTimeZone zone = LocalTimeLine::systemZone();
    for (int pos = 0; pos < m_table.recordCount(); ++pos) {
        if (m_table.dateKeyAt(pos) != today)
            continue;
        const EvRecord& record = m_table.recordAt(pos);
        if (typeOf(record) != int(EventType::StartupMessage) || record.flag(EvField::EvInactive))
            continue;
        const qint32 end = record.number(EvField::EvIntETime);
        const bool open = !record.flag(EvField::EvInterval)
            || (record.number(EvField::EvIntBTime) <= nowMs && nowMs <= end);
        if (open)
            shown.push_back(record.text(EvField::EvName));
        // A window that has passed loses today's message.
        if (open || nowMs > end)
            batch.add(pos, m_table.idAt(pos), EventRecurrence(record).completion(instantAt(pos, zone)));
    }
    bool firstSoundPending = true;
    for (const QString& name : shown) {
        m_host.showStartupMessage(name, firstSoundPending);
        firstSoundPending = false;
    }
    finishPass(batch);
}

// A record left in edit or insert state by an editor is settled first, as
// moving the cursor would: posted if changed, dropped otherwise.
void Scheduler::settleEdit()
{
    if (!m_table.isEditing())
        return;
    if (m_table.isModified())
        m_table.post();
    else
        m_table.cancel();
}

// A pass saves once for all its deletions, not once per deletion: the file
// holds the whole table, and rewriting it per deleted event would make a
// pass over many events take minutes.
void Scheduler::finishPass(const RecordChangeBatch& batch)
{
    const int deleted = batch.applyTo(m_table);
    if (deleted > 0)
        countOff(deleted);
}

#include "moc_Scheduler.cpp"
