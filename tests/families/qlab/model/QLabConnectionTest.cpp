// The stored form of a QLab connection, its defaults and its copies.
#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabFoundWorkspace.h"

#include "models/network/ConnectionTypeRegistry.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(QLabConnectionTest, ANewConnectionWaitsDisabledForAWorkspace) {
    const auto connection = makeQLabConnection();
    EXPECT_FALSE(connection->enabled());
    EXPECT_TRUE(connection->serverDiscovery());
    EXPECT_EQ(connection->hostname(), QStringLiteral("10.0.1.1"));
    EXPECT_EQ(connection->port(), 53000);
    EXPECT_EQ(connection->workspaceId(), QLabWorkspaceGlobalID::unassigned());
    EXPECT_FALSE(connection->needsPasscode());
    EXPECT_FALSE(connection->endpoint()) << "discovery has no typed endpoint";
    connection->setServerDiscovery(false);
    connection->setPort(65536);
    EXPECT_FALSE(connection->endpoint()) << "a port no socket takes gives no endpoint";
    connection->setPort(53535);
    EXPECT_EQ(connection->endpoint(), QLabEndpoint::hostPort(QStringLiteral("10.0.1.1"), 53535));
}

TEST(QLabConnectionTest, TheStoredFormHoldsTheNineKeysInOrderAndNeedsEachOfThem) {
    const auto connection = makeQLabConnection();
    connection->info().setName(QStringLiteral("Sound"));
    connection->setEnabled(true);
    connection->setServerDiscovery(false);
    connection->setWorkspaceId({QLabServerOrigin::manual(QStringLiteral("qlab.local"), 53000), QUuid::createUuid()});
    connection->setNeedsPasscode(true);
    connection->setPasscode(QStringLiteral("1234"));
    const auto json = connection->encode();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "enabled", "hostname", "port", "serverDiscovery",
                                              "workspaceId", "needsPasscode", "passcode"}));
    const auto read = QLabConnection::decode(json);
    EXPECT_EQ(read->id(), connection->id());
    EXPECT_EQ(read->workspaceId(), connection->workspaceId());
    EXPECT_EQ(read->passcode(), QStringLiteral("1234"));
    EXPECT_EQ(read->info().status(), ConnectionStatus::initialized());
    for (const auto& key : keys) {
        auto missing = json;
        missing.erase(key);
        EXPECT_THROW(QLabConnection::decode(missing), StoredValueError) << key;
    }
    const auto copy = ConnectionTypeRegistry::duplicate(*read);
    ASSERT_TRUE(copy);
    const auto* typed = dynamic_cast<const QLabConnection*>(copy.get());
    ASSERT_TRUE(typed);
    EXPECT_NE(typed->id(), read->id());
    EXPECT_FALSE(typed->enabled());
    EXPECT_EQ(typed->workspaceId(), read->workspaceId());
    EXPECT_EQ(typed->info().name(), QStringLiteral("Sound"));
}

TEST(QLabConnectionTest, AFoundWorkspaceBecomesAnEnabledConnectionFollowingItByDiscovery) {
    const QLabWorkspaceGlobalID id{QLabServerOrigin::discovered(QStringLiteral("Stage")), QUuid::createUuid()};
    const auto made = ConnectionTypeRegistry::make(QLabFoundWorkspace(QStringLiteral("Evening Show"), id));
    const auto* connection = dynamic_cast<const QLabConnection*>(made.get());
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->enabled());
    EXPECT_TRUE(connection->serverDiscovery());
    EXPECT_EQ(connection->workspaceId(), id);
    EXPECT_EQ(connection->info().name(), QStringLiteral("Evening Show"));
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_FALSE(connection->needsPasscode());
}

} // namespace
} // namespace kestrin
