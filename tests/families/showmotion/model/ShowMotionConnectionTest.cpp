#include "families/showmotion/model/ShowMotionConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionTypeRegistry.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace show_motion_connection_test {
namespace {

using State = ShowMotionPlayback::State;

stored::Json storedForm() {
    return stored::Json::parse(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Flying","enabled":true,)"
                               R"("interface":"en-kt0","hostname":"236.12.12.20","port":54600,"observeStates":[3,3,9,-1,1]})");
}

TEST(ShowMotionConnection, ANewConnectionFollowsEverythingButLoadedCues) {
    const auto connection = makeShowMotionConnection();
    EXPECT_EQ(connection->info().name(), localized("CONNECTION_SHOW_MOTION_TITLE"));
    EXPECT_FALSE(connection->enabled());
    EXPECT_EQ(connection->interfaceLabel(), localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL"));
    EXPECT_EQ(connection->hostname(), QStringLiteral("236.12.12.12"));
    EXPECT_EQ(connection->port(), 54546);
    EXPECT_FALSE(connection->multicastReady());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_FALSE(connection->observeStateLoaded());
    EXPECT_TRUE(connection->observeStateRunning() && connection->observeStateSystemFault() &&
                connection->observeStateCompleted());
}

TEST(ShowMotionConnection, TheStoredStatesAreASetOfKnownNumbers) {
    const auto connection = ShowMotionConnection::decode(storedForm());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(connection->observeStates(), (std::set<State>{State::systemFault, State::loaded}));
    EXPECT_TRUE(connection->observeStateSystemFault() && connection->observeStateLoaded());
    EXPECT_FALSE(connection->observeStateRunning() || connection->observeStateCompleted());
    auto expected = storedForm();
    expected["observeStates"] = {1, 3};
    EXPECT_EQ(connection->encode().dump(), expected.dump());

    const std::pair<const char*, stored::Json> refused[] = {
        {"observeStates", stored::Json()}, {"observeStates", 1}, {"observeStates", {"1"}}, {"port", stored::Json()},
        {"port", 3.5},                     {"hostname", 7},      {"enabled", "true"},     {"id", "not a uuid"},
    };
    for (const auto& [key, value] : refused) {
        auto json = storedForm();
        if (value.is_null())
            json.erase(key);
        else
            json[key] = value;
        EXPECT_THROW(ShowMotionConnection::decode(json), StoredValueError) << key << " " << value.dump();
    }
    const auto type = ConnectionTypeRegistry::type(ConnectionKind::showMotion);
    ASSERT_TRUE(type);
    EXPECT_TRUE(std::dynamic_pointer_cast<ShowMotionConnection>(type->decode(storedForm())));
}

TEST(ShowMotionConnection, TheFlagsEditTheSetAndACopyStartsDisabled) {
    const auto connection = ShowMotionConnection::decode(storedForm());
    int settings = 0;
    int states = 0;
    QObject::connect(connection.get(), &ConnectionBase::settingsChanged, [&] { ++settings; });
    QObject::connect(connection.get(), &ShowMotionConnection::observeStatesChanged, [&] { ++states; });
    connection->setObserveStateLoaded(true); // already on: silent
    EXPECT_EQ(settings, 0);
    connection->setObserveStateRunning(true);
    connection->setObserveStateSystemFault(false);
    EXPECT_EQ(settings, 2);
    EXPECT_EQ(states, 2);
    EXPECT_EQ(connection->encode()["observeStates"], (stored::Json{0, 3}));
    // The set itself changes without a settings change.
    connection->setObserveStates({State::completed});
    EXPECT_EQ(settings, 2);
    EXPECT_TRUE(connection->observeStateCompleted());
    EXPECT_FALSE(connection->observeStateRunning());

    const auto copy = ShowMotionConnection::duplicate(*connection);
    EXPECT_NE(copy->id(), connection->id());
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->info().name(), QStringLiteral("Flying"));
    EXPECT_EQ(copy->hostname(), QStringLiteral("236.12.12.20"));
    EXPECT_EQ(copy->interface(), QStringLiteral("en-kt0"));
    EXPECT_EQ(copy->port(), 54600);
    EXPECT_EQ(copy->observeStates(), std::set<State>{State::completed});
}

} // namespace
} // namespace show_motion_connection_test
} // namespace kestrin
