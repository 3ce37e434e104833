#include "families/emtech/model/EmtechConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionTypeRegistry.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

stored::Json storedForm(const char* states = "[0,1]") {
    return stored::Json::parse(std::string(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Rig","enabled":true,)"
                                           R"("interface":"en-kt0","hostname":"236.15.15.20","port":54600,"observeStates":)") +
                               states + "}");
}

TEST(EmtechConnection, ANewConnectionListensToTheControllersDefaultGroupForBothStates) {
    const auto connection = makeEmtechConnection();
    EXPECT_EQ(connection->kind(), ConnectionKind::emtech);
    EXPECT_EQ(connection->info().name(), localized("CONNECTION_EMTECH_TITLE"));
    EXPECT_FALSE(connection->enabled());
    EXPECT_EQ(connection->interfaceLabel(), localized("CONNECTION_COMMON_INTERFACE_DEFAULT"));
    EXPECT_EQ(connection->hostname(), QStringLiteral("236.15.15.15"));
    EXPECT_EQ(connection->port(), 54549);
    EXPECT_TRUE(connection->observeStateActive());
    EXPECT_TRUE(connection->observeStateInactive());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    const auto keys = connection->encode();
    std::vector<std::string> names;
    for (const auto& [key, value] : keys.items()) names.push_back(key);
    EXPECT_EQ(names, (std::vector<std::string>{"id", "name", "enabled", "interface", "hostname", "port", "observeStates"}));
    EXPECT_EQ(keys["observeStates"].dump(), "[0,1]");
}

TEST(EmtechConnection, TheStoredFormReadsKnownStatesOnceAndRefusesWhatNoSocketTakes) {
    const auto connection = EmtechConnection::decode(storedForm());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(connection->encode().dump(), storedForm().dump());

    struct Case {
        const char* states;
        bool active;
        bool inactive;
        const char* written;
    };
    for (const auto& c : {Case{"[1,7,1]", false, true, "[1]"}, Case{"[]", false, false, "[]"},
                          Case{"[0,-1]", true, false, "[0]"}}) {
        const auto decoded = EmtechConnection::decode(storedForm(c.states));
        EXPECT_EQ(decoded->observeStateActive(), c.active) << c.states;
        EXPECT_EQ(decoded->observeStateInactive(), c.inactive) << c.states;
        EXPECT_EQ(decoded->encode()["observeStates"].dump(), c.written) << c.states;
    }

    const std::pair<const char*, stored::Json> refused[] = {
        {"observeStates", stored::Json()}, {"observeStates", 1}, {"observeStates", stored::Json::parse(R"(["0"])")},
        {"port", 3.5},                     {"hostname", 7},
    };
    for (const auto& [key, value] : refused) {
        auto json = storedForm();
        if (value.is_null())
            json.erase(key);
        else
            json[key] = value;
        EXPECT_THROW(EmtechConnection::decode(json), StoredValueError) << key << " " << value.dump();
    }
}

TEST(EmtechConnection, AStateFlagEditsTheSetAndADuplicateIsDisabled) {
    const auto connection = makeEmtechConnection();
    int changes = 0;
    QObject::connect(connection.get(), &ConnectionBase::settingsChanged, [&] { ++changes; });
    connection->setObserveStateActive(true); // already on: no edit
    EXPECT_EQ(changes, 0);
    connection->setObserveStateActive(false);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(connection->observeStates().contains(EmtechPlayback::State::active));
    EXPECT_TRUE(connection->observeStates().contains(EmtechPlayback::State::inactive));
    connection->setEnabled(true);

    const auto copy = EmtechConnection::duplicate(*connection);
    EXPECT_NE(copy->id(), connection->id());
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->observeStates(), connection->observeStates());
    EXPECT_EQ(copy->info().status(), ConnectionStatus::disabled());
}

} // namespace
} // namespace kestrin
