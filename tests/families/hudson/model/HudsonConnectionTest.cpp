#include "families/hudson/model/HudsonConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionTypeRegistry.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using State = HudsonCue::State;

stored::Json storedForm() {
    return stored::Json::parse(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Scenery","enabled":true,)"
                               R"("interface":"en-kt0","hostname":"236.11.11.20","port":54600,"observeStates":[3,3,7,-1,0]})");
}

TEST(HudsonConnection, ANewConnectionFollowsEverythingButLoadedCues) {
    const auto connection = makeHudsonConnection();
    EXPECT_EQ(connection->info().name(), localized("CONNECTION_HUDSON_TITLE"));
    EXPECT_FALSE(connection->enabled());
    EXPECT_EQ(connection->interfaceLabel(), localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL"));
    EXPECT_EQ(connection->hostname(), QStringLiteral("236.11.11.11"));
    EXPECT_EQ(connection->port(), 54545);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_FALSE(connection->observeStateLoaded());
    EXPECT_TRUE(connection->observeStateRunning() && connection->observeStateStopped() &&
                connection->observeStateCompleted());
}

TEST(HudsonConnection, TheStoredStatesAreASetOfKnownNumbers) {
    const auto connection = HudsonConnection::decode(storedForm());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(connection->observeStates(), (std::set<State>{State::loaded, State::running}));
    EXPECT_TRUE(connection->observeStateLoaded());
    EXPECT_FALSE(connection->observeStateStopped());
    auto expected = storedForm();
    expected["observeStates"] = {0, 3};
    EXPECT_EQ(connection->encode().dump(), expected.dump());

    // Every key is required and typed; nothing is defaulted.
    const std::pair<const char*, stored::Json> refused[] = {
        {"observeStates", stored::Json()}, {"observeStates", 1}, {"observeStates", {"1"}}, {"observeStates", {1.5}},
        {"port", stored::Json()},          {"port", 3.5},        {"hostname", 7},         {"enabled", "true"},
    };
    for (const auto& [key, value] : refused) {
        auto json = storedForm();
        if (value.is_null())
            json.erase(key);
        else
            json[key] = value;
        EXPECT_THROW(HudsonConnection::decode(json), StoredValueError) << key << " " << value.dump();
    }
    // The document reads the kind through the registry.
    const auto type = ConnectionTypeRegistry::type(ConnectionKind::hudson);
    ASSERT_TRUE(type);
    EXPECT_TRUE(std::dynamic_pointer_cast<HudsonConnection>(type->decode(storedForm())));
}

TEST(HudsonConnection, TheFlagsEditTheSetAndACopyStartsDisabled) {
    const auto connection = HudsonConnection::decode(storedForm());
    int settings = 0;
    int states = 0;
    QObject::connect(connection.get(), &ConnectionBase::settingsChanged, [&] { ++settings; });
    QObject::connect(connection.get(), &HudsonConnection::observeStatesChanged, [&] { ++states; });
    connection->setObserveStateRunning(true); // already on: silent
    EXPECT_EQ(settings, 0);
    connection->setObserveStateStopped(true);
    connection->setObserveStateLoaded(false);
    EXPECT_EQ(settings, 2);
    EXPECT_EQ(states, 2);
    EXPECT_EQ(connection->encode()["observeStates"], (stored::Json{0, 1}));
    // The set itself changes without a settings change.
    connection->setObserveStates({});
    EXPECT_EQ(settings, 2);
    EXPECT_FALSE(connection->observeStateRunning());

    connection->setObserveStates({State::completed});
    const auto copy = HudsonConnection::duplicate(*connection);
    EXPECT_NE(copy->id(), connection->id());
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->info().name(), QStringLiteral("Scenery"));
    EXPECT_EQ(copy->hostname(), connection->hostname());
    EXPECT_EQ(copy->interface(), QStringLiteral("en-kt0"));
    EXPECT_EQ(copy->port(), 54600);
    EXPECT_EQ(copy->observeStates(), std::set<State>{State::completed});
}

} // namespace
} // namespace kestrin
