// The real program with desktop notifications on, against dbusmock's
// notification_daemon on a private session bus, its clock faked by
// libfaketime: an event fires, the user presses "Snooze 10 min" on its
// notification, the program is closed, and started again a few seconds
// before the reminder is due; the reminder fires and goes.
#include "settings/Settings.h"
#include "tests/app/KalvexProcess.h"
#include "tests/common/FakeTime.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/TestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

namespace {

// The bus name and object path under which the mock daemon serves the notification interface.
const QString kName = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Keeps only the Notify calls among everything recorded on the daemon's object, read afresh at
// each call.
QList<PrivateBus::Call> notifies(const PrivateBus& bus)
{
    QList<PrivateBus::Call> out;
    for (const PrivateBus::Call& call : bus.calls(kName, kPath)) {
        if (call.method == QStringLiteral("Notify"))
            out.append(call);
    }
    return out;
}

TEST(SnoozeProgram, ASnoozedNotificationFiresAgainTenMinutesLater)
{
    ensureTestApplication<QCoreApplication>();
    ASSERT_TRUE(QFile::exists(kFakeTimeLibrary)) << "tools/setup.sh installs faketime";
    KalvexProcess kvx;
    ASSERT_TRUE(kvx.isValid());
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
    // The daemon advertises body and actions, and the first Notify below is expected to offer a
    // snooze action.
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("notification_daemon"), kName,
        QStringLiteral("{\"capabilities\": \"body actions\"}")));

    ASSERT_TRUE(kvx.writeSettings([](Settings& s) {
        s.NotifyStyle = 1;
        s.Sound = false;
    }));
    const QJsonArray events{ QJsonObject{ { "EvName", "Stand-up" }, { "EvDate", "2027-02-01" },
        { "EvTime", "09:00:03" }, { "EvType", 0 } } };
    ASSERT_TRUE(KalvexProcess::kvxdat({ QStringLiteral("write"), kvx.eventFile() }, QJsonDocument(events).toJson()));

    // The clock runs at the real rate from `localStart` in Berlin.
    const auto startAt = [&](const QTime& localStart) {
        // QTime is read as UTC and one hour subtracted because Berlin is UTC+1 in February: a
        // local 09:00:00 becomes 08:00:00 UTC.
        const qint64 utc = QDateTime(QDate(2027, 2, 1), localStart, Qt::UTC).toSecsSinceEpoch() - 3600; // UTC+1
        QProcessEnvironment env;
        useFakeTime(env);
        env.insert(QStringLiteral("FAKETIME_FMT"), QStringLiteral("%s"));
        // With the %s format, "@<seconds>" starts the program's clock at that instant, at the real
        // rate since no x factor is given.
        env.insert(QStringLiteral("FAKETIME"), QStringLiteral("@%1").arg(utc));
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        // Session and system bus both point at the private bus, so every bus call the program
        // makes lands there.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
        return kvx.start(env);
    };
    // Started three seconds before the event at 09:00:03.
    QProcess* program = startAt(QTime(9, 0, 0));
    ASSERT_NE(program, nullptr);

    ASSERT_TRUE(KalvexProcess::waitFor([&] { return !notifies(bus).isEmpty(); }, 30000));
    const PrivateBus::Call first = notifies(bus).first();
    // By the notification spec Notify's arguments are app name, replaced id, icon, summary, body,
    // actions and more, so index 3 is the summary, 4 the body and 5 the action list.
    EXPECT_EQ(first.args[3].toString(), QStringLiteral("Stand-up"));
    EXPECT_EQ(first.args[4].toString(), QStringLiteral("Stand-up - 09:00:03"));
    EXPECT_TRUE(first.args[5].toStringList().contains(QStringLiteral("snooze")));
    const uint id = 1; // the daemon's first

    // Sends ActionInvoked with signature "us", the notification id and the action key, as if the
    // snooze button had been pressed.
    ASSERT_TRUE(bus.emitSignal(kName, kPath, kName, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
        { id, QStringLiteral("snooze") }));
    // The reminder is saved at once, ten minutes after the press.
    QJsonObject reminder;
    // The first fired event stays in the file, so the snooze reminder is the second of exactly two
    // saved events.
    ASSERT_TRUE(KalvexProcess::waitFor([&] {
        const QJsonArray saved = KalvexProcess::dumpEvents(kvx.eventFile());
        if (saved.size() != 2)
            return false;
        reminder = saved.at(1).toObject();
        return true;
    }));
    EXPECT_EQ(reminder.value("EvName").toString(), QStringLiteral("Stand-up"));
    EXPECT_EQ(reminder.value("EvDate").toString(), QStringLiteral("2027-02-01"));
    const QTime due = QTime::fromString(reminder.value("EvTime").toString(), Qt::ISODate);
    // The event fired at 09:00:03, so the reminder comes ten minutes after that at the earliest;
    // the upper bound leaves 57 s for the press to arrive.
    EXPECT_GE(due, QTime(9, 10, 3));
    EXPECT_LE(due, QTime(9, 11, 0));
    EXPECT_TRUE(reminder.value("EvDelete").toBool());
    ASSERT_TRUE(KalvexProcess::stop(program));

    // It survives the restart and fires when due.
    ASSERT_TRUE(bus.clearCalls(kName, kPath));
    // Restarted four seconds before the reminder is due.
    program = startAt(due.addSecs(-4));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(KalvexProcess::waitFor([&] { return !notifies(bus).isEmpty(); }, 30000));
    const PrivateBus::Call second = notifies(bus).first();
    EXPECT_EQ(second.args[3].toString(), QStringLiteral("Stand-up"));
    EXPECT_EQ(second.args[4].toString(), QStringLiteral("Stand-up - ") + due.toString(QStringLiteral("HH:mm:ss")));
    // A replaced id of 0 asks for a new notification rather than an update of an earlier one.
    EXPECT_EQ(second.args[1].toUInt(), 0u);
    // From two saved events back to one: the reminder, marked for deletion, goes after it fires.
    EXPECT_TRUE(KalvexProcess::waitFor([&] { return KalvexProcess::dumpEvents(kvx.eventFile()).size() == 1; }))
        << "the reminder goes once it has fired";
    EXPECT_TRUE(KalvexProcess::stop(program));
}

} // namespace
