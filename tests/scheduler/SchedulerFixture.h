#pragma once

#include "events/EvTable.h"
#include "platform/TimeOfDayClock.h"
#include "platform/TimeSource.h"
#include "scheduler/EventActions.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerHost.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDateTime>

#include <ostream>

// Readable failure messages for the Qt values the tests compare; declared
// before GoogleTest so that its printers find them.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QDate& date, std::ostream* out) { *out << date.toString(Qt::ISODate).toStdString(); }
inline void PrintTo(const QTime& time, std::ostream* out) { *out << time.toString(Qt::ISODateWithMs).toStdString(); }
inline void PrintTo(const QDateTime& when, std::ostream* out) { *out << when.toString(Qt::ISODateWithMs).toStdString(); }

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <vector>

namespace schedtest {

// The day the fixture starts on, at 12:00.
inline const QDate kToday(2024, 3, 15);

// One shared record of what the scheduler did, in order, across the fake
// actions and the fake host: "notification Meeting - 14:30:00", "SaveEvents".
using CallLog = std::vector<QString>;

class FakeEventActions final : public EventActions {
public:
    explicit FakeEventActions(CallLog& log)
        : m_log(log)
    {
    }

    // Every type but the startup message has an action unless a test takes
    // it away.
    std::set<EventType> available { EventType::Notification, EventType::LaunchOpen, EventType::Shutdown,
        EventType::CheckMailbox, EventType::TimeSynchronization, EventType::MailMessage, EventType::OpenUrl };
    // Runs inside every action, as a nested event loop would run other code.
    std::function<void()> duringAction;
    // Runs inside every action, every time.
    std::function<void()> everyAction;

    bool hasAction(EventType type) const override { return available.count(type) != 0; }
    void notification(const QString& text, const QString& sound) override { run("notification " + text + " | " + sound); }
    void launch(const QString& target, const QString& param) override { run("launch " + target + " " + param); }
    void openUrl(const QString& target) override { run("openUrl " + target); }
    void shutdown(int kind) override { run("shutdown " + QString::number(kind)); }
    void synchronizeTime(const QString&, NetworkDone done) override
    {
        run(QStringLiteral("synchronizeTime"));
        end(std::move(done));
    }
    void sendMailMessage(const QString&, const QString& to, const QString& subject, const QString& body,
        NetworkDone done) override
    {
        run("sendMailMessage " + to + " | " + subject + " | " + body);
        end(std::move(done));
    }
    void checkMailbox(const QString& text, const QString& sound, NetworkDone done) override
    {
        run("checkMailbox " + text + " | " + sound);
        end(std::move(done));
    }
    void networkActionSkipped(EventType type, const QString& text) override
    {
        skipped.push_back(QString::number(int(type)) + " " + text);
    }

    // A network action's work ends as soon as it starts, with this outcome,
    // unless a test keeps it running: its end then waits in `running`.
    bool networkSucceeds = true;
    bool keepNetworkRunning = false;
    std::vector<NetworkDone> running;
    // "6 Name - 14:00:00" for each network action skipped as busy.
    std::vector<QString> skipped;

private:
    void end(NetworkDone done)
    {
        if (keepNetworkRunning)
            running.push_back(std::move(done));
        else
            done(networkSucceeds);
    }

    void run(const QString& entry)
    {
        m_log.push_back(entry);
        if (everyAction)
            everyAction();
        if (duringAction) {
            auto nested = std::move(duringAction); // once: a nested firing must not recurse
            nested();
        }
    }

    CallLog& m_log;
};

class FakeSchedulerHost final : public SchedulerHost {
public:
    explicit FakeSchedulerHost(CallLog& log)
        : m_log(log)
    {
    }

    ::Settings config;
    qint32 EventCount = 0;
    std::map<BusyFlag, bool> busy;
    std::function<void()> onSaveEvents;
    // Run when the scheduler asks for the count (once per choice of the next
    // event) and when a startup message shows: time can pass there.
    std::function<void()> onEventCount;
    std::function<void()> onStartupMessage;

    const ::Settings& settings() const override { return config; }
    qint32 eventCount() const override
    {
        if (onEventCount)
            onEventCount();
        return EventCount;
    }
    void setEventCount(qint32 count) override { EventCount = count; }
    void SaveSettings() override { m_log.push_back(QStringLiteral("SaveSettings")); }
    void SaveEvents() override
    {
        m_log.push_back(QStringLiteral("SaveEvents"));
        if (onSaveEvents)
            onSaveEvents();
    }
    void SaveClockSettings() override { m_log.push_back(QStringLiteral("SaveClockSettings")); }
    void eventsPageChanged() override { m_log.push_back(QStringLiteral("eventsPageChanged")); }
    void showStartupMessage(const QString& name, bool firstSoundPending) override
    {
        m_log.push_back("startup " + name + (firstSoundPending ? " +sound" : ""));
        if (onStartupMessage)
            onStartupMessage();
    }
    bool isBusy(BusyFlag flag) const override { return busy.count(flag) != 0 && busy.at(flag); }
    void setBusy(BusyFlag flag, bool value) override { busy[flag] = value; }

private:
    CallLog& m_log;
};

// An event as a test describes it; every field not named keeps its null.
struct Ev {
    QString name = QStringLiteral("Event");
    QDate date {};
    QTime time {};
    int type = 0;
    bool inactive = false;
    bool del = false;
    bool rec = false;
    int months = 0;
    int days = 0;
    int hours = 0;
    int minutes = 0;
    bool useFinDate = false;
    QDate finDate {};
    bool interval = false;
    QTime intBegin {};
    QTime intEnd {};
    int shutType = 0;
    QString path {};
    QString param {};
    QString url {};
    QString mmAddress {};
    QString mmSubj {};
    QString mmBody {};
    QString cs {};
};

inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "test_scheduler";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the whole run
}

// Members are public so that table-driven cases can reach them.
class SchedulerTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { ensureApp(); }

    SchedulerTest() { scheduler.setTimeFormat(QStringLiteral("HH:mm:ss")); }

    static QDateTime at(QDate date, QTime time) { return QDateTime(date, time); }

    quint64 add(const Ev& ev);
    const EvRecord& record(quint64 id) const { return table.recordAt(table.positionOf(id)); }
    QDate dateOf(quint64 id) const { return record(id).asDate(EvField::EvDate); }
    QTime timeOf(quint64 id) const { return record(id).asTime(EvField::EvTime); }
    bool exists(quint64 id) const { return table.positionOf(id) >= 0; }

    // Time passes as it does for a running program: the alarm clock is
    // tested at every moment its own timer would wake it.
    void runUntil(const QDateTime& until);
    // The clock is set (or the computer wakes up) at `when`: wall time moves,
    // monotonic time does not, and the clock's next test notices.
    void jumpTo(const QDateTime& when);
    std::vector<QString> entriesStartingWith(const QString& prefix) const;
    // The log without the saves and page refreshes: what the actions did.
    std::vector<QString> actionEntries() const;

    // Read by the alarm clock; follows the fake time except across jumps.
    qint64 monotonicMs() const { return time.now().toMSecsSinceEpoch() - m_jumped; }

    qint64 m_jumped = 0; // wall time the clock was set forward by, in total
    CallLog log;
    FakeTimeSource time { QDateTime(kToday, QTime(12, 0)) };
    TimeOfDayClock alarmClock { time, [this] { return monotonicMs(); } };
    EvTable table;
    FakeEventActions actions { log };
    FakeSchedulerHost host { log };
    Scheduler scheduler { table, time, alarmClock, actions, host };
};

inline quint64 SchedulerTest::add(const Ev& ev)
{
    table.append();
    const quint64 id = table.currentId();
    table.setString(EvField::EvName, ev.name);
    if (ev.date.isValid())
        table.setDate(EvField::EvDate, ev.date);
    if (ev.time.isValid())
        table.setTime(EvField::EvTime, ev.time);
    table.setInteger(EvField::EvType, ev.type);
    table.setInteger(EvField::EvShutType, ev.shutType);
    table.setBool(EvField::EvInactive, ev.inactive);
    table.setBool(EvField::EvDelete, ev.del);
    table.setBool(EvField::EvRec, ev.rec);
    table.setInteger(EvField::EvRecMonths, ev.months);
    table.setInteger(EvField::EvRecDays, ev.days);
    table.setInteger(EvField::EvRecHours, ev.hours);
    table.setInteger(EvField::EvRecMinutes, ev.minutes);
    table.setBool(EvField::EVRecUseFinDate, ev.useFinDate);
    if (ev.finDate.isValid())
        table.setDate(EvField::EvRecFinDate, ev.finDate);
    table.setBool(EvField::EvInterval, ev.interval);
    if (ev.intBegin.isValid())
        table.setTime(EvField::EvIntBTime, ev.intBegin);
    if (ev.intEnd.isValid())
        table.setTime(EvField::EvIntETime, ev.intEnd);
    table.setString(EvField::EvPath, ev.path);
    table.setString(EvField::EvParam, ev.param);
    table.setString(EvField::EvURL, ev.url);
    table.setString(EvField::EvMMAddress, ev.mmAddress);
    table.setString(EvField::EvMMSubj, ev.mmSubj);
    table.setString(EvField::EvMMBody, ev.mmBody);
    table.setString(EvField::EvCS, ev.cs);
    table.post();
    ++host.EventCount;
    return id;
}

inline void SchedulerTest::runUntil(const QDateTime& until)
{
    while (time.now() < until) {
        const qint64 step = std::min(alarmClock.nextWakeDelayMs(), time.now().msecsTo(until));
        time.advanceMs(step);
        alarmClock.testNow();
    }
}

inline void SchedulerTest::jumpTo(const QDateTime& when)
{
    m_jumped += time.now().msecsTo(when);
    time.set(when);
    alarmClock.testNow();
}

inline std::vector<QString> SchedulerTest::entriesStartingWith(const QString& prefix) const
{
    std::vector<QString> found;
    for (const QString& entry : log) {
        if (entry.startsWith(prefix))
            found.push_back(entry);
    }
    return found;
}

inline std::vector<QString> SchedulerTest::actionEntries() const
{
    std::vector<QString> found;
    for (const QString& entry : log) {
        if (!entry.startsWith(QLatin1String("Save")) && entry != QLatin1String("eventsPageChanged"))
            found.push_back(entry);
    }
    return found;
}

} // namespace schedtest
