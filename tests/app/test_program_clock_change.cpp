// The real program across daylight-saving changes of Europe/Berlin, its
// clock faked by libfaketime: each process sees the time start at the given
// instant (and run faster with a rate). Events start the stand-in program,
// whose records say what fired; the event file says what was completed.
#include "tests/app/KalvexProcess.h"
#include "tests/common/FakeTime.h"
#include "tests/common/LaunchRecord.h"
#include "tests/common/TestApplication.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <map>
#include <string>

namespace {


// A UTC instant given as a plain date and time.
qint64 utc(const char* isoDateTime)
{
    return QDateTime::fromString(QString::fromLatin1(isoDateTime) + QLatin1Char('Z'), Qt::ISODate).toSecsSinceEpoch();
}

struct Planned {
    const char* tag;     // the stand-in's argument, and the event's name
    const char* date;    // local date and time as the event file holds them
    const char* time;
    int dailyStep = 0;   // days; 0: one-time
    bool deleteWhenDone = false;
};

QJsonObject eventOf(const Planned& p)
{
    QJsonObject e { { "EvName", p.tag }, { "EvDate", p.date }, { "EvTime", p.time }, { "EvType", 1 },
        { "EvPath", LaunchRecord::program() }, { "EvParam", p.tag }, { "EvDelete", p.deleteWhenDone } };
    if (p.dailyStep > 0) {
        e.insert("EvRec", true);
        e.insert("EvRecDays", p.dailyStep);
    }
    return e;
}

class ClockChangeProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureTestApplication<QCoreApplication>(); }
    void SetUp() override
    {
        ASSERT_TRUE(kvx.isValid());
        ASSERT_TRUE(QFile::exists(kFakeTimeLibrary)) << "tools/setup.sh installs faketime";
        ASSERT_TRUE(home.isValid());
        record = home.path() + QStringLiteral("/record");
    }

    // Starts the program with its clock at `startUtc` (seconds), running
    // `rate` times as fast as the real one.
    QProcess* startAt(qint64 startUtc, int rate, const std::vector<Planned>& plan)
    {
        QJsonArray events;
        for (const Planned& p : plan)
            events.append(eventOf(p));
        if (!KalvexProcess::kvxdat({ QStringLiteral("write"), kvx.eventFile() }, QJsonDocument(events).toJson()))
            return nullptr;
        QProcessEnvironment env;
        useFakeTime(env);
        env.insert(QStringLiteral("FAKETIME_FMT"), QStringLiteral("%s"));
        env.insert(QStringLiteral("FAKETIME"),
            QStringLiteral("@%1%2").arg(startUtc).arg(rate == 1 ? QString() : QStringLiteral(" x%1").arg(rate)));
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("KVX_RECORD"), record);
        m_started.start();
        return kvx.start(env);
    }

    // Waits for the stand-in's record tagged `tag`; returns the real time
    // since the start at which it was seen, or -1.
    qint64 waitForRecord(const QString& tag, int timeoutMs)
    {
        qint64 seenAt = -1;
        KalvexProcess::waitFor(
            [&] {
                for (const LaunchRecord& r : LaunchRecord::read(record)) {
                    if (r.argv.value(1) == tag) {
                        seenAt = m_started.elapsed();
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return seenAt;
    }

    // "tag count; ..." of the stand-in's runs, by tag.
    std::string firings() const
    {
        std::map<QString, int> count;
        for (const LaunchRecord& r : LaunchRecord::read(record))
            ++count[r.argv.value(1)];
        QStringList out;
        for (const auto& [tag, n] : count)
            out.append(QStringLiteral("%1 %2").arg(tag).arg(n));
        return out.join(QStringLiteral("; ")).toStdString();
    }

    // "name date time; ..." of the events in the saved file, by name.
    std::string saved() const
    {
        QStringList out;
        const QJsonArray events = QJsonDocument::fromJson(
            KalvexProcess::kvxdat({ QStringLiteral("dump"), kvx.eventFile() }).value_or(QByteArray()))
                                      .array();
        for (const QJsonValue& v : events) {
            const QJsonObject e = v.toObject();
            out.append(e.value("EvName").toString() + QLatin1Char(' ') + e.value("EvDate").toString() + QLatin1Char(' ')
                + e.value("EvTime").toString());
        }
        out.sort();
        return out.join(QStringLiteral("; ")).toStdString();
    }

    // The action runs before the event is completed and saved: the file is
    // waited for.
    std::string savedOnceItIs(const std::string& expected) const
    {
        std::string now;
        KalvexProcess::waitFor([&] { return (now = saved()) == expected; }, 5000);
        return now;
    }

    void stop(QProcess* p)
    {
        ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
        ASSERT_TRUE(KalvexProcess::waitFor([p] { return p->state() == QProcess::NotRunning; }));
        EXPECT_EQ(p->exitCode(), 0);
    }

    KalvexProcess kvx;
    QTemporaryDir home;
    QString record;
    QElapsedTimer m_started;
};

// 2026-03-29 in Berlin: at 02:00 CET (01:00 UTC) the clock goes to 03:00
// CEST. The program starts five seconds before, at the real rate.
TEST_F(ClockChangeProgramTest, SpringForwardFiresTheSkippedHourAtTheChangeAndTheNextEventOnTime)
{
    QProcess* p = startAt(utc("2026-03-29T00:59:55"), 1,
        { { "skipped", "2026-03-29", "02:30:00", 1, false }, { "after", "2026-03-29", "03:00:08", 0, true } });
    ASSERT_NE(p, nullptr);

    // The alarm of 02:30, a reading the clock never shows that day, goes
    // off at the change, five seconds after the start; the event due 8 s
    // after the change fires 13 s after the start.
    const qint64 skippedAt = waitForRecord(QStringLiteral("skipped"), 12000);
    const qint64 afterAt = waitForRecord(QStringLiteral("after"), 12000);
    const QByteArray log = p->readAllStandardError();
    EXPECT_GE(skippedAt, 4000) << log.constData();
    EXPECT_LE(skippedAt, 7500) << log.constData();
    EXPECT_GE(afterAt, 12000) << log.constData();
    EXPECT_LE(afterAt, 15500) << log.constData();

    // The daily event moves to the next day's 02:30, the one-time event is
    // deleted.
    EXPECT_EQ(savedOnceItIs("skipped 2026-03-30 02:30:00"), "skipped 2026-03-30 02:30:00");
    EXPECT_EQ(firings(), "after 1; skipped 1");
    stop(p);
}

// 2026-10-25 in Berlin: at 03:00 CEST (01:00 UTC) the clock goes back to
// 02:00 CET, so 02:30 is shown at 00:30 and again at 01:30 UTC. The clock
// runs 400 times as fast: the two and a half hours from 01:30 CEST to past
// 03:00 CET take about 23 s, the hour before the first 02:30 about 9 s, time
// enough for a slow start.
TEST_F(ClockChangeProgramTest, FallBackFiresEventsOfTheRepeatedHourOnce)
{
    QProcess* p = startAt(utc("2026-10-24T23:30:00"), 400,
        { { "kept", "2026-10-25", "02:30:00", 0, false }, { "daily", "2026-10-25", "02:30:00", 1, false },
            // Due only after the second 02:30: once it fired, the repeated
            // hour is over.
            { "sentinel", "2026-10-25", "03:00:30", 0, true } });
    ASSERT_NE(p, nullptr);

    const qint64 sentinelAt = waitForRecord(QStringLiteral("sentinel"), 40000);
    ASSERT_GE(sentinelAt, 0) << p->readAllStandardError().constData();
    KalvexProcess::waitFor([] { return false; }, 300); // a late stand-in would still write

    EXPECT_EQ(firings(), "daily 1; kept 1; sentinel 1");
    // The kept event stays at its past time, the daily one moves to the
    // next day.
    const std::string expected = "daily 2026-10-26 02:30:00; kept 2026-10-25 02:30:00";
    EXPECT_EQ(savedOnceItIs(expected), expected);
    stop(p);
}

} // namespace
