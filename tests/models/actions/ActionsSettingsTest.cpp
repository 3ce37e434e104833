// The actions settings' stored form, the reading of edited times and the
// processor's copy of the timecode actions.
#include "models/actions/ActionsSettings.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace actions_settings_test {
namespace {

using Json = stored::Json;

Json map(int target, int command, const char* data) {
    return {{"target", target}, {"event", {{"msc", {{"event", {{"command", command}, {"dataString", data}}}}}}}};
}

TEST(ActionsSettingsStoredForm, MissingTimecodeMembersTakeTheirDefaultsAndAreWrittenBack) {
    const auto settings = ActionsSettings::decode(Json::parse(R"({"useOSCActionsId": true, "oscActionsId": 12, "midiMaps": []})"));
    EXPECT_EQ(settings.effectiveOSCActionsId(), 12);
    EXPECT_FALSE(settings.timecodeEnabled);
    EXPECT_EQ(settings.timecodeStartDelay, 0);
    EXPECT_EQ(settings.timecodeStop, TimecodeStop::noChange);
    EXPECT_EQ(settings.timecodeStopDelay, 1000);
    EXPECT_TRUE(settings.timecodeRanges.empty());
    ASSERT_EQ(settings.midiMaps.size(), 9u);
    EXPECT_EQ(settings.midiMaps.front().target, ActionsTarget::startRecord);
    EXPECT_EQ(settings.midiMaps.back().target, ActionsTarget::systemShutdown);

    const Json written = settings.encode();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"useOSCActionsId", "oscActionsId", "midiMaps", "timecodeEnabled",
                                              "timecodeStartDelay", "timecodeStop", "timecodeStopDelay",
                                              "timecodeRanges"}));
    EXPECT_EQ(ActionsSettings::decode(written).encode(), written);
}

TEST(ActionsSettingsStoredForm, MapsBecomeOnePerTargetInTargetOrder) {
    Json stored = Json::parse(R"({"useOSCActionsId": false, "oscActionsId": 1})");
    stored["midiMaps"] = Json::array({map(3, 0x01, "31"), map(3, 0x02, "32"), map(1, 0xFE, "")});
    const auto settings = ActionsSettings::decode(stored);
    ASSERT_EQ(settings.midiMaps.size(), 9u);
    EXPECT_EQ(settings.midiMaps[0].command, MSCCommand::none);
    EXPECT_EQ(settings.midiMaps[2].target, ActionsTarget::toggleRecord);
    EXPECT_EQ(settings.midiMaps[2].command, MSCCommand::go) << "the first map of a target is kept";
    EXPECT_EQ(settings.midiMaps[2].dataString, QStringLiteral("31"));
    EXPECT_EQ(settings.midiMaps[7].target, ActionsTarget::systemQuit);
    EXPECT_EQ(settings.midiMaps[7].command, MSCCommand::none) << "a new map where none was stored";
}

TEST(ActionsSettingsStoredForm, BadMembersFailTheWholeSection) {
    const Json good = Json::parse(R"({"useOSCActionsId": false, "oscActionsId": 1, "midiMaps": []})");
    struct Case {
        const char* what;
        Json stored;
        const char* message; // nullptr: any
    };
    std::vector<Case> cases;
    for (const char* key : {"useOSCActionsId", "oscActionsId", "midiMaps"}) {
        Json stored = good;
        stored.erase(key);
        cases.push_back({key, stored, nullptr});
    }
    Json stop = good;
    stop["timecodeStop"] = 3;
    cases.push_back({"timecodeStop 3", stop, nullptr});
    Json unknownTarget = good;
    unknownTarget["midiMaps"] = Json::array({map(5, 0x01, "")});
    cases.push_back({"target 5", unknownTarget, nullptr});
    Json twoKinds = good;
    auto two = map(1, 0x01, "");
    two["event"]["msc2"] = two["event"]["msc"];
    two["event"].erase("msc");
    twoKinds["midiMaps"] = Json::array({two});
    cases.push_back({"no known event kind", twoKinds, "Invalid number of keys found, expected one."});
    Json badRange = good;
    badRange["timecodeRanges"] = Json::parse(R"([{"id": "not a uuid", "label": "", "start": {"h": 1, "m": 0, "s": 0},
                                                  "end": {"h": 2, "m": 0, "s": 0}}])");
    cases.push_back({"range id", badRange, nullptr});
    Json badTime = good;
    badTime["timecodeRanges"] = Json::parse(R"([{"id": "8C3A4C8E-1B5E-4D0B-9E0B-2E6C1B9A7F01", "label": "",
                                                 "start": {"h": 1, "m": 0}, "end": {"h": 2, "m": 0, "s": 0}}])");
    cases.push_back({"time without seconds", badTime, nullptr});
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        try {
            ActionsSettings::decode(test.stored);
            ADD_FAILURE() << "decoded";
        } catch (const StoredValueError& error) {
            if (test.message) {
                EXPECT_STREQ(error.what(), test.message);
            }
        }
    }
}

TEST(TimecodeObservationText, EditedTimesReadWithAnySeparatorAndCarry) {
    struct Case {
        const char* text;
        std::optional<const char*> expected; // none: invalid
    };
    const Case cases[] = {
        {"12:34:56", "12:34:56"}, {"12.34.56", "12:34:56"}, {" 12 34 56\n", "12:34:56"}, {"7", "07:00:00"},
        {"25", "01:00:00"},       {"1:90", "02:30:00"},     {"0:0:4000", "01:06:40"},   {"23:59:60", "00:00:00"},
        {"", std::nullopt},       {"abc", std::nullopt},    {"1:2:3:4", std::nullopt},
        {"99999999999999999999999:5", "05:00:00"}, // a number beyond 64 bits is dropped
        // A numeral that is no ASCII digit, also one outside the basic plane
        // or a digit with a mark on it, makes its whole group unreadable.
        {"\u0661\u0662:30", "06:00:00"}, {"1\U0001D7CF2", std::nullopt}, {"12\u0301:30", "06:00:00"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        const auto parsed = TimecodeObservation::parse(QString::fromUtf8(test.text));
        ASSERT_EQ(parsed.has_value(), test.expected.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->text(), QString::fromUtf8(*test.expected));
        }
    }
    EXPECT_EQ((TimecodeObservation{100, 2, 3}.text()), QStringLiteral("100:02:03"));
}

TEST(TimecodeActionsRangeCommit, AnInvalidTextGoesBackToTheLastValidTime) {
    TimecodeActionsRange range;
    range.start = QStringLiteral("25");
    EXPECT_TRUE(range.commitStart());
    EXPECT_EQ(range.start, QStringLiteral("01:00:00"));
    EXPECT_EQ(range.startTimecode, (TimecodeObservation{1, 0, 0}));
    for (const char* invalid : {"no digits", "1:2:3:4"}) {
        range.start = QString::fromLatin1(invalid);
        EXPECT_TRUE(range.commitStart());
        EXPECT_EQ(range.start, QStringLiteral("01:00:00"));
    }
    EXPECT_FALSE(range.commitStart()) << "nothing left to change";
    range.end = QStringLiteral("10:30");
    EXPECT_TRUE(range.commitEnd());
    EXPECT_EQ(range.endTimecode, (TimecodeObservation{10, 30, 0}));
}

TEST(ActionsSettingsTimecode, RangesThatDoNotEndAfterTheyStartStayButDoNotRun) {
    ActionsSettings settings;
    for (int i = 0; i < 3; ++i) settings.addTimecodeRange();
    settings.timecodeRanges[0].startTimecode = {10, 0, 0};
    settings.timecodeRanges[0].endTimecode = {10, 0, 0};
    settings.timecodeRanges[1].startTimecode = {11, 0, 0};
    settings.timecodeRanges[1].endTimecode = {10, 0, 0};
    const auto snapshot = settings.makeTimecodeActionsSettings();
    ASSERT_EQ(snapshot.ranges.size(), 1u);
    EXPECT_EQ(snapshot.ranges[0].lower, (TimecodeObservation{1, 0, 0}));
    EXPECT_EQ(ActionsSettings::decode(settings.encode()).timecodeRanges.size(), 3u);

    const QUuid middle = settings.timecodeRanges[1].id;
    settings.removeTimecodeRanges({2, 0});
    ASSERT_EQ(settings.timecodeRanges.size(), 1u);
    EXPECT_EQ(settings.timecodeRanges[0].id, middle);
}

} // namespace
} // namespace actions_settings_test
} // namespace kestrin
