#include "scheduler/Scheduler.h"

#include "events/EvTable.h"
#include "events/EventType.h"
#include "platform/TimeOfDayClock.h"
#include "platform/TimeSource.h"
#include "scheduler/ActionDispatcher.h"
#include "scheduler/EventActions.h"
#include "scheduler/EventRecurrence.h"
#include "scheduler/LongTimeFormat.h"
#include "scheduler/RecordChangeBatch.h"
#include "scheduler/SchedulerHost.h"
#include "settings/Settings.h"

#include <QLocale>

#include <algorithm>

namespace {

int typeOf(const EvRecord& record)
{
    return record.number(EvField::EvType);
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
    if (m_host.eventCount() == 0) {
        m_alarmClock.setEnabled(false);
        return;
    }
    const QDateTime now = m_time.now();
    const int chosen = findNextDue(now);
    if (chosen < 0) {
        m_alarmClock.setEnabled(false);
        return;
    }
    copyInto(m_pending, chosen);
    m_pendingTime = m_table.recordAt(chosen).asTime(EvField::EvTime);
    m_pending.NotificationText = notificationText(m_pending.NotificationText, m_pendingTime);
    // Armed even when the time of day has already passed today (an event on
    // a later day): the alarm then first goes off after midnight, comes back
    // daily, and the firing's date check lets it through on the event's date.
    armAlarm(m_pendingTime);
}

// Compares the stored numbers directly: this scan runs over the whole table.
//
// Whether an event is still ahead is judged in whole seconds, the alarm
// clock's resolution: an event later within the current second can no
// longer be armed for, and choosing it would hold back every later event
// until its time of day came round again. For times in whole seconds, which
// is what the editors store, this is the same as comparing milliseconds.
int Scheduler::findNextDue(const QDateTime& now) const
{
    const qint32 today = EvRecord::dayNumber(now.date());
    const qint32 nowSecond = now.time().msecsSinceStartOfDay() / 1000;
    int best = -1;
    qint32 bestDay = 0;
    qint32 bestMs = 0;
    for (int pos = 0; pos < m_table.recordCount(); ++pos) {
        // Most records are settled by their date alone, kept in the row.
        const qint32 day = m_table.dateKeyAt(pos);
        if (day < today || (best >= 0 && day > bestDay))
            continue;
        const qint32 ms = m_table.timeKeyAt(pos);
        const bool future = day > today || ms / 1000 > nowSecond;
        const bool earlier = best < 0 || day < bestDay || ms < bestMs;
        if (!future || !earlier || !isEligible(m_table.recordAt(pos)))
            continue;
        best = pos;
        bestDay = day;
        bestMs = ms;
    }
    return best;
}

void Scheduler::copyInto(PendingEvent& pending, int position) const
{
    const EvRecord& record = m_table.recordAt(position);
    pending.NotificationText = record.text(EvField::EvName);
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
// one added or moved earlier must, even before the editor closes.
void Scheduler::tableChanged()
{
    if (m_following && m_writing == 0)
        ScheduleNextEvent();
}

void Scheduler::armAlarm(QTime time)
{
    m_alarmClock.setEnabled(true);
    m_alarmClock.setHour(time.hour());
    m_alarmClock.setMinute(time.minute());
    m_alarmClock.setSecond(time.second());
}

// ---- firing -------------------------------------------------------------

void Scheduler::AlarmClockAlarm()
{
    if (settings().Disable)
        return;
    // The alarm clock matches the time of day only; on the days before the
    // event's date it goes off without effect.
    if (m_time.now().date() != m_pending.EvDate)
        return;
    // The firing works from its own copy: a wait inside a network action
    // lets other code re-schedule, which replaces the pending event.
    const PendingEvent fired = m_pending;
    const QTime due = m_pendingTime;
    if (holdsOccurrence(fired, due))
        fire(fired, due);
    fireSameTimeEvents(fired, due);
    ScheduleNextEvent();
}

// The event was chosen from the table as it was then; an event deleted,
// moved or switched off since does not fire.
bool Scheduler::holdsOccurrence(const PendingEvent& event, QTime due) const
{
    const int position = m_table.positionOf(event.RecordId);
    if (position < 0)
        return false;
    const EvRecord& record = m_table.recordAt(position);
    return record.asDate(EvField::EvDate) == event.EvDate && record.asTime(EvField::EvTime) == due
        && isEligible(record);
}

void Scheduler::fire(const PendingEvent& event, QTime due)
{
    if (event.EvType == int(EventType::Shutdown) && m_actions.hasAction(EventType::Shutdown)) {
        // The request may end the program, so the event is completed and
        // saved before it is made.
        completeFired(event, due);
        postIfEditing();
        saveAll();
        m_actions.shutdown(event.EvShutType);
        saveAll();
        return;
    }
    ActionDispatcher::runAction(m_actions, m_host, event);
    completeFired(event, due);
    postIfEditing();
    saveAll();
}

// Completes the record that fired, found by its identity, and only while it
// still holds the occurrence that fired: if it was deleted, or moved by an
// edit or a catch-up during the action, there is nothing left to complete.
// An edit in progress is posted first, as moving to the record would; the
// cursor stays on the record being edited.
void Scheduler::completeFired(const PendingEvent& event, QTime due)
{
    const OwnWrites own(m_writing);
    postIfEditing();
    if (completeOccurrence(event.RecordId, event.EvDate, due))
        emit occurrenceCompleted(event.RecordId, event.EvDate, due);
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
    const RecordChange change = EventRecurrence(record).completion();
    if (RecordChangeBatch::writeAt(m_table, position, change) && change.kind == RecordChange::Kind::Delete)
        countOff(1);
    return true;
}

// Every other event due at the same second fires too, in active index
// order; the re-scheduling afterwards would pass them over as no longer
// future.
void Scheduler::fireSameTimeEvents(const PendingEvent& first, QTime due)
{
    for (const quint64 id : sameTimeEvents(first, due)) {
        if (settings().Disable)
            return;
        const int position = m_table.positionOf(id);
        if (position < 0)
            continue;
        const EvRecord& record = m_table.recordAt(position);
        const QTime time = record.asTime(EvField::EvTime);
        const bool sameSecond = time.msecsSinceStartOfDay() / 1000 == due.msecsSinceStartOfDay() / 1000;
        if (!isEligible(record) || record.asDate(EvField::EvDate) != first.EvDate || !sameSecond)
            continue;
        PendingEvent event = first;
        copyInto(event, position);
        event.NotificationText = notificationText(event.NotificationText, time);
        fire(event, time);
    }
}

std::vector<quint64> Scheduler::sameTimeEvents(const PendingEvent& first, QTime due) const
{
    const qint32 day = EvRecord::dayNumber(first.EvDate);
    const qint32 second = due.msecsSinceStartOfDay() / 1000;
    std::vector<quint64> ids;
    for (int pos = 0; pos < m_table.recordCount(); ++pos) {
        const quint64 id = m_table.idAt(pos);
        if (m_table.dateKeyAt(pos) == day && m_table.timeKeyAt(pos) / 1000 == second && id != first.RecordId
            && isEligible(m_table.recordAt(pos)))
            ids.push_back(id);
    }
    return ids;
}

void Scheduler::postIfEditing()
{
    if (m_table.isEditing())
        m_table.post();
}

void Scheduler::saveAll()
{
    m_host.SaveSettings();
    m_host.SaveEvents();
    m_host.SaveClockSettings();
}

void Scheduler::AlarmClockTimeJumped()
{
    if (settings().Disable)
        return;
    CatchUpEvents();
    ScheduleNextEvent();
}

// ---- completion and the passes ------------------------------------------

void Scheduler::CompleteEvent()
{
    const RecordChange change = EventRecurrence(m_table.currentRecord()).completion();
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
    m_host.SaveEvents();
    m_host.eventsPageChanged();
}

void Scheduler::CatchUpEvents()
{
    if (m_host.eventCount() == 0)
        return;
    const QDateTime now = m_time.now();
    const OwnWrites own(m_writing);
    settleEdit();
    RecordChangeBatch batch;
    const qint32 today = EvRecord::dayNumber(now.date());
    const qint32 nowMs = now.time().msecsSinceStartOfDay();
    for (int pos = 0; pos < m_table.recordCount(); ++pos) {
        // Most records are not yet due or do not recur: settle those on the
        // date and time kept in the row before reading the record.
        const qint32 day = m_table.dateKeyAt(pos);
        if (!m_table.recursAt(pos) || day > today || (day == today && m_table.timeKeyAt(pos) >= nowMs))
            continue;
        batch.add(pos, m_table.idAt(pos), EventRecurrence(m_table.recordAt(pos)).catchUp(now));
    }
    finishPass(batch);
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
            batch.add(pos, m_table.idAt(pos), EventRecurrence(record).completion());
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
