#include "platform/NetworkManagerDialUp.h"
#include "tests/common/MockNetworkManager.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/TestApplication.h"

#include <QDBusConnection>
#include <QDir>

#include <gtest/gtest.h>

namespace {

using Connection = DialUp::Connection;

class NetworkManagerDialUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApplication<QCoreApplication>();
        ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
    }

    PrivateBus bus;
};

TEST_F(NetworkManagerDialUpTest, ListsOnlyDialUpKindsInTheManagersOrder)
{
    MockNetworkManager nm(bus);
    ASSERT_TRUE(nm.isValid()) << qPrintable(bus.error());
    QList<Connection> expected;
    const struct {
        const char* type;
        bool dialUp;
    } kinds[] = {
        {"802-3-ethernet", false}, {"gsm", true}, {"802-11-wireless", false}, {"cdma", true}, {"vpn", false},
        {"pppoe", true}, {"bluetooth", true}, {"wireguard", false}, {"adsl", true}, {"ppp", true}, {"", false},
    };
    for (const auto& kind : kinds) {
        const QString path = nm.addActive(QString::fromLatin1(kind.type));
        if (kind.dialUp)
            expected.append({path, QString::fromLatin1(kind.type)});
    }

    NetworkManagerDialUp dialUp(bus.newConnection());
    QList<Connection> listed;
    EXPECT_TRUE(dialUp.enumerateConnections(listed));
    EXPECT_EQ(listed, expected);
}

TEST_F(NetworkManagerDialUpTest, AConnectionThatVanishedBetweenTheCallsIsLeftOut)
{
    MockNetworkManager nm(bus);
    ASSERT_TRUE(nm.isValid()) << qPrintable(bus.error());
    const QString first = nm.addActive(QStringLiteral("gsm"));
    ASSERT_TRUE(nm.addVanished()) << qPrintable(bus.error());
    const QString last = nm.addActive(QStringLiteral("pppoe"));

    NetworkManagerDialUp dialUp(bus.newConnection());
    QList<Connection> listed;
    EXPECT_TRUE(dialUp.enumerateConnections(listed));
    EXPECT_EQ(listed, (QList<Connection>{{first, "gsm"}, {last, "pppoe"}}));
}

TEST_F(NetworkManagerDialUpTest, NoManagerOrNoBusListsNothingAndFails)
{
    NetworkManagerDialUp noManager(bus.newConnection());
    QList<Connection> listed{{"/stale", "gsm"}};
    EXPECT_FALSE(noManager.enumerateConnections(listed));
    EXPECT_TRUE(listed.isEmpty());

    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=%1/no-such-socket").arg(QDir::tempPath()), QStringLiteral("kvx-nowhere"));
    NetworkManagerDialUp noBus(nowhere);
    listed = {{"/stale", "gsm"}};
    EXPECT_FALSE(noBus.enumerateConnections(listed));
    EXPECT_TRUE(listed.isEmpty());
    noBus.hangUp(QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/1")); // must not crash
}

TEST_F(NetworkManagerDialUpTest, HangUpDeactivatesThatActiveConnection)
{
    MockNetworkManager nm(bus);
    ASSERT_TRUE(nm.isValid()) << qPrintable(bus.error());
    const QString line = nm.addActive(QStringLiteral("gsm"));

    NetworkManagerDialUp dialUp(bus.newConnection());
    dialUp.hangUp(line);
    const auto calls = bus.waitForCalls(MockNetworkManager::service(), MockNetworkManager::managerPath(),
        QStringLiteral("DeactivateConnection"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(nm.deactivated(), QStringList{line});
}

} // namespace
