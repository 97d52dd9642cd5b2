#pragma once

#include "scheduler/PendingEvent.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>

#include <vector>

class EvRecord;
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
class Scheduler : public QObject {
    Q_OBJECT
public:
    Scheduler(EvTable& table, const TimeSource& time, TimeOfDayClock& alarmClock, EventActions& actions,
        SchedulerHost& host, QObject* parent = nullptr);

    // Chooses the earliest future event that is active and not a startup
    // message (ties: the first in the active index), copies it into the
    // pending event and arms the alarm clock for its time of day; with no
    // such event the alarm goes off. Does nothing while Disable is on.
    void ScheduleNextEvent();
    // Fires the pending event if today is its date and its record still
    // holds it: its action, its completion, the saves; then every other
    // event due at the same second, and last ScheduleNextEvent. Does nothing
    // while Disable is on.
    void AlarmClockAlarm();
    // The clock was set or the computer slept: what fell due meanwhile is
    // handled as at a program start (CatchUpEvents), then the chain goes on.
    void AlarmClockTimeJumped();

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

private:
    const Settings& settings() const;
    static bool isEligible(const EvRecord& record);

    int findNextDue(const QDateTime& now) const;
    void copyInto(PendingEvent& pending, int position) const;
    QString notificationText(const QString& name, QTime time) const;
    void armAlarm(QTime time);

    bool holdsOccurrence(const PendingEvent& event, QTime due) const;
    void fire(const PendingEvent& event, QTime due);
    void completeFired(const PendingEvent& event, QTime due);
    void fireSameTimeEvents(const PendingEvent& first, QTime due);
    std::vector<quint64> sameTimeEvents(const PendingEvent& first, QTime due) const;
    void postIfEditing();
    void saveAll();

    void settleEdit();
    void finishPass(const RecordChangeBatch& batch);
    void countOff(int deleted);
    void tableChanged();

    EvTable& m_table;
    const TimeSource& m_time;
    TimeOfDayClock& m_alarmClock;
    EventActions& m_actions;
    SchedulerHost& m_host;
    PendingEvent m_pending;
    QTime m_pendingTime { 0, 0 }; // the pending event's EvTime, for the firing
    QString m_timeFormat;
    bool m_following = false; // re-schedules on changes made by others
    int m_writing = 0; // depth of the scheduler's own changes to the table
};
