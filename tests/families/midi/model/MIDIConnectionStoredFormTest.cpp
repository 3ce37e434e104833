// A MIDI connection's stored form, its defaults and copies, and how its
// edits reach the document.
#include "families/midi/model/MIDIConnection.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "families/eos/model/EosTestSupport.h"
#include "platform/RtMidiBackend.h"
#include "support/FakeConnection.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace midi_connection_stored_form_test {
namespace {

using Json = stored::Json;
using namespace std::chrono_literals;

// Names come out in the object's iteration order, so comparing the result with a literal list
// checks the order in which the keys are written as well as which keys exist. An extra, missing or
// moved key fails the test.
std::vector<std::string> keys(const Json& object) {
    std::vector<std::string> names;
    for (const auto& [key, value] : object.items()) names.push_back(key);
    return names;
}

// Each call parses a fresh object, so a test may erase or overwrite members without affecting
// another. The values differ from a new connection's defaults (method 2 instead of 1, device id 5
// instead of 255), so a member that decoding skipped would show up as a default.
Json storedConnection() {
    return Json::parse(R"({
      "id": "0A1B2C3D-0000-4000-8000-0000000000B1", "name": "Sound desk", "enabled": true,
      "interface": "eth0", "hostname": "10.0.0.9", "method": 2,
      "msc": {"deviceId": 5, "commandFormat": 16, "command": 1},
      "midiInputIdentifier": -42, "midiOutputIdentifier": 77,
      "timecodeActionsObserved": true, "futureKey": [1]
    })");
}

TEST(MIDIConnectionStoredForm, ANewConnectionIsDisabledAndWritesTheDefaults) {
    const auto connection = makeMIDIConnection();
    EXPECT_FALSE(connection->enabled());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    const Json json = connection->encode();
    // A new connection has no input identifier, and its key is left out altogether instead of
    // being written as null.
    EXPECT_EQ(keys(json), (std::vector<std::string>{"id", "name", "enabled", "interface", "hostname", "method", "msc",
                                                    "midiOutputIdentifier", "timecodeActionsObserved"}));
    // 1 is the stored number of midiInputConnection, the method a new connection starts with; 2 is
    // midiInput.
    EXPECT_EQ(json.at("method"), 1);
    EXPECT_EQ(json.at("midiOutputIdentifier"), 0);
    EXPECT_EQ(json.at("hostname"), "236.11.11.11");
    EXPECT_EQ(json.at("interface"), "");
    EXPECT_EQ(json.at("enabled"), false);
    EXPECT_EQ(json.at("timecodeActionsObserved"), false);
    // 255 is the "no filter" value of all three members. For the device id it lies apart from the
    // real ids: 0 to 127 are accepted, 128 and 254 are refused.
    EXPECT_EQ(json.at("msc"), Json::parse(R"({"deviceId": 255, "commandFormat": 255, "command": 255})"));
    EXPECT_EQ(keys(json.at("msc")), (std::vector<std::string>{"deviceId", "commandFormat", "command"}));
}

TEST(MIDIConnectionStoredForm, AStoredConnectionComesBackWithEverySetting) {
    const Json stored = storedConnection();
    const auto connection = MIDIConnection::decode(stored);
    EXPECT_EQ(connection->id(), QUuid::fromString(QStringLiteral("0A1B2C3D-0000-4000-8000-0000000000B1")));
    EXPECT_EQ(connection->info().name(), QStringLiteral("Sound desk"));
    EXPECT_TRUE(connection->enabled());
    // No handler runs here, so the status comes from the stored enabled flag alone: true gives
    // initialized, false gives disabled, as the second half of the test shows.
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(connection->interface(), QStringLiteral("eth0"));
    EXPECT_EQ(connection->method(), MIDIConnection::Method::midiInput);
    // The stored numbers are decimal: command format 16 is 0x10, and command 1 is go.
    EXPECT_EQ(connection->msc(), (MIDIConnectionMSC{5, 0x10, MSCCommand::go}));
    EXPECT_EQ(connection->midiInputIdentifier(), -42);
    EXPECT_EQ(connection->midiOutputIdentifier(), 77);
    EXPECT_TRUE(connection->timecodeActionsObserved());

    Json expected = stored;
    expected.erase("futureKey"); // not a key of the form
    EXPECT_EQ(connection->encode(), expected);
    // The text is compared too, so the order of the keys and the way each number is written must
    // survive the round trip.
    EXPECT_EQ(connection->encode().dump(), expected.dump());

    // The optional keys take their defaults.
    Json bare = stored;
    bare.erase("midiInputIdentifier");
    bare.erase("timecodeActionsObserved");
    bare["enabled"] = false;
    const auto plain = MIDIConnection::decode(bare);
    EXPECT_EQ(plain->midiInputIdentifier(), std::nullopt);
    EXPECT_FALSE(plain->timecodeActionsObserved());
    EXPECT_EQ(plain->info().status(), ConnectionStatus::disabled());
    // An output known only by its id is written back as it was.
    EXPECT_EQ(plain->encode().at("midiOutputIdentifier"), 77);
    // An absent input identifier has to stay absent after decoding and encoding, so that reading a
    // document and writing it back does not add a key.
    EXPECT_FALSE(plain->encode().contains("midiInputIdentifier"));
}

TEST(MIDIConnectionStoredForm, AMissingOrWrongMemberRefusesTheConnection) {
    // The msc flag defaults to false, so rows for top-level keys leave it out. A null value means
    // "erase the key", so a row cannot stand for a key that is stored as null.
    struct Case {
        const char* what;
        const char* key; // in "msc" when msc is true
        Json value;      // null: removed
        bool msc = false;
    };
    // Each row breaks one member of an otherwise valid connection, mostly just past a limit.
    // Methods 1 and 2 exist, so 0 and 3 are tried; 128 and 254 are the ends of the gap between the
    // device ids and 255. 4294967296 is 2^32: cut down to 32 bits it would become 0, the default
    // output, so it must be refused and not truncated.
    const Case cases[] = {
        {"no id", "id", nullptr},
        {"an id that is no UUID", "id", "desk"},
        {"no name", "name", nullptr},
        {"a name of the wrong type", "name", 3},
        {"no enabled", "enabled", nullptr},
        {"no interface", "interface", nullptr},
        {"no hostname", "hostname", nullptr},
        {"no method", "method", nullptr},
        {"method 0", "method", 0},
        {"method 3", "method", 3},
        {"no msc", "msc", nullptr},
        {"no output identifier", "midiOutputIdentifier", nullptr},
        {"an output identifier beyond 32 bits", "midiOutputIdentifier", 4294967296LL},
        {"an input identifier of the wrong type", "midiInputIdentifier", "7"},
        {"observed of the wrong type", "timecodeActionsObserved", 1},
        {"no device id", "deviceId", nullptr, true},
        {"device id 128", "deviceId", 128, true},
        {"device id 254", "deviceId", 254, true},
        {"no command format", "commandFormat", nullptr, true},
        {"command format 07, between the lighting and sound codes", "commandFormat", 7, true},
        {"command format 65", "commandFormat", 0x65, true},
        {"no command", "command", nullptr, true},
        {"command 0C", "command", 0x0C, true},
        {"command 00", "command", 0, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Built anew in each round, so that only this row's change can be what makes decoding
        // throw.
        Json stored = storedConnection();
        // This has to be a reference: the change must land inside the object that is decoded, not
        // in a copy of its msc member.
        Json& object = test.msc ? stored["msc"] : stored;
        if (test.value.is_null()) object.erase(test.key);
        else object[test.key] = test.value;
        EXPECT_THROW(MIDIConnection::decode(stored), StoredValueError);
    }
    // The edge values of each filter are accepted.
    const std::pair<const char*, int> edges[] = {{"deviceId", 127},     {"deviceId", 0},      {"commandFormat", 0x7F},
                                                 {"commandFormat", 0x64}, {"commandFormat", 0x2A}, {"command", 0xFE},
                                                 {"command", 0x1E}};
    for (const auto& [key, value] : edges) {
        Json stored = storedConnection();
        stored["msc"][key] = value;
        // The failure text prints the value in decimal, so 0x7F is reported as 127 and 0xFE as
        // 254.
        EXPECT_NO_THROW(MIDIConnection::decode(stored)) << key << " " << value;
    }
}

TEST(MIDIConnectionStoredForm, ACopyIsDisabledAndGetsAVirtualInputOfItsOwn) {
    const auto original = MIDIConnection::decode(storedConnection());
    const auto copy = std::dynamic_pointer_cast<MIDIConnection>(ConnectionTypeRegistry::duplicate(*original));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id(), original->id());
    // The original was decoded as enabled, so a disabled copy can only come from the duplication
    // itself.
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(copy->info().name(), original->info().name());
    // The original holds -42. The copy must drop it, or both connections would name the same
    // virtual input, while the output, 77, is only a reference to a source and may be shared.
    EXPECT_EQ(copy->midiInputIdentifier(), std::nullopt);
    EXPECT_EQ(copy->midiOutputIdentifier(), 77);
    EXPECT_EQ(copy->msc(), original->msc());
    EXPECT_EQ(copy->hostname(), QStringLiteral("10.0.0.9"));
    EXPECT_TRUE(copy->timecodeActionsObserved());

    // Another class of the same kind is not copied as a MIDI connection.
    const auto other = makeConnection<test::FakeConnection>(ConnectionKind::midi);
    EXPECT_EQ(ConnectionTypeRegistry::duplicate(*other), nullptr);
}

TEST(MIDIConnectionStoredForm, AChosenOutputIsWrittenByItsIdAlone) {
    const auto connection = makeMIDIConnection();
    // The second of two outputs of one name: its own id.
    const auto second = RtMidiBackend::uniqueIdsFor({"desk:out", "desk:out"})[1];
    connection->setOutputEndpoint(second, QStringLiteral("desk:out"));
    EXPECT_EQ(connection->encode().at("midiOutputIdentifier"), second);
    EXPECT_FALSE(connection->encode().contains("midiOutputName"));
    EXPECT_EQ(MIDIConnection::decode(connection->encode())->midiOutputIdentifier(), second);
    // A name stored by an older version is not read.
    auto older = connection->encode();
    older["midiOutputName"] = "desk:out";
    EXPECT_EQ(MIDIConnection::decode(older)->outputEndpoint(), QString());
    // Identifier 0 means that no output is chosen, so the name handed over with it is not kept.
    connection->setOutputEndpoint(0, QStringLiteral("desk:out"));
    EXPECT_EQ(connection->encode().at("midiOutputIdentifier"), 0);
    EXPECT_EQ(connection->outputEndpoint(), QString());
}

TEST(MIDIConnectionStoredForm, EditsReachTheDocumentOnceQuietAndEqualValuesNever) {
    // Declared before the connection, which is given a plain pointer to it: locals are destroyed
    // in reverse order, so the document outlives the connection.
    test::CountingDocument document;
    const auto connection = makeMIDIConnection();
    connection->setPortableSettings(&document);

    connection->setMethod(MIDIConnection::Method::midiInputConnection); // the value it has
    connection->setMidiInputIdentifier(std::nullopt);
    // Edits are delivered after a delay, so the wait has to exceed the interaction interval. With
    // a shorter one, a count of 0 could just mean that a delivery was still pending.
    test::spinFor(ConnectionBase::interactionInterval + 200ms);
    EXPECT_EQ(document.applied, 0);

    // Three real changes made without running the event loop in between, so they fall into one
    // interval and are expected to arrive as a single delivery.
    connection->setMethod(MIDIConnection::Method::midiInput);
    connection->setEnabled(true);
    connection->setMidiInputIdentifier(9);
    ASSERT_TRUE(test::spinUntil([&] { return document.applied > 0; }, 2s));
    // Waits through another full interval after the first delivery, so that a second or third one
    // would be counted before the check for exactly 1.
    test::spinFor(ConnectionBase::interactionInterval + 100ms);
    EXPECT_EQ(document.applied, 1);

    // Only the filter's command: delivered the same way.
    MIDIConnectionMSC filter = connection->msc();
    filter.command = MSCCommand::stop;
    // The filter is set as one value, so changing one member means copying it, editing the copy
    // and setting it whole. A difference in the command alone must count as a change.
    connection->setMSC(filter);
    // The count is cumulative: 1 from the three edits above and 1 from this one.
    ASSERT_TRUE(test::spinUntil([&] { return document.applied == 2; }, 2s));
}

} // namespace
} // namespace midi_connection_stored_form_test
} // namespace kestrin
