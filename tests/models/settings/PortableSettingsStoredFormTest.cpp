/*
 * Checks how a show's stored JSON becomes a PortableSettings document and goes back, including
 * content this build cannot read. The tests start from fixtureShow, change one part of it, decode,
 * and then look at the live objects, the encoded result or the exception. Connections sit in one
 * list per kind, and a separate id list gives their order and membership; action sources follow
 * the same scheme. Unread kinds and unknown members are carried along as stored. Other tests cover
 * missing and malformed members, and the older forms that lack the current composition list.
 */
#include "models/settings/PortableSettings.h"

#include "models/actions/MIDIActionsConnection.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/layout/composition/Composition.h"
#include "models/network/Connection.h"
#include "families/eos/model/EosConnection.h"
#include "support/LogLines.h"
#include "support/WithdrawnKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
namespace {

using Json = stored::Json;

// All ids are in upper case because the round trip compares the written JSON with these strings.
// In the fixture, eosA and eosB are entries of cueLightConnections, the withdrawn kind, and not of
// eosConnections.
constexpr const char* eosA = "0A1B2C3D-0000-4000-8000-000000000001";
constexpr const char* eosB = "0A1B2C3D-0000-4000-8000-000000000002";
constexpr const char* qlab = "0A1B2C3D-0000-4000-8000-000000000003";
constexpr const char* oscSource = "0A1B2C3D-0000-4000-8000-0000000000A1";
constexpr const char* midiSource = "0A1B2C3D-0000-4000-8000-0000000000A2";

// A show as a newer Kestrin might write it: connections of kinds this build
// does not read, members it does not know, a widget of a kind it has no
// family for. The fixture takes the cue-light kinds out of their registries
// to stand for those.
class PortableSettingsStoredForm : public ::testing::Test {
    // Held as members so that both kinds are already withdrawn when the test body first decodes.
    // With the kinds registered, the fixture's cue-light objects would not stand for unread ones.
    test::WithdrawnConnectionType connections_{ConnectionKind::cueLight};
    test::WithdrawnWidgetKind widgets_{WidgetKind::cueLight};
};

// Builds a fresh value on each call, so a test may erase or replace members without affecting
// another. The id lists deliberately differ from the order of the kinds: QLab comes before the cue
// lights, and the MIDI source before the OSC one. A result in list order therefore cannot come
// from walking the kinds.
Json fixtureShow() {
    // The raw string is closed and reopened around each id constant. The first piece is a
    // std::string so that + joins text instead of adding pointers.
    return Json::parse(std::string(R"({
      "id": "5D0C1E2F-3A4B-4C5D-8E6F-708192A3B4C5",
      "compositions": [
        {"id": "11111111-2222-4333-8444-555555555555", "name": "Main", "oscId": 4, "resolutionPreset": 2,
         "defaultForResolution": true, "futureMember": {"kept": [1, 2, 3]},
         "cueLight": [{"id": "99999999-2222-4333-8444-555555555555", "futureWidgetKey": "x"}],
         "widgets": ["99999999-2222-4333-8444-555555555555"]}
      ],
      "absoluteConnections": [],
      "cueLightConnections": [
        {"id": ")") + eosA + R"(", "name": "Eos A", "enabled": true, "hostname": "10.101.90.1", "cueLists": [1, 2]},
        {"id": ")" + eosB + R"(", "name": "Eos B", "enabled": false, "unknownNested": {"deep": [true, null, 1.5]}}
      ],
      "customOSCConnections": [],
      "digicoConnections": [],
      "disguiseConnections": [],
      "emtechConnections": [],
      "eosConnections": [],
      "smpteConnections": [],
      "hudsonConnections": [],
      "ltcConnections": [],
      "ma2Connections": [],
      "ma3Connections": [],
      "stsConnections": [],
      "midiConnections": [],
      "otpConnections": [],
      "prgConnections": [],
      "psnConnections": [],
      "qLabConnections": [{"id": ")" + qlab + R"(", "name": "QLab", "enabled": true, "hostname": "10.0.1.1",
                           "port": 53000, "serverDiscovery": true,
                           "workspaceId": {"origin": {"origin": "discovered", "name": "Unassigned"},
                                           "workspaceId": "9D7D85FE-CD60-4013-A217-8FF3021C9B0C"},
                           "needsPasscode": false, "passcode": "1234"}],
      "sACNConnections": [],
      "showMotionConnections": [],
      "connections": [")" + qlab + R"(", ")" + eosA + R"(", ")" + eosB + R"("],
      "actions": {"useOSCActionsId": true, "oscActionsId": 7, "midiMaps": []},
      "oscActionsConnections": [{"id": ")" + oscSource + R"(", "name": "OSC", "enabled": true, "interface": "",
                                 "hostname": "10.0.0.1", "method": 2, "streamFraming": 1, "port": 3050,
                                 "ignoreBundleTimeTags": false, "systemCommandsEnabled": true}],
      "midiActionsConnections": [{"id": ")" + midiSource + R"(", "name": "MIDI", "enabled": false, "method": 2,
                                  "msc": {"deviceId": 9}, "midiOutputIdentifier": 0,
                                  "timecodeActionsObserved": true}],
      "actionsConnection": [")" + midiSource + R"(", ")" + oscSource + R"("],
      "sACNConnection": {"enabled": true, "interface": "eth1", "universeNumber": 4001, "priority": 120,
                         "perSlotPriority": false},
      "recording": {"showName": "Hamlet", "showNumber": 12, "showNumberLength": 3, "preventSleepAlways": true,
                    "dimDisplay": false, "resumeAfterInterruption": false, "stopWhenLowStorage": true,
                    "stopWhenLowBattery": true, "resolution": {"width": 1280, "height": 720}, "quality": 80,
                    "videoCodec": 1, "audioCodec": 1, "assignAudioChannelLayout": false,
                    "fileNameComponents": [1, 6, 3], "futureOption": {"kept": true}},
      "deviceInfo": {"name": "Stage left"}
    })");
}

// Names in the document's own order, which lets one comparison check both order and membership.
std::vector<std::string> connectionNames(const PortableSettings& document) {
    std::vector<std::string> names;
    for (const auto& element : document.connections()) names.push_back(element.connection->info().name().toStdString());
    return names;
}

// What a build that reads none of these kinds must give back: everything,
// in the stored order.
TEST_F(PortableSettingsStoredForm, ShowWithUnreadKindsRoundTripsUnchanged) {
    const Json stored = fixtureShow();
    auto document = PortableSettings::decode(stored);
    // Connections of the unread kind still take their places in the list, with the names from
    // their stored objects.
    EXPECT_EQ(connectionNames(*document), (std::vector<std::string>{"QLab", "Eos A", "Eos B"}));
    ASSERT_EQ(document->actionsConnections().size(), 2u);
    EXPECT_EQ(document->actionsConnections()[0]->kind(), ActionsConnectionKind::midi);
    // The stored show names no active composition, so the document starts on the placeholder.
    EXPECT_EQ(document->activeCompositionId(), PortableSettings::placeholderCompositionId());
    EXPECT_EQ(document->deviceInfo().name, QStringLiteral("Stage left"));

    const Json written = document->encode();
    // Walks the stored keys, so each one must come back equal, while extra keys in the written
    // form are allowed. The two skipped members gain content on writing and are checked one by one
    // below.
    for (const auto& [key, value] : stored.items()) {
        if (key == "compositions" || key == "actions") continue;
        EXPECT_EQ(written.at(key), value) << key;
    }
    // The actions are read, and written whole: every member and one map per target.
    EXPECT_EQ(document->actions().effectiveOSCActionsId(), 7);
    // The fixture stores three members and an empty map list; writing fills in the rest.
    EXPECT_EQ(written.at("actions").size(), 8u);
    EXPECT_EQ(written.at("actions").at("midiMaps").size(), 9u);
    ASSERT_EQ(written.at("compositions").size(), 1u);
    const Json& composition = written.at("compositions").at(0);
    EXPECT_EQ(composition.at("futureMember"), stored.at("compositions").at(0).at("futureMember"));
    // The widget of the withdrawn kind is kept whole, including the key this build does not know.
    EXPECT_EQ(composition.at("cueLight"), stored.at("compositions").at(0).at("cueLight"));
    // Decoding what was written gives the same bytes again.
    EXPECT_EQ(PortableSettings::decode(written)->encode().dump(), written.dump());
}

TEST_F(PortableSettingsStoredForm, ActionsSourcesComeBackAsLiveSourcesWithTheirSettings) {
    auto document = PortableSettings::decode(fixtureShow());
    ASSERT_EQ(document->actionsConnections().size(), 2u);
    // The OSC source is at index 1 and the MIDI source at 0, because the stored actionsConnection
    // list names MIDI first.
    const auto osc = std::dynamic_pointer_cast<OSCActionsConnection>(document->actionsConnections()[1]);
    const auto midi = std::dynamic_pointer_cast<MIDIActionsConnection>(document->actionsConnections()[0]);
    ASSERT_TRUE(osc && midi) << "a stored source must get a handler again";
    // The fixture's numbers behind these checks: method 2 reads as tcpServer and streamFraming 1
    // as slip. For the MIDI source below, method 2 reads as midiInput.
    EXPECT_EQ(osc->method(), OSCActionsConnection::Method::tcpServer);
    EXPECT_EQ(osc->port(), 3050);
    EXPECT_EQ(osc->streamFraming(), OSCStreamFraming::slip);
    EXPECT_FALSE(osc->ignoreBundleTimeTags());
    EXPECT_TRUE(osc->systemCommandsEnabled());
    // The status follows the stored enabled flag: the enabled OSC source is initialized, the MIDI
    // source stored with false is disabled.
    EXPECT_EQ(osc->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(midi->method(), MIDIActionsConnection::Method::midiInput);
    EXPECT_EQ(midi->msc().deviceId, 9);
    EXPECT_TRUE(midi->timecodeActionsObserved());
    EXPECT_EQ(midi->info().status(), ConnectionStatus::disabled());

    // A new show holds no source, and its saved form reads back without one:
    // the lists are written even when empty.
    auto fresh = PortableSettings::makeDefault();
    // Empty and absent lists mean different things. If the source lists were left out on writing,
    // decoding would create a new OSC and a new MIDI source, and a show without sources would come
    // back with two.
    EXPECT_TRUE(fresh->actionsConnections().empty());
    const auto again = PortableSettings::decode(fresh->encode());
    EXPECT_TRUE(again->actionsConnections().empty());

    struct Case {
        const char* what;
        const char* key;
        Json value; // null: the key is removed
        bool decodes;
    };
    // Numbers without a meaning and a missing port fail the decode, while a missing name or bundle
    // option is tolerated. A nullptr here becomes a JSON null, which the loop takes as the order
    // to erase the key.
    const Case cases[] = {
        {"method 0", "method", 0, false},
        {"method 4", "method", 4, false},
        {"framing 2", "streamFraming", 2, false},
        {"no port", "port", nullptr, false},
        {"no name", "name", nullptr, true},
        {"no bundle option", "ignoreBundleTimeTags", nullptr, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Json stored = fixtureShow();
        auto& source = stored["oscActionsConnections"][0];
        if (test.value.is_null()) source.erase(test.key);
        else source[test.key] = test.value;
        if (!test.decodes) {
            // One bad source fails the whole document; it is not skipped.
            EXPECT_THROW(PortableSettings::decode(stored), StoredValueError);
            continue;
        }
        const auto read = std::dynamic_pointer_cast<OSCActionsConnection>(
            PortableSettings::decode(stored)->actionsConnections().at(1));
        ASSERT_TRUE(read);
        // The fixture stores false for this option, so true can only be the default for a missing
        // key.
        if (std::string(test.key) == "ignoreBundleTimeTags") {
            EXPECT_TRUE(read->ignoreBundleTimeTags());
        }
    }
}

TEST_F(PortableSettingsStoredForm, EditedCommonSettingsOfAKeptConnectionAreWritten) {
    auto document = PortableSettings::decode(fixtureShow());
    // Index 2 in the show's order, but index 1 within cueLightConnections, where the written form
    // is looked up below.
    auto& eosB = *document->connections().at(2).connection;
    eosB.setEnabled(true);
    eosB.info().setName(QStringLiteral("Eos B renamed"));
    // For a connection kept as a stored object, encoding lays the edited name and enabled flag
    // over that object. Writing only the common settings would lose unknownNested.
    const Json written = document->encode().at("cueLightConnections").at(1);
    EXPECT_EQ(written.at("enabled"), true);
    EXPECT_EQ(written.at("name"), "Eos B renamed");
    EXPECT_EQ(written.at("unknownNested"), fixtureShow().at("cueLightConnections").at(1).at("unknownNested"));
}

TEST_F(PortableSettingsStoredForm, AnEosConnectionIsReadLiveAndWrittenWhole) {
    Json stored = fixtureShow();
    const Json eos = Json::parse(std::string(R"({"id": ")") + eosA + R"(", "name": "Desk", "enabled": true,
        "interface": "en-kt0", "hostname": "192.0.2.7", "method": 2, "streamFraming": 0, "cueLists": [2, 5],
        "cuePhotoEnabled": true, "cuePhotoFileNameComponents": [1, 6],
        "cuePhotoCueListTriggers": [{"id": "0A1B2C3D-0000-4000-8000-0000000000C1", "cueList": 5,
                                     "onExecute": true, "onComplete": false, "onStomp": false}]})");
    // Moves eosA from the withdrawn kind to one this build reads. The cue-light list is emptied so
    // that the id belongs to a single connection, and the id list is cut down to match.
    stored["eosConnections"] = Json::array({eos});
    stored["cueLightConnections"] = Json::array();
    stored["connections"] = Json::array({eosA});
    const auto document = PortableSettings::decode(stored);
    ASSERT_EQ(document->connections().size(), 1u);
    const auto read = std::dynamic_pointer_cast<EosConnection>(document->connections().front().connection);
    ASSERT_TRUE(read) << "kept as a stored object: a reopened show would have no Eos handler";
    // Method numbers belong to each connection type: 2 is tcpThirdParty here but tcpServer for an
    // OSC action source.
    EXPECT_EQ(read->method(), EosConnection::Method::tcpThirdParty);
    EXPECT_EQ(read->cueLists(), (std::vector<std::int64_t>{2, 5}));
    // Triggers are looked up by cue list number, here the 5 from the stored trigger, not by
    // position.
    ASSERT_TRUE(read->cuePhotoTrigger(5));
    EXPECT_TRUE(read->cuePhotoTrigger(5)->onExecute());
    // Compares the text, so a member added, dropped or rewritten by the live object would fail.
    EXPECT_EQ(document->encode().at("eosConnections").at(0).dump(), eos.dump());
}

// One top-level member to remove, and whether the show must still decode without it.
struct MissingMemberCase {
    const char* member;
    bool decodes;
};

TEST_F(PortableSettingsStoredForm, RequiredMembersFailTheWholeDocumentOptionalOnesDefault) {
    // The split has to stay as it is for stored shows to open. Four connection lists, the id and
    // the recording settings are required; the rest of these members fall back to a default. The
    // composition list is not among them, because older forms can take its place.
    const std::vector<MissingMemberCase> cases{
        {"id", false},           {"customOSCConnections", false}, {"disguiseConnections", false},
        {"eosConnections", false}, {"smpteConnections", false},    {"recording", false},
        {"absoluteConnections", true}, {"qLabConnections", true},  {"actions", true},
        {"sACNConnection", true},  {"deviceInfo", true},           {"connections", true},
    };
    for (const auto& c : cases) {
        // A new copy for each case, so that exactly one member is missing at a time.
        Json stored = fixtureShow();
        stored.erase(c.member);
        if (c.decodes) EXPECT_NO_THROW(PortableSettings::decode(stored)) << c.member;
        else EXPECT_THROW(PortableSettings::decode(stored), StoredValueError) << c.member;
    }
}

TEST_F(PortableSettingsStoredForm, OneBadElementOrWrongTypeFailsTheWholeDocument) {
    // Covers a wrong type for a whole member, an element without an id, and an element with a
    // wrongly typed field. Both eosConnections and ma3Connections get the two element cases, so
    // the strictness is not tied to one kind.
    const std::vector<std::pair<const char*, Json>> cases{
        {"id", "not a uuid"},
        {"eosConnections", Json::object()},
        {"eosConnections", Json::array({Json::object({{"name", "no id"}})})},
        {"eosConnections", Json::array({Json::object({{"id", eosA}, {"enabled", "yes"}})})},
        {"ma3Connections", Json::array({Json::object({{"name", "no id"}})})},
        {"ma3Connections", Json::array({Json::object({{"id", eosA}, {"enabled", "yes"}})})},
        {"compositions", Json::array({42})},
        {"recording", Json::array()},
        {"connections", Json::array({"not a uuid"})},
    };
    for (const auto& [member, value] : cases) {
        Json stored = fixtureShow();
        stored[member] = value;
        // Any exception type will do here, unlike in the tests that expect StoredValueError.
        EXPECT_ANY_THROW(PortableSettings::decode(stored)) << member << " = " << value.dump();
    }
}

// The oldest overlays choose a timecode widget's kind by the connection it
// names among all connections read, also one the id list then leaves out.
TEST_F(PortableSettingsStoredForm, OldestOverlaysChooseWidgetKindsFromEveryConnectionRead) {
    constexpr const char* ltc = "0D7C2A4E-5B6F-4A81-9C3D-2E1F0A9B8C7D";
    // A braced list whose entries are all pairs starting with a string becomes a JSON object. The
    // location's {0, 0} starts with a number and so stays an array.
    const Json color = {{"red", 1}, {"green", 1}, {"blue", 1}, {"opacity", 1}};
    const Json timecodeWidget = {{"id", "0A1B2C3D-0000-4000-8000-0000000000B1"}, {"name", "Timecode"},
                                 {"enabled", true}, {"row", 0}, {"column", 0}, {"location", {0, 0}},
                                 {"kind", 6}, {"connectionId", ltc}, {"size", 300}, {"alignment", 1},
                                 {"style", 1}, {"variablePattern", ""}, {"cueList", 1}, {"font", 2},
                                 {"bold", false}, {"italic", false}, {"underline", false},
                                 {"baseColor", color}, {"outlineColor", color}, {"staticText", ""}};
    Json stored = fixtureShow();
    // The current list has to go, so that the overlays added next are what gets read.
    stored.erase("compositions");
    // The brace levels are the array's list, its one object, and that object's single pair.
    stored["overlays"] = Json::array({{{"widgets", Json::array({timecodeWidget})}}});
    stored["ltcConnections"] = Json::parse(std::string(R"([{"id": ")") + ltc + R"(", "name": "Linear Timecode",
        "enabled": false, "interface": "", "hostname": "placeholder",
        "audioCaptureDevice": {"framework": 1, "uniqueId": ""}, "audioChannel": 1, "freewheel": false,
        "numberFramesToFreewheel": 5, "gateValueInDecibels": -60.0, "timecodeActionsObserved": false}])");
    // The timecode connection is stored but not listed, so it is read and then left out of the
    // show. This is the case where the widget's kind must still be found.
    stored["connections"] = Json::array({qlab});
    const auto document = PortableSettings::decode(stored);
    // One old overlay becomes three compositions, one for each resolution preset, and each gets
    // the widget.
    ASSERT_EQ(document->compositions().size(), 3u);
    for (const auto& composition : document->compositions()) {
        ASSERT_EQ(composition->widgets().size(), 1u);
        EXPECT_EQ(composition->widgets().front()->kind(), WidgetKind::ltc);
        // Its connection is not in the show.
        EXPECT_NE(composition->widgets().front()->connectionId(), QUuid::fromString(QString::fromLatin1(ltc)));
    }
}

TEST_F(PortableSettingsStoredForm, TheIdListDecidesOrderAndMembership) {
    struct Case {
        const char* name;
        Json ids;
        std::vector<std::string> expected;
    };
    // A null ids value stands for an absent list. Absence and emptiness differ: without a list all
    // connections are taken, cue lights before QLab, while an empty list gives a show with none.
    const std::vector<Case> cases{
        {"absent: kinds in order", Json(), {"Eos A", "Eos B", "QLab"}},
        {"empty: none", Json::array(), {}},
        {"unknown ids skipped", Json::array({"0A1B2C3D-0000-4000-8000-00000000FFFF", eosB}), {"Eos B"}},
        // An id listed twice would put one object (and so two handlers) in the list twice.
        {"repeated id taken once", Json::array({eosA, eosA, qlab, eosA}), {"Eos A", "QLab"}},
        {"lower-case ids", Json::array({"0a1b2c3d-0000-4000-8000-000000000003"}), {"QLab"}},
    };
    for (const auto& c : cases) {
        Json stored = fixtureShow();
        if (c.ids.is_null()) stored.erase("connections");
        else stored["connections"] = c.ids;
        // In the lower-case example the id still finds QLab, so ids are matched by value and not
        // by their spelling.
        EXPECT_EQ(connectionNames(*PortableSettings::decode(stored)), c.expected) << c.name;
    }
    Json stored = fixtureShow();
    // The list of action sources follows the same rule: naming the OSC source twice gives one
    // source, and the MIDI source, not named, is gone.
    stored["actionsConnection"] = Json::array({oscSource, oscSource});
    EXPECT_EQ(PortableSettings::decode(stored)->actionsConnections().size(), 1u);
}

// The id list decides membership: a source it leaves out is not read, and
// reading says nothing about it.
TEST_F(PortableSettingsStoredForm, ASourceTheListLeavesOutIsDroppedWithoutALogLine) {
    Json stored = fixtureShow();
    stored["actionsConnection"] = Json::array({midiSource});
    // The log may already hold lines from other tests, so the position is noted before decoding
    // and only later lines are checked.
    const std::size_t before = test::appLines().size();
    const auto document = PortableSettings::decode(stored);
    ASSERT_EQ(document->actionsConnections().size(), 1u);
    EXPECT_EQ(document->actionsConnections().front()->kind(), ActionsConnectionKind::midi);
    EXPECT_TRUE(test::appLinesSince(before, "").empty());
}

TEST_F(PortableSettingsStoredForm, MissingActionsSourcesGiveANewOSCThenANewMIDISource) {
    Json stored = fixtureShow();
    // All three keys are removed, both source lists and the id list, so nothing in the stored show
    // suggests a source.
    stored.erase("oscActionsConnections");
    stored.erase("midiActionsConnections");
    stored.erase("actionsConnection");
    auto document = PortableSettings::decode(stored);
    ASSERT_EQ(document->actionsConnections().size(), 2u);
    // OSC comes first here, the reverse of the fixture's list, which shows that this order comes
    // from the defaults.
    EXPECT_NE(dynamic_cast<OSCActionsConnection*>(document->actionsConnections()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<MIDIActionsConnection*>(document->actionsConnections()[1].get()), nullptr);
}

// The current list is read with no number in use: each composition stored
// without one takes 1, whatever the others hold.
TEST_F(PortableSettingsStoredForm, CompositionsWithoutOSCIdsTakeOne) {
    Json stored = fixtureShow();
    stored["compositions"] = Json::array({
        Json::object({{"id", "11111111-2222-4333-8444-000000000001"}, {"name", "A"}, {"resolutionPreset", 2},
                      {"defaultForResolution", false}, {"widgets", Json::array()}}),
        Json::object({{"id", "11111111-2222-4333-8444-000000000002"}, {"name", "B"}, {"oscId", 3}, {"resolutionPreset", 2},
                      {"defaultForResolution", false}, {"widgets", Json::array()}}),
        Json::object({{"id", "11111111-2222-4333-8444-000000000003"}, {"name", "C"}, {"resolutionPreset", 2},
                      {"defaultForResolution", true}, {"widgets", Json::array()}}),
    });
    auto document = PortableSettings::decode(stored);
    std::vector<std::int64_t> ids;
    for (const auto& c : document->compositions()) ids.push_back(c->oscId());
    // A and C both take 1 while B keeps its 3. Duplicates are expected in this form, unlike in the
    // older one tested next, where new numbers avoid those in use.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3, 1}));
}

TEST_F(PortableSettingsStoredForm, OlderCompositionsBecomeOnePerPresetEach) {
    Json stored = fixtureShow();
    // Without the current list, decode turns to the older form added here. It knows no presets, so
    // each element is repeated for all three.
    stored.erase("compositions");
    stored["overlays2"] = Json::array({Json::object({{"name", "A"}, {"widgets", Json::array()}}),
                                       Json::object({{"name", "B"}, {"widgets", Json::array()}})});
    auto document = PortableSettings::decode(stored);
    ASSERT_EQ(document->compositions().size(), 6u);
    std::vector<std::int64_t> ids;
    for (const auto& c : document->compositions()) ids.push_back(c->oscId());
    // Two elements times three presets make six compositions, numbered in sequence because none
    // had a stored number.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    // The older form is read but not written: after one save the show has the current list.
    EXPECT_FALSE(document->encode().contains("overlays2"));
    // A stored number is kept for each preset; the others take what is left.
    stored["overlays2"][0]["oscId"] = 2;
    ids.clear();
    const auto numbered = PortableSettings::decode(stored);
    for (const auto& c : numbered->compositions()) ids.push_back(c->oscId());
    // The order is A, B for each preset in turn. A keeps its 2 three times, and B takes the lowest
    // number not yet used each time: 1, then 3 because 2 is taken, then 4.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 1, 2, 3, 2, 4}));
    // Each element is a composition with its widget list.
    stored["overlays2"][1].erase("widgets");
    EXPECT_THROW(PortableSettings::decode(stored), StoredValueError);

    // Without either form the legacy overlays are required.
    stored.erase("overlays2");
    EXPECT_THROW(PortableSettings::decode(stored), StoredValueError);
}

TEST_F(PortableSettingsStoredForm, NewDocumentRoundTripsItsListsInOrder) {
    auto document = PortableSettings::makeDefault();
    // Asserted, not just expected, because the loop below indexes three elements in both
    // documents.
    ASSERT_EQ(document->compositions().size(), 3u);
    auto again = PortableSettings::decode(document->encode());
    ASSERT_EQ(again->compositions().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again->compositions()[i]->id(), document->compositions()[i]->id());
        // A new document numbers its compositions 1 to 3, in list order.
        EXPECT_EQ(again->compositions()[i]->oscId(), std::int64_t(i + 1));
        EXPECT_TRUE(again->compositions()[i]->defaultForResolution());
    }
    EXPECT_EQ(again->actionsConnections().size(), document->actionsConnections().size());
    // Which composition is active is not restored from the saved form; a reopened show starts on
    // the placeholder.
    EXPECT_EQ(again->activeCompositionId(), PortableSettings::placeholderCompositionId());
    EXPECT_EQ(again->id(), document->id());
}

} // namespace
} // namespace kestrin
