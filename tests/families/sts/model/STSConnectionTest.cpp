/*
 * Pins the stored form of an STS connection and the behaviour of its setters and its copy.
 * Connections come from makeSTSConnection, from decode of the JSON that storedForm gives, or from
 * duplicate, and encode shows which values would be written back. The first test fixes the
 * defaults, the second what decode forgives and what it refuses, the third what signals an edit
 * and what a copy takes along. No handler or socket takes part.
 */
#include "families/sts/model/STSConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionTypeRegistry.h"

#include <gtest/gtest.h>


namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace sts_connection_test {
namespace {

using State = STSCue::State;
using Method = STSConnection::Method;

// Parsed anew at each call, so a case can erase or overwrite keys without touching the next one.
// Enabled, the port and the states differ from a new connection's (false, 2002 and 0, 1, 2), so a
// decode that passed over one of these keys would fail the round trip below.
stored::Json storedForm() {
    return stored::Json::parse(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Machinery","enabled":true,)"
                               R"("interface":"","hostname":"10.0.0.1","port":2003,"method":2,"observeStates":[0,3]})");
}

TEST(STSConnection, ANewConnectionReadsJSONAndFollowsAllButUnknownCues) {
    const auto connection = makeSTSConnection();
    EXPECT_EQ(connection->info().name(), localized("CONNECTION_STS_TITLE"));
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_TRUE(connection->observeStateStarted() && connection->observeStateLoaded() &&
                connection->observeStateUnloaded());
    EXPECT_FALSE(connection->observeStateUnknown());
    const auto json = connection->encode();
    EXPECT_EQ(json.at("enabled"), false);
    EXPECT_EQ(json.at("interface"), "");
    EXPECT_EQ(json.at("hostname"), "10.0.0.1");
    EXPECT_EQ(json.at("port"), 2002);
    EXPECT_EQ(json.at("method"), 2);
    EXPECT_EQ(json.at("observeStates"), stored::Json::array({0, 1, 2}));
}

TEST(STSConnection, TheStoredMethodAndStatesFallBackRatherThanRefuse) {
    const auto read = STSConnection::decode(storedForm());
    EXPECT_EQ(read->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(read->encode().dump(), storedForm().dump());

    struct Case {
        const char* why;
        stored::Json method; // null: the key is absent
        stored::Json states;
        Method wantedMethod;
        std::set<State> wantedStates;
    };
    // Only 2 reads as JSON: an absent key, 1 and 7 all give ascii, although a new connection
    // starts as JSON. Of the states 3, 3, 9, -1 the repeated 3 merges in the set and the two
    // others are dropped, leaving unknown. An empty array stays empty, while an absent key gives
    // the three usual states.
    const Case cases[] = {
        {"no keys: the oldest form", stored::Json(), stored::Json(), Method::ascii,
         {State::started, State::loaded, State::unloaded}},
        {"1 is text", 1, {3, 3, 9, -1}, Method::ascii, {State::unknown}},
        {"7 names nothing", 7, stored::Json::array(), Method::ascii, {}},
        {"2 is JSON", 2, {2, 0}, Method::json, {State::started, State::unloaded}},
    };
    for (const auto& c : cases) {
        auto json = storedForm();
        json.erase("method");
        json.erase("observeStates");
        if (!c.method.is_null()) json["method"] = c.method;
        if (!c.states.is_null()) json["observeStates"] = c.states;
        const auto connection = STSConnection::decode(json);
        EXPECT_EQ(connection->method(), c.wantedMethod) << c.why;
        EXPECT_EQ(connection->observeStates(), c.wantedStates) << c.why;
        EXPECT_EQ(connection->observeStateUnknown(), c.wantedStates.count(State::unknown) > 0) << c.why;
    }
    // The common keys and the port are required and typed.
    for (const char* key : {"id", "name", "enabled", "interface", "hostname", "port"}) {
        auto json = storedForm();
        json.erase(key);
        EXPECT_THROW(STSConnection::decode(json), StoredValueError) << key;
    }
    auto mistyped = storedForm();
    // A wrong type is refused where a wrong number is not: the text "2" throws, while the number 7
    // above falls back to ascii.
    mistyped["method"] = "2";
    EXPECT_THROW(STSConnection::decode(mistyped), StoredValueError);
    const auto type = ConnectionTypeRegistry::type(ConnectionKind::sts);
    ASSERT_TRUE(type);
    // The registry's decode is held to the concrete class, which the cast shows by not giving
    // null.
    EXPECT_TRUE(std::dynamic_pointer_cast<STSConnection>(type->decode(storedForm())));
}

TEST(STSConnection, TheFlagsEditTheSetAndACopyStartsDisabled) {
    const auto connection = makeSTSConnection();
    int states = 0;
    int settings = 0;
    QObject::connect(connection.get(), &CueFeedStatesConnection::observeStatesChanged, [&] { ++states; });
    QObject::connect(connection.get(), &ConnectionBase::settingsChanged, [&] { ++settings; });
    connection->setObserveStateUnknown(true);
    EXPECT_TRUE(connection->observeStates().count(State::unknown));
    EXPECT_EQ(states, 1);
    EXPECT_EQ(settings, 1);
    // Setting a flag to the value it has emits nothing, so settings stays at 1. The first
    // setMethod below is a real change from JSON and makes it 2, and its repeat adds none.
    connection->setObserveStateUnknown(true);
    EXPECT_EQ(settings, 1);
    connection->setMethod(Method::ascii);
    connection->setMethod(Method::ascii);
    EXPECT_EQ(settings, 2);
    // A refused port returns false and leaves the old one; 0 and 65536 lie just outside 1 to
    // 65535.
    EXPECT_FALSE(connection->setPort(0));
    EXPECT_FALSE(connection->setPort(65536));
    EXPECT_EQ(connection->port(), 2002);

    // Enabled, renamed, set to ascii and following unknown, the source differs from a new
    // connection in each setting checked below, so a copy made of mere defaults would fail.
    connection->setEnabled(true);
    connection->info().setName(QStringLiteral("Deck"));
    const auto copy = STSConnection::duplicate(*connection);
    EXPECT_NE(copy->id(), connection->id());
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->info().name(), QStringLiteral("Deck"));
    EXPECT_EQ(copy->method(), Method::ascii);
    EXPECT_EQ(copy->observeStates(), connection->observeStates());
    EXPECT_NE(copy->info().runningId(), connection->info().runningId());
}

} // namespace
} // namespace sts_connection_test
} // namespace kestrin
