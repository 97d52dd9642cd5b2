// How late events fire while network actions wait: notification events due
// every second for 30 s, with no network action running, and again while a
// mailbox check, a mail message and a time synchronisation wait on
// servers that accept the connection and never answer. The real scheduler,
// alarm clock and network actions on the system clock; prints its figures.

#include "actions/MailMessage.h"
#include "actions/MailboxCheck.h"
#include "actions/NetWork.h"
#include "actions/TimeSync.h"
#include "events/EvTable.h"
#include "platform/FakeDialUp.h"
#include "platform/FakeSystemTimeSetter.h"
#include "platform/TimeOfDayClock.h"
#include "platform/TimeSource.h"
#include "scheduler/EventActions.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerHost.h"
#include "settings/Settings.h"
#include "tests/common/ScriptedServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kEvents = 30;

class Host final : public SchedulerHost {
public:
    Settings values;
    qint32 count = 0;
    std::map<BusyFlag, bool> busy;
    const Settings& settings() const override { return values; }
    qint32 eventCount() const override { return count; }
    void setEventCount(qint32 c) override { count = c; }
    void SaveSettings() override { }
    void SaveEvents() override { }
    void SaveClockSettings() override { }
    void eventsPageChanged() override { }
    void showStartupMessage(const QString&, bool) override { }
    bool isBusy(BusyFlag flag) const override { return busy.count(flag) && busy.at(flag); }
    void setBusy(BusyFlag flag, bool value) override { busy[flag] = value; }
};

// Notifications note how late they came; the network actions are the
// program's own, with a fake dial-up and clock setter.
class Actions final : public EventActions {
public:
    Actions(const Settings& settings, const TimeSource& time)
        : m_settings(settings)
        , m_time(time)
    {
    }
    bool hasAction(EventType type) const override
    {
        return type == EventType::Notification || type == EventType::CheckMailbox || type == EventType::MailMessage
            || type == EventType::TimeSynchronization;
    }
    void notification(const QString& text, const QString&) override
    {
        const QDateTime now = m_time.now();
        const QTime due = QTime::fromString(text.section(QStringLiteral(" - "), -1), QStringLiteral("HH:mm:ss"));
        latenessMs.push_back(double(due.msecsTo(now.time())));
    }
    void checkMailbox(const QString&, const QString&, NetworkDone done) override
    {
        MailboxCheck::start(*work(), m_settings, nullptr, [done](qint32, const NetOutcome& o) { done(o.ok); });
    }
    void sendMailMessage(const QString&, const QString& to, const QString& subject, const QString& body,
        NetworkDone done) override
    {
        MailMessage::start(*work(), m_settings, nullptr, to, subject, body, m_time.now(), [done](const NetOutcome& o) { done(o.ok); });
    }
    void synchronizeTime(const QString&, NetworkDone done) override
    {
        TimeSync::start(*work(), m_settings, m_time, m_setter, [done](const NetOutcome& o) { done(o.ok); });
    }
    std::vector<double> latenessMs;

private:
    NetWork* work() { return new NetWork(m_dialUp, m_settings, &m_parent); }

    const Settings& m_settings;
    const TimeSource& m_time;
    FakeDialUp m_dialUp;
    FakeSystemTimeSetter m_setter;
    QObject m_parent;
};

void addEvent(EvTable& table, const QString& name, EventType type, const QDateTime& due)
{
    table.append();
    table.setString(EvField::EvName, name);
    table.setDate(EvField::EvDate, due.date());
    table.setTime(EvField::EvTime, due.time());
    table.setInteger(EvField::EvType, int(type));
    table.setString(EvField::EvMMAddress, QStringLiteral("bob@smtp.test"));
    table.post();
}

struct Figures {
    std::vector<double> late;
    int expected = 0;
    bool busyThroughout = true;

    void add(const Figures& other)
    {
        late.insert(late.end(), other.late.begin(), other.late.end());
        expected += other.expected;
        busyThroughout &= other.busyThroughout;
    }
    double at(double share) const
    {
        std::vector<double> sorted = late;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * share))];
    }
};

// Notifications every second from two seconds ahead, with or without the
// three network actions due one second before the first of them.
Figures run(bool withNetwork)
{
    ScriptedServer pop3({"", {}});
    ScriptedServer smtp({"", {}});
    ScriptedServer time({"", {}});
    SystemTimeSource clock;
    Host host;
    host.values.Server = host.values.SMTPServer = host.values.SyncServer = QStringLiteral("127.0.0.1");
    host.values.Port = pop3.port();
    host.values.SMTPPort = smtp.port();
    host.values.SyncPort = time.port();
    host.values.User = host.values.Pas = QStringLiteral("alice");
    host.values.Timeout = host.values.SyncTimeout = 5;
    TimeOfDayClock alarm(clock);
    EvTable table;
    Actions actions(host.values, clock);
    Scheduler scheduler(table, clock, alarm, actions, host);
    scheduler.setTimeFormat(QStringLiteral("HH:mm:ss"));

    const QDateTime now = clock.now();
    const QDateTime first = now.addMSecs(-now.time().msec()).addSecs(3);
    if (withNetwork) {
        addEvent(table, QStringLiteral("Box"), EventType::CheckMailbox, first.addSecs(-1));
        addEvent(table, QStringLiteral("Mail"), EventType::MailMessage, first.addSecs(-1));
        addEvent(table, QStringLiteral("Sync"), EventType::TimeSynchronization, first.addSecs(-1));
    }
    for (int i = 0; i < kEvents; ++i)
        addEvent(table, QStringLiteral("N%1").arg(i), EventType::Notification, first.addSecs(i));
    host.count = table.recordCount();
    scheduler.ScheduleNextEvent();

    Figures figures;
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (withNetwork && clock.now() > first) {
            const bool all = host.isBusy(SchedulerHost::BusyFlag::CheckingMail)
                && host.isBusy(SchedulerHost::BusyFlag::SendingMail) && host.isBusy(SchedulerHost::BusyFlag::SyncingTime);
            figures.busyThroughout &= all;
        }
        if (int(actions.latenessMs.size()) >= kEvents || clock.now() > first.addSecs(kEvents + 5))
            loop.quit();
    });
    watch.start();
    loop.exec();

    figures.late = actions.latenessMs;
    figures.expected = kEvents;
    return figures;
}

void print(const char* what, const Figures& f)
{
    std::printf("%s: %d of %d events fired; lateness median %.1f ms, 90th percentile %.1f ms, worst %.1f ms\n", what,
        int(f.late.size()), f.expected, f.at(0.5), f.at(0.9), f.at(1.0));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Taken in turns, so that a change in the machine's load meanwhile
    // falls on both alike.
    Figures alone;
    Figures waiting;
    for (int round = 0; round < 2; ++round) {
        alone.add(run(false));
        waiting.add(run(true));
    }
    print("no network action waiting", alone);
    print("three network actions waiting on silent servers", waiting);
    std::printf("the three stayed busy throughout: %s\n", waiting.busyThroughout ? "yes" : "NO");
    std::printf("difference of the medians: %.1f ms (goal: within 1 ms)\n", waiting.at(0.5) - alone.at(0.5));
    return 0;
}
