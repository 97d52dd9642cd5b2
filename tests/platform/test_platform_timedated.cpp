#include "platform/TimedatedTimeSetter.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/TestApplication.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

QStringList g_warnings;

void keepWarning(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_warnings << message;
}

const QString kTimedate = QStringLiteral("org.freedesktop.timedate1");
const QString kPath = QStringLiteral("/org/freedesktop/timedate1");

class TimedatedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApplication<QCoreApplication>();
        ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("timedated"), kTimedate)) << qPrintable(bus.error());
    }

    PrivateBus bus;
};

TEST_F(TimedatedTest, OneAbsoluteNonInteractiveSetTimeInMicroseconds)
{
    TimedatedTimeSetter setter(bus.newConnection());
    const QDateTime instant(QDate(2027, 1, 31), QTime(9, 0, 5), Qt::UTC);
    setter.setTime(instant);
    const QList<PrivateBus::Call> calls = bus.waitForCalls(kTimedate, kPath, QStringLiteral("SetTime"));
    ASSERT_EQ(calls.size(), 1);
    ASSERT_EQ(calls.first().args.size(), 3);
    EXPECT_EQ(calls.first().args.at(0).toLongLong(), instant.toMSecsSinceEpoch() * 1000);
    EXPECT_EQ(calls.first().args.at(1).toBool(), false); // relative
    EXPECT_EQ(calls.first().args.at(2).toBool(), false); // interactive
}

// timedated refuses while automatic synchronisation is on; the refusal
// comes back later and only reaches standard error.
TEST_F(TimedatedTest, ARefusalIsSilentAndDoesNotWait)
{
    ASSERT_TRUE(bus.addMethod(kTimedate, kPath, kTimedate, QStringLiteral("SetTime"), QStringLiteral("xbb"), QString(),
        QStringLiteral("raise dbus.exceptions.DBusException('Automatic time synchronization is enabled', "
                       "name='org.freedesktop.timedate1.AutomaticTimeSyncEnabled')")))
        << qPrintable(bus.error());
    TimedatedTimeSetter setter(bus.newConnection());
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    QElapsedTimer clock;
    clock.start();
    setter.setTime(QDateTime::currentDateTimeUtc());
    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_EQ(bus.waitForCalls(kTimedate, kPath, QStringLiteral("SetTime")).size(), 1);
    while (g_warnings.isEmpty() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    qInstallMessageHandler(previous);
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings.first().contains(QStringLiteral("Automatic time synchronization is enabled")));
}

TEST(TimedatedWithoutBus, NoBusSetsNothingAndReturns)
{
    ensureTestApplication<QCoreApplication>();
    TimedatedTimeSetter setter(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
    QElapsedTimer clock;
    clock.start();
    setter.setTime(QDateTime::currentDateTimeUtc());
    EXPECT_LT(clock.elapsed(), 1000);
}

} // namespace
