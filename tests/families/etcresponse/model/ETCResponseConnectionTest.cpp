// An ETC Response connection's stored form, its defaults and copies, the
// show-control filter, and how its edits reach the document.
#include "families/etcresponse/model/ETCResponseConnection.h"

#include "families/eos/model/EosTestSupport.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "support/FakeConnection.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
namespace {

using Json = stored::Json;
using namespace std::chrono_literals;

std::vector<std::string> keys(const Json& object) {
    std::vector<std::string> names;
    for (const auto& [key, value] : object.items()) names.push_back(key);
    return names;
}

Json minimal() {
    return Json::parse(R"({"id": "0A1B2C3D-0000-4000-8000-0000000000E1", "name": "Gateway", "enabled": true,
                           "interface": "en-kt0", "hostname": "239.1.1.1"})");
}

TEST(ETCResponseConnection, ANewConnectionWritesEveryDefaultInOrder) {
    const auto connection = makeETCResponseConnection();
    EXPECT_EQ(connection->kind(), ConnectionKind::etcResponse);
    EXPECT_FALSE(connection->multicastReady());
    const Json json = connection->encode();
    EXPECT_EQ(keys(json), (std::vector<std::string>{"id", "name", "enabled", "interface", "hostname", "format",
                                                    "terminator", "port", "isMulticast", "msc",
                                                    "timecodeActionsObserved"}));
    EXPECT_EQ(json.at("enabled"), false);
    EXPECT_EQ(json.at("interface"), "");
    EXPECT_EQ(json.at("hostname"), "224.0.0.1");
    EXPECT_EQ(json.at("format"), 1);
    EXPECT_EQ(json.at("terminator"), "\r");
    EXPECT_EQ(json.at("port"), 5004);
    EXPECT_EQ(json.at("isMulticast"), false);
    EXPECT_EQ(json.at("msc"), Json::parse(R"({"deviceId": 255, "commandFormat": 255, "command": 255})"));
    EXPECT_EQ(keys(json.at("msc")), (std::vector<std::string>{"deviceId", "commandFormat", "command"}));
    EXPECT_EQ(json.at("timecodeActionsObserved"), false);
}

TEST(ETCResponseConnection, AMinimalStoredConnectionTakesTheDefaultsAndAFullOneComesBack) {
    const auto connection = ETCResponseConnection::decode(minimal());
    EXPECT_EQ(connection->info().name(), QStringLiteral("Gateway"));
    EXPECT_TRUE(connection->enabled());
    EXPECT_EQ(connection->hostname(), QStringLiteral("239.1.1.1"));
    EXPECT_EQ(connection->model(), ResponseGateway::smpte);
    EXPECT_EQ(connection->terminator(), ResponseTerminator::carriageReturn);
    EXPECT_EQ(connection->port(), 5004);
    EXPECT_FALSE(connection->isMulticast());
    EXPECT_EQ(connection->msc(), ETCResponseConnectionMSC{});
    EXPECT_FALSE(connection->timecodeActionsObserved());

    Json full = minimal();
    full["format"] = 2;
    full["terminator"] = "\r\n";
    full["port"] = 70000; // kept: only the handler refuses it
    full["isMulticast"] = true;
    full["msc"] = Json::parse(R"({"deviceId": 127, "commandFormat": 16, "command": 2})");
    full["timecodeActionsObserved"] = true;
    full["futureKey"] = "ignored";
    const auto back = ETCResponseConnection::decode(full);
    EXPECT_EQ(back->model(), ResponseGateway::midi);
    EXPECT_EQ(back->terminator(), ResponseTerminator::carriageReturnLineFeed);
    EXPECT_EQ(back->port(), 70000);
    EXPECT_TRUE(back->isMulticast());
    EXPECT_EQ(back->msc().deviceId, MSCDeviceID::allCall());
    EXPECT_EQ(back->msc().commandFormat, MSCCommandFormat::soundGeneral);
    EXPECT_EQ(back->msc().command, mscCommandFromRaw(2));
    EXPECT_TRUE(back->timecodeActionsObserved());
    full.erase("futureKey");
    EXPECT_EQ(back->encode(), full);
}

TEST(ETCResponseConnection, TheFormatReadsAnyIntegerAndBadValuesRefuseTheConnection) {
    const std::vector<std::pair<Json, ResponseGateway>> formats{
        {0, ResponseGateway::smpte}, {1, ResponseGateway::smpte}, {2, ResponseGateway::midi},
        {3, ResponseGateway::smpte}, {-7, ResponseGateway::smpte}};
    for (const auto& [value, expected] : formats) {
        Json json = minimal();
        json["format"] = value;
        EXPECT_EQ(ETCResponseConnection::decode(json)->model(), expected) << value.dump();
    }
    const std::vector<std::pair<const char*, Json>> refused{
        {"format", "2"},
        {"format", 2.5},
        {"terminator", "\n\r"},
        {"terminator", 13},
        {"port", "5004"},
        {"isMulticast", 1},
        {"msc", Json::parse(R"({"deviceId": 128, "commandFormat": 255, "command": 255})")},
        {"msc", Json::parse(R"({"deviceId": 255, "commandFormat": 200, "command": 255})")},
        {"msc", Json::parse(R"({"deviceId": 255, "commandFormat": 255})")},
    };
    for (const auto& [key, value] : refused) {
        Json json = minimal();
        json[key] = value;
        EXPECT_THROW(ETCResponseConnection::decode(json), StoredValueError) << key << " " << value.dump();
    }
    for (const char* required : {"id", "name", "enabled", "interface", "hostname"}) {
        Json json = minimal();
        json.erase(required);
        EXPECT_THROW(ETCResponseConnection::decode(json), StoredValueError) << required;
    }
}

TEST(ETCResponseConnection, ADuplicateIsADisabledCopyWithAFreshId) {
    Json json = minimal();
    json["isMulticast"] = true;
    json["port"] = 6000;
    json["format"] = 2;
    json["msc"] = Json::parse(R"({"deviceId": 5, "commandFormat": 1, "command": 1})");
    const auto original = ETCResponseConnection::decode(json);
    original->setMulticastReady(true);
    const auto copy = std::dynamic_pointer_cast<ETCResponseConnection>(ConnectionTypeRegistry::duplicate(*original));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id(), original->id());
    EXPECT_EQ(copy->info().name(), original->info().name());
    EXPECT_FALSE(copy->enabled());
    EXPECT_FALSE(copy->multicastReady());
    EXPECT_EQ(copy->port(), 6000);
    EXPECT_EQ(copy->hostname(), original->hostname());
    EXPECT_TRUE(copy->isMulticast());
    EXPECT_EQ(copy->model(), ResponseGateway::midi);
    EXPECT_EQ(copy->msc(), original->msc());

    const auto other = makeConnection<test::FakeConnection>(ConnectionKind::etcResponse);
    EXPECT_EQ(ConnectionTypeRegistry::duplicate(*other), nullptr);
}

struct FilterCase {
    const char* name;
    ETCResponseConnectionMSC filter;
    std::uint8_t device;
    std::uint8_t format;
    MSCCommand command;
    bool passes;
};

TEST(ETCResponseConnection, TheShowControlFilterPassesByDeviceFormatAndCommand) {
    using F = MSCCommandFormat;
    const auto all = ETCResponseConnectionMSC{};
    const auto device5 = ETCResponseConnectionMSC{MSCDeviceID::device(5), F::all, MSCCommand::all};
    const auto allCall = ETCResponseConnectionMSC{MSCDeviceID::allCall(), F::all, MSCCommand::all};
    const auto allTypes = ETCResponseConnectionMSC{MSCDeviceID::all(), F::allTypes, MSCCommand::all};
    const auto go = ETCResponseConnectionMSC{MSCDeviceID::all(), F::all, MSCCommand::go};
    const auto lighting = ETCResponseConnectionMSC{MSCDeviceID::all(), F::lightingGeneral, MSCCommand::all};
    const std::vector<FilterCase> cases{
        {"all passes anything", all, 42, 0x10, MSCCommand::stop, true},
        {"device 5 passes device 5", device5, 5, 0x01, MSCCommand::go, true},
        {"device 5 passes all-call", device5, 0x7F, 0x01, MSCCommand::go, true},
        {"device 5 refuses device 6", device5, 6, 0x01, MSCCommand::go, false},
        {"all-call filter refuses device 5", allCall, 5, 0x01, MSCCommand::go, false},
        {"all-call filter passes all-call", allCall, 0x7F, 0x01, MSCCommand::go, true},
        {"all-types filter passes all-types", allTypes, 1, 0x7F, MSCCommand::go, true},
        {"all-types filter refuses lighting", allTypes, 1, 0x01, MSCCommand::go, false},
        {"lighting refuses all-types", lighting, 1, 0x7F, MSCCommand::go, false},
        {"go passes go", go, 1, 0x01, MSCCommand::go, true},
        {"go refuses stop", go, 1, 0x01, MSCCommand::stop, false},
    };
    for (const auto& c : cases) {
        MIDIShowControl message;
        message.deviceId = c.device;
        message.commandFormat = c.format;
        message.command = c.command;
        EXPECT_EQ(c.filter.passes(message), c.passes) << c.name;
    }
}

TEST(ETCResponseConnection, EditsReachTheDocumentOnceQuietAndEqualValuesNever) {
    test::CountingDocument document;
    const auto connection = makeETCResponseConnection();
    connection->setPortableSettings(&document);

    ASSERT_TRUE(connection->setPort(5004)); // the value it has
    connection->setTerminator(ResponseTerminator::carriageReturn);
    connection->setMulticastReady(true); // the handler's report is no edit
    test::spinFor(ConnectionBase::interactionInterval + 200ms);
    EXPECT_EQ(document.applied, 0);

    ASSERT_TRUE(connection->setPort(5005));
    connection->setModel(ResponseGateway::midi);
    connection->setIsMulticast(true);
    ASSERT_TRUE(test::spinUntil([&] { return document.applied > 0; }, 2s));
    test::spinFor(ConnectionBase::interactionInterval + 100ms);
    EXPECT_EQ(document.applied, 1);

    // Only the filter's command: delivered the same way.
    auto filter = connection->msc();
    filter.command = MSCCommand::stop;
    connection->setMSC(filter);
    ASSERT_TRUE(test::spinUntil([&] { return document.applied == 2; }, 2s));
}

} // namespace
} // namespace kestrin
