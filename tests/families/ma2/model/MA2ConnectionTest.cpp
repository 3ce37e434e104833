// A grandMA2 connection's stored form, its defaults, refusals and copies.
#include "families/ma2/model/MA2Connection.h"

#include "models/network/ConnectionStatus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace ma2_connection_test {
namespace {

using Json = stored::Json;

std::vector<std::string> keys(const Json& object) {
    std::vector<std::string> names;
    for (const auto& [key, value] : object.items()) names.push_back(key);
    return names;
}

Json storedConnection() {
    return Json::parse(R"({
      "id": "0A1B2C3D-0000-4000-8000-0000000000C2", "name": "Lights", "enabled": true,
      "interface": "eth0", "hostname": "10.0.0.7", "port": 6005, "method": 3,
      "msc": {"deviceId": 4}, "midiInputIdentifier": -9, "midiOutputIdentifier": 77, "futureKey": 1
    })");
}

TEST(MA2ConnectionStoredForm, ANewConnectionWritesTheDefaults) {
    const auto connection = makeMA2Connection();
    const Json json = connection->encode();
    EXPECT_EQ(keys(json), (std::vector<std::string>{"id", "name", "enabled", "interface", "hostname", "port", "method",
                                                    "msc", "midiOutputIdentifier"}));
    EXPECT_EQ(json.at("name"), "grandMA2");
    EXPECT_EQ(json.at("enabled"), false);
    EXPECT_EQ(json.at("interface"), "");
    EXPECT_EQ(json.at("hostname"), "10.0.0.0");
    EXPECT_EQ(json.at("port"), 6001);
    EXPECT_EQ(json.at("method"), 1);
    EXPECT_EQ(json.at("msc"), Json::parse(R"({"deviceId": 255})"));
    EXPECT_EQ(json.at("midiOutputIdentifier"), 0);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
}

TEST(MA2ConnectionStoredForm, AStoredConnectionComesBackAndIsWrittenAgainTheSame) {
    const auto connection = MA2Connection::decode(storedConnection());
    EXPECT_EQ(connection->info().name(), QStringLiteral("Lights"));
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(connection->port(), 6005);
    EXPECT_EQ(connection->method(), MA2Connection::Method::midiInput);
    EXPECT_EQ(connection->msc().deviceId, MSCDeviceID::device(4));
    EXPECT_EQ(connection->midiInputIdentifier(), -9);
    EXPECT_EQ(connection->midiOutputIdentifier(), 77);
    Json expected = storedConnection();
    expected.erase("futureKey");
    EXPECT_EQ(connection->encode().dump(), expected.dump());
}

TEST(MA2ConnectionStoredForm, RefusesWhatNoConnectionHolds) {
    struct Case {
        const char* what;
        const char* key;
        Json value; // null: removed
    };
    const Case cases[] = {
        {"method 0", "method", 0},
        {"method 4", "method", 4},
        {"device 128", "msc", Json::parse(R"({"deviceId": 128})")},
        {"device 254", "msc", Json::parse(R"({"deviceId": 254})")},
        {"no output identifier", "midiOutputIdentifier", nullptr},
        {"an output identifier beyond 32 bits", "midiOutputIdentifier", 4294967296LL},
        {"no port", "port", nullptr},
        {"a port as text", "port", "6001"},
        {"no msc", "msc", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json json = storedConnection();
        if (c.value.is_null())
            json.erase(c.key);
        else
            json[c.key] = c.value;
        EXPECT_THROW(MA2Connection::decode(json), StoredValueError);
    }
    Json withoutInput = storedConnection();
    withoutInput.erase("midiInputIdentifier");
    withoutInput["enabled"] = false;
    const auto connection = MA2Connection::decode(withoutInput);
    EXPECT_FALSE(connection->midiInputIdentifier());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    // Kept as stored: the handler refuses to bind it.
    Json farPort = storedConnection();
    farPort["port"] = 70000;
    EXPECT_EQ(MA2Connection::decode(farPort)->port(), 70000);
}

TEST(MA2ConnectionStoredForm, ADuplicateIsDisabledWithItsOwnVirtualInput) {
    const auto source = MA2Connection::decode(storedConnection());
    const auto copy = MA2Connection::duplicate(*source);
    EXPECT_NE(copy->id(), source->id());
    EXPECT_EQ(copy->info().name(), QStringLiteral("Lights"));
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->port(), 6005);
    EXPECT_EQ(copy->method(), MA2Connection::Method::midiInput);
    EXPECT_EQ(copy->msc(), source->msc());
    EXPECT_EQ(copy->midiOutputIdentifier(), 77);
    EXPECT_FALSE(copy->midiInputIdentifier());
}

} // namespace
} // namespace ma2_connection_test
} // namespace kestrin
