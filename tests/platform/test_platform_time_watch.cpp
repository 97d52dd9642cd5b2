#include "platform/SystemTimeWatcher.h"
#include "platform/TimeOfDayClock.h"
#include "platform/TimeSource.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/WaitUntil.h"
#include "tests/common/TestApplication.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");

// logind on a private system bus says the computer woke up: the alarm clock
// re-syncs at once (a jump), without waiting for its next wake-up.
TEST(SystemTimeWatcher, AResumeFromLogindMakesTheClockResyncAtOnce)
{
    ensureTestApplication<QCoreApplication>();
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), kLogin)) << qPrintable(bus.error());
    QTemporaryDir dir;
    SystemTimeWatcher watcher(bus.newConnection(), dir.filePath(QStringLiteral("localtime")));
    SystemTimeSource time;
    TimeOfDayClock clock(time);
    QObject::connect(&watcher, &SystemTimeWatcher::resumed, &clock, &TimeOfDayClock::noticeJump);
    int jumps = 0;
    QElapsedTimer sinceSignal;
    qint64 latencyMs = -1;
    QObject::connect(&clock, &TimeOfDayClock::timeJumped, [&] {
        ++jumps;
        latencyMs = sinceSignal.elapsed();
    });
    QCoreApplication::processEvents();

    // Going to sleep is no change of the clock.
    ASSERT_TRUE(bus.emitSignal(kLogin, kLoginPath, QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), QStringLiteral("b"), { true }));
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(jumps, 0);

    sinceSignal.start();
    ASSERT_TRUE(bus.emitSignal(kLogin, kLoginPath, QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), QStringLiteral("b"), { false }));
    ASSERT_TRUE(waitUntil([&] { return jumps > 0; }));
    EXPECT_EQ(jumps, 1);
    EXPECT_LT(latencyMs, 1000) << "the clock's own next wake-up is much later";
}

// The zone file replaced: reported once, and the clock takes it for a jump.
TEST(SystemTimeWatcher, AReplacedZoneFileIsAZoneChange)
{
    ensureTestApplication<QCoreApplication>();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("localtime"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("zone one");
    }
    SystemTimeWatcher watcher(QDBusConnection(QStringLiteral("none")), path);
    int changes = 0;
    QObject::connect(&watcher, &SystemTimeWatcher::zoneChanged, [&] { ++changes; });
    {
        QFile file(path + QStringLiteral(".new"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("zone two");
    }
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".new"), path));
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }));
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(changes, 1);
}

} // namespace
