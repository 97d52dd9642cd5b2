#pragma once

#include "scheduler/FiringLedger.h"
#include "scheduler/PendingEvent.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <vector>

class EvRecord;
class QTimeZone;
class EvTable;
class EventActions;
class RecordChangeBatch;
class SchedulerHost;
class TimeOfDayClock;
class TimeSource;
struct Settings;

// The event chain: choosing the next due event and arming the alarm clock
// for it, firing it when the alarm goes off, completing it (recurrence or
// deletion), and the passes over the whole table at start-up and after the
// clock jumped. Each operation reads "now" once, at its start, from the
// time source.
//
// The scheduler listens to the alarm clock itself: alarm() runs
// AlarmClockAlarm and timeJumped() runs AlarmClockTimeJumped. Once it has
// scheduled for the first time it also follows the table: every record
// posted, deleted or moved by someone else (an editor) chooses the next
// event afresh, so what is armed is always what the table holds.
//
// The scheduler's own changes leave the table's cursor, and an edit in
// progress there, where the user put them: the Properties dialog stays on
// the event the user works on while others fire.
//
// Every event that comes due while the program runs and processes events
// fires once: on time, or late when the program could not run at that
// moment (a stall, a busy thread, a firing that took long). A recurring
// event several of whose occurrences came due meanwhile fires once and
// moves on to its next future occurrence. The scheduler
// remembers the instant up to which events have fired (FiringLedger), so
// that none fires twice when the clock is set back or shows an hour twice.
// Occurrences that passed while the program did not run, was disabled, or
// in a jump of the clock are missed and handled by the catch-up.
class Scheduler : public QObject {
    Q_OBJECT
public:
    Scheduler(EvTable& table, const TimeSource& time, TimeOfDayClock& alarmClock, EventActions& actions,
        SchedulerHost& host, QObject* parent = nullptr);

    // Chooses the earliest event that is active, not a startup message and
    // not yet fired (ties: the first in the active index), copies it into
    // the pending event and arms the alarm clock for its time of day; with
    // no such event the alarm goes off. An event that is already due (its
    // alarm has not been seen yet) fires as soon as the event loop runs.
    // Does nothing while Disable is on.
    void ScheduleNextEvent();
    // Fires every event that has come due since the last firing, in order of
    // their times and then of the active index: each one's action and
    // completion, if its record still holds the occurrence; then those that came due meanwhile; then the saves, once,
    // and ScheduleNextEvent. Nothing on the days before the pending event's
    // date, and nothing while Disable is on.
    void AlarmClockAlarm();
    // The clock was set, the computer slept or the zone changed: resync().
    // After the clock was set back, recurring events of fixed-length steps
    // also come back to one step after the new time.
    void AlarmClockTimeJumped();
    // What fell due unseen is handled as at a program start (CatchUpEvents),
    // then the chain goes on from now (ScheduleNextEvent). Also run when
    // event processing is enabled again.
    void resync();

    // Completes the record at the cursor: deletes a finished event marked
    // EvDelete, moves a recurring one to its next occurrence (leaving the
    // table in edit state for the caller to post), keeps any other.
    void CompleteEvent();
    // Deletes the record at the cursor, counts it off, saves the events and
    // refreshes an open Properties dialog.
    void DeleteCurrentEvent();
    // Completes the record with this identity if it still holds the
    // occurrence at date and time, beside the cursor; a deletion is counted
    // off and saved as DeleteCurrentEvent does. False when there was no
    // such record.
    bool completeOccurrence(quint64 id, QDate date, QTime time);
    // Moves every recurring event that fell due unseen to its first future
    // occurrence, or past its end date deletes it (EvDelete) or keeps it.
    void CatchUpEvents();
    // Shows today's startup messages whose window is open and completes
    // them; completes those whose window has passed.
    void RunStartupEvents();

    const PendingEvent& pendingEvent() const { return m_pending; }
    // The format of the time in NotificationText: by default the user's long
    // time format without its time-zone part.
    QString timeFormat() const { return m_timeFormat; }
    void setTimeFormat(const QString& format) { m_timeFormat = format; }

signals:
    // A firing completed the record with this identity at the occurrence
    // that fired (date and time of day).
    void occurrenceCompleted(quint64 id, QDate date, QTime time);
    // An event is about to do its action: the record's identity, name and
    // type.
    void fired(quint64 id, const QString& name, int type);

private:
    const Settings& settings() const;
    static bool isEligible(const EvRecord& record);

    int findNextDue(qint64* instant) const;
    void copyInto(PendingEvent& pending, int position) const;
    QString notificationText(const QString& name, QTime time) const;
    void armAlarm(QTime time, qint64 fromUtc);

    struct Due {
        quint64 id;
        qint32 day;
        qint32 ms;
        qint64 utc;
        qint64 foundAt; // the reading of the clock that found it due
    };
    std::vector<Due> dueEvents(qint64 nowUtc) const;
    void fireBatch(std::vector<Due> due, qint64 nowUtc);
    void fireDue(const Due& due);
    void fire(const PendingEvent& event, const Due& due);
    void completeFired(const PendingEvent& event, const Due& due);
    bool completionDeletes(const Due& due) const;
    void runMailKeptUntilSent(const PendingEvent& event, const Due& due);
    void completeSentMail(quint64 id, QDate date, QTime time);
    void postIfEditing();
    void saveAll();
    void saveEvents();
    void pullBackAfterSetBack(qint64 nowUtc, qint64 jumpMs);
    qint64 instantAt(int pos) const;
    qint64 instantAt(int pos, const QTimeZone& zone) const;

    void settleEdit();
    void finishPass(const RecordChangeBatch& batch);
    void completeAt(int position, qint64 firedUtc = -1);
    void countOff(int deleted);
    void tableChanged();

    EvTable& m_table;
    const TimeSource& m_time;
    TimeOfDayClock& m_alarmClock;
    EventActions& m_actions;
    SchedulerHost& m_host;
    PendingEvent m_pending;
    QTime m_pendingTime { 0, 0 }; // the pending event's EvTime, for the firing
    qint64 m_plannedUtc = -1; // the pending event's instant; -1: none
    qint64 m_caughtUpUtc = -1; // "now" of a catch-up not yet followed by a schedule
    QString m_timeFormat;
    FiringLedger m_ledger;
    QTimer m_lateTimer; // fires an event found due by ScheduleNextEvent
    int m_batchDepth = 0; // firings in progress; saves wait for the outermost
    bool m_saveDue = false;
    bool m_following = false; // re-schedules on changes made by others
    int m_writing = 0; // depth of the scheduler's own changes to the table
};
