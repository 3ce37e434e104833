// The grandMA3 vocabulary: object addresses by console version, sequence and
// master arguments, merging, cue events, cue info parts and value texts.
#include "families/ma3/model/MA3Master.h"
#include "families/ma3/model/MA3Messages.h"
#include "families/ma3/model/MA3Sequence.h"
#include "models/network/osc/OSCArgument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace ma3_messages_test {
namespace {

using V = MA3Version;
using M = MA3Message;

// The third argument's OSC type decides how a message is read, so these helpers fix it: text,
// 32-bit integer or float. Doubles and Booleans are built directly where a test needs a type that
// fits no shape.
OSCArgument s(const char* text) { return OSCArgument(std::string(text)); }
OSCArgument i(std::int32_t value) { return OSCArgument(value); }
OSCArgument f(float value) { return OSCArgument(value); }

TEST(MA3MessageParse, FollowsEachVersionsAddressGrammar) {
    struct Case {
        const char* address;
        V version;
        std::optional<M> expected;
    };
    // The first number is 13 for v211_X and 14 for the later two. Sequences sit under 6 until
    // v250_X moves them to 7, while worlds stay under 1. A user environment address has to end in
    // 1 or 3. Leading zeros are fine (007 is 7), numbers reach up to INT64_MAX, and a digit
    // outside ASCII, a stray character or an empty part makes the whole address unreadable. Grand
    // master 99 parses too: whether it exists is decided later, from the raw number.
    const Case cases[] = {
        {"13.13.1.6.2", V::v211_X, M{M::Sequence{1, 2}}},
        {"13.13.1.6.2", V::v221_X, std::nullopt},
        {"13.13.1.6.2", V::v250_X, std::nullopt},
        {"14.14.1.6.2", V::v221_X, M{M::Sequence{1, 2}}},
        {"14.14.1.6.2", V::v250_X, std::nullopt},
        {"14.14.1.7.2", V::v250_X, M{M::Sequence{1, 2}}},
        {"14.14.1.7.2", V::v221_X, std::nullopt},
        {"14.14.3.1.4", V::v221_X, M{M::GrandMasterWorld{3, 4}}},
        {"14.14.3.1.4", V::v250_X, M{M::GrandMasterWorld{3, 4}}},
        {"13.18.1.1.5.1", V::v211_X, M{M::GrandMasterUserEnv{5}}},
        {"13.18.1.1.5.3", V::v211_X, M{M::GrandMasterUserEnv{5}}},
        {"13.18.1.1.5.2", V::v211_X, std::nullopt},
        {"13.18.1.1.5", V::v211_X, std::nullopt},
        {"14.19.1.1.7.3", V::v250_X, M{M::GrandMasterUserEnv{7}}},
        {"13.12.2.13", V::v211_X, M{M::GrandMaster{13}}},
        {"14.13.2.99", V::v221_X, M{M::GrandMaster{99}}},
        {"14.13.3.16", V::v250_X, M{M::SpeedMaster{16}}},
        {"14.13.4.50", V::v250_X, M{M::PlaybackMaster{50}}},
        {"13.13.01.6.007", V::v211_X, M{M::Sequence{1, 7}}},
        {"14.14.1.7.2x", V::v250_X, std::nullopt},
        {"x14.14.1.7.2", V::v250_X, std::nullopt},
        {"14.14.1.7.2.", V::v250_X, std::nullopt},
        {"14.14..7.2", V::v250_X, std::nullopt},
        {"14.14.1.7.99999999999999999999", V::v250_X, std::nullopt},
        {"14.14.1.7.9223372036854775807", V::v250_X, M{M::Sequence{1, INT64_MAX}}},
        {"", V::v250_X, std::nullopt},
        {"14.14.١.7.2", V::v250_X, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " v" + std::to_string(int(c.version)));
        EXPECT_EQ(MA3Message::parse(c.address, c.version), c.expected);
    }
}

TEST(MA3SequenceRead, ReadsEachArgumentShape) {
    const auto read = [](std::vector<OSCArgument> args) { return MA3Sequence::read(1, 2, args); };
    {
        const auto seq = read({s("Go+"), i(1), s("Seq 3;4 Intro")});
        EXPECT_EQ(seq.keyFunction, QStringLiteral("Go+"));
        EXPECT_EQ(seq.keyStatus, MA3KeyStatus::keyDown);
        EXPECT_EQ(seq.cueInfo, QStringLiteral("Seq 3;4 Intro"));
        const auto cue = seq.elapsedCue({});
        ASSERT_TRUE(cue);
        EXPECT_TRUE(cue->isStart);
        EXPECT_EQ(cue->info, QStringLiteral("Seq 3;4 Intro"));
        // Releasing the key (status 0) with the same function and cue info is no event, so one
        // press gives one start.
        EXPECT_FALSE(read({s("Go+"), i(0), s("Seq 3;4 Intro")}).elapsedCue({}));
    }
    {
        // An off counts on key up as well and gives an end event without cue info, unlike the
        // start above.
        const auto off = read({s("Off"), i(0)});
        const auto cue = off.elapsedCue({});
        ASSERT_TRUE(cue);
        EXPECT_FALSE(cue->isStart);
        EXPECT_FALSE(cue->info);
        // Key status 7 is none: no event.
        EXPECT_FALSE(read({s("oFF"), i(7)}).elapsedCue({}));
        EXPECT_FALSE(read({s("oFF"), i(7)}).isOff());
    }
    {
        const auto fader = read({s("FaderMaster"), i(3), f(120.0f)});
        // The position is clamped to 0 to 100, but the master's value keeps the 120 that was sent.
        EXPECT_EQ(fader.faderPosition, 100.0);
        EXPECT_EQ(fader.faderSource, MA3FaderSource::physicalFader);
        EXPECT_EQ(fader.values.at(MA3SelectedMaster::master), 120.0);
        // Source 2 stands for no fader source, so the field stays absent.
        EXPECT_FALSE(read({s("FaderMaster"), i(2), f(5.0f)}).faderSource);
        // Fader names are matched with their exact letter case, unlike the off key function, so
        // "faderMaster" moves no master.
        EXPECT_TRUE(read({s("faderMaster"), i(3), f(5.0f)}).values.empty());
        EXPECT_EQ(read({s("FaderMaster"), i(3), f(-5.0f)}).faderPosition, 0.0);
    }
    {
        // An integer as third argument is a knob step, clamped to -100 to 100, INT32_MIN included.
        // Reading it sets no master value: a step means something only against a kept value, which
        // merge supplies.
        const auto knob = read({s("FaderTemp"), i(0), i(250)});
        EXPECT_EQ(knob.rotaryKnobPosition, 100);
        EXPECT_TRUE(knob.values.empty());
        EXPECT_EQ(read({s("FaderTemp"), i(0), i(INT32_MIN)}).rotaryKnobPosition, -100);
        // A fourth argument is the cue info, for knob and fader alike; the type of the third still
        // tells the two apart.
        EXPECT_EQ(read({s("FaderTemp"), i(0), i(-3), s("A;1 B")}).cueInfo, QStringLiteral("A;1 B"));
        EXPECT_EQ(read({s("FaderTemp"), i(0), f(3.5f), s("A;1 B")}).faderPosition, 3.5);
    }
}

// The count and the third argument's type pick the shape; any other
// argument of the wrong type (or a float that is no number) loses only its
// own field.
TEST(MA3SequenceRead, AWrongTypedArgumentLeavesOnlyItsFieldAbsent) {
    // A NaN has to leave its fields absent. If it were stored, the comparison below would fail,
    // since NaN does not equal itself.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Starts from the two numbers and lets a case add the fields it expects. The rest stays
    // absent, so comparing whole sequences also catches a field that should not have been set.
    const auto sequence = [](auto&& fill) {
        MA3Sequence expected;
        expected.dataPoolNumber = 1;
        expected.number = 2;
        fill(expected);
        return expected;
    };
    using SM = MA3SelectedMaster;
    struct Case {
        const char* what;
        std::vector<OSCArgument> arguments;
        MA3Sequence expected;
    };
    const Case cases[] = {
        {"key function not a text", {i(7), i(1), s("S;4 X")}, sequence([](MA3Sequence& e) {
             // The text in third place selects the key shape, so status and cue info are read
             // although the key function is unusable.
             e.keyStatus = MA3KeyStatus::keyDown;
             e.cueInfo = QStringLiteral("S;4 X");
         })},
        {"key function alone not a text", {i(1), i(1)}, sequence([](MA3Sequence& e) { e.keyStatus = MA3KeyStatus::keyDown; })},
        {"key status not an integer", {s("Go"), f(1.0f)}, sequence([](MA3Sequence& e) { e.keyFunction = QStringLiteral("Go"); })},
        {"fader source not an integer", {s("FaderMaster"), f(3.0f), f(50.0f)}, sequence([](MA3Sequence& e) {
             e.faderFunction = QStringLiteral("FaderMaster");
             e.faderPosition = 50.0;
             e.values[SM::master] = 50.0;
         })},
        {"fader function not a text", {i(1), i(3), f(50.0f)}, sequence([](MA3Sequence& e) {
             // Without a function name nothing tells which master moved, so the position is kept
             // but values stays empty.
             e.faderSource = MA3FaderSource::physicalFader;
             e.faderPosition = 50.0;
         })},
        {"fader value no number", {s("FaderMaster"), i(3), f(nan)}, sequence([](MA3Sequence& e) {
             // The unusable number takes away both things derived from it, the position and the
             // master's value; the function and the source remain.
             e.faderFunction = QStringLiteral("FaderMaster");
             e.faderSource = MA3FaderSource::physicalFader;
         })},
        {"cue info after a fader not a text", {s("FaderMaster"), i(3), f(5.0f), i(2)}, sequence([](MA3Sequence& e) {
             e.faderFunction = QStringLiteral("FaderMaster");
             e.faderSource = MA3FaderSource::physicalFader;
             e.faderPosition = 5.0;
             e.values[SM::master] = 5.0;
         })},
        {"cue info after a knob not a text", {s("FaderTemp"), i(0), i(-3), f(1.0f)}, sequence([](MA3Sequence& e) {
             e.faderFunction = QStringLiteral("FaderTemp");
             // Source 0 is the rotary knob, and its step of -3 is kept even though the argument
             // after it is dropped.
             e.faderSource = MA3FaderSource::physicalRotatoryKnob;
             e.rotaryKnobPosition = -3;
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = MA3Sequence::read(1, 2, c.arguments);
        EXPECT_EQ(read, c.expected);
    }
    // A start even without its key function.
    const auto cue = MA3Sequence::read(1, 2, cases[0].arguments).elapsedCue({});
    // This relies on the first entry of the table being the one with the unusable key function:
    // the key down status alone is enough for a start.
    ASSERT_TRUE(cue);
    EXPECT_TRUE(cue->isStart);
    EXPECT_EQ(cue->info, QStringLiteral("S;4 X"));
}

// Never refused: arguments of no shape give the sequence's two numbers alone.
TEST(MA3SequenceRead, ArgumentsOfNoShapeGiveTheTwoNumbersAlone) {
    MA3Sequence bare;
    bare.dataPoolNumber = 1;
    bare.number = 2;
    // None, one and five arguments match no count; four with a text third, or a double or Boolean
    // third, match no type. The last two entries do have the count of a key message, but both of
    // their fields are unusable (7 is no key status), so the outcome is the same.
    const std::vector<std::vector<OSCArgument>> shapeless{
        {},
        {s("Go")},
        {s("Go"), i(1), s("a"), s("b"), s("c")},
        {s("Go"), i(1), s("a"), s("b")},
        {s("FaderMaster"), i(3), OSCArgument(5.0)},
        {s("FaderMaster"), i(3), OSCArgument(true)},
        {f(1.0f), f(1.0f)},
        {i(1), i(7)},
    };
    for (std::size_t n = 0; n < shapeless.size(); ++n) EXPECT_EQ(MA3Sequence::read(1, 2, shapeless[n]), bare) << n;
}

TEST(MA3SequenceMerge, KnobStepsMoveTheFadersMasterValue) {
    auto kept = MA3Sequence::read(1, 2, {s("FaderMaster"), i(3), f(55.5f)});
    // The step is added to the fader's value, 55.5 + 10 = 65.5, while the fader position stays
    // where the physical fader was last reported.
    kept.merge(MA3Sequence::read(1, 2, {s("FaderMaster"), i(0), i(10)}));
    EXPECT_EQ(kept.values.at(MA3SelectedMaster::master), 65.5);
    EXPECT_EQ(kept.rotaryKnobPosition, 10);
    EXPECT_EQ(kept.faderPosition, 55.5);
    kept.merge(MA3Sequence::read(1, 2, {s("FaderMaster"), i(0), i(90)}));
    // 65.5 + 90 would be 155.5, so the merged value stops at 100.
    EXPECT_EQ(kept.values.at(MA3SelectedMaster::master), 100.0);
    // A step for a master without a value only moves the knob.
    auto temp = MA3Sequence::read(1, 2, {s("FaderTemp"), i(0), i(5)});
    temp.merge(MA3Sequence::read(1, 2, {s("FaderTemp"), i(0), i(20)}));
    EXPECT_TRUE(temp.values.empty());
    // The newer step replaces the older one: 5 and then 20 leaves 20, not 25.
    EXPECT_EQ(temp.rotaryKnobPosition, 20);
    // A key message keeps the fader state.
    kept.merge(MA3Sequence::read(1, 2, {s("Go"), i(1), s("S;2 Two")}));
    EXPECT_EQ(kept.cueInfo, QStringLiteral("S;2 Two"));
    EXPECT_EQ(kept.faderPosition, 55.5);
}

TEST(MA3CueInfoParts, SplitsSequenceNameCueNumberAndLabel) {
    struct Case {
        const char* info;
        std::optional<MA3CueInfoParts> parts;
    };
    // The text before the semicolon is kept as it is, trailing space included ("Seq "). After it,
    // leading spaces are skipped, the cue number runs to the next space, and the remainder is
    // trimmed to the label, which may be empty. Without a semicolon there are no parts.
    const Case cases[] = {
        {"Seq 3;  4  Intro ", MA3CueInfoParts{"Seq 3", "4", "Intro"}},
        {"Seq;5", MA3CueInfoParts{"Seq", "5", ""}},
        {"Seq ;5 A b", MA3CueInfoParts{"Seq ", "5", "A b"}},
        {"Main;1.5 Opening", MA3CueInfoParts{"Main", "1.5", "Opening"}},
        {"no parts", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MA3CueInfoParts::split(QString::fromUtf8(c.info)), c.parts) << c.info;
}

TEST(MA3Masters, SubtypesAddressesAndValues) {
    EXPECT_EQ(ma3GrandMasterFromRaw(13), MA3GrandMaster::soundOut);
    // The valid grand master numbers have gaps (10 to 12 are missing although 13 exists), so a
    // plain range check would let wrong numbers through.
    for (const int raw : {0, 10, 11, 12, 14}) EXPECT_FALSE(ma3GrandMasterFromRaw(raw)) << raw;
    EXPECT_EQ(ma3SpeedMasterFromRaw(16), MA3SpeedMaster::bpm);
    EXPECT_FALSE(ma3SpeedMasterFromRaw(17));
    EXPECT_EQ(ma3PlaybackMasterFromRaw(50), MA3PlaybackMaster::playback50);
    EXPECT_FALSE(ma3PlaybackMasterFromRaw(51));
    EXPECT_FALSE(ma3PlaybackMasterFromRaw(0));
    EXPECT_EQ(ma3GrandMasterFromUserEnvFader("FaderCrossFade"), MA3GrandMaster::programXFade);
    // The fader name has to match in full and in letter case: neither a longer name nor
    // "fadersolo" is accepted.
    EXPECT_FALSE(ma3GrandMasterFromUserEnvFader("FaderCrossFadeA"));
    EXPECT_FALSE(ma3GrandMasterFromUserEnvFader("fadersolo"));

    const MA3MasterAddress world1{MA3MasterType::grand, MA3GrandMaster::world, 1};
    // The number is part of an address, so world 1 and a world without a number are kept as two
    // different masters.
    EXPECT_FALSE(world1 == (MA3MasterAddress{MA3MasterType::grand, MA3GrandMaster::world, std::nullopt}));
    // A grand master for speed and a speed master are different things; both type and subtype keep
    // their addresses apart.
    EXPECT_FALSE((MA3MasterAddress{MA3MasterType::grand, MA3GrandMaster::speed, std::nullopt}) ==
                 (MA3MasterAddress{MA3MasterType::speed, MA3SpeedMaster::speed1, std::nullopt}));
    EXPECT_FALSE(MA3MasterSubtype(MA3GrandMaster::master) == MA3MasterSubtype(MA3SpeedMaster::speed1));

    struct Case {
        MA3MasterSubtype subtype;
        double percent;
        const char* text;
    };
    // A percentage is turned into the master's own scale: 50 percent of the rate reads 100, full
    // speed reads 225 and half the program time reads 5. Whole results are written without
    // decimals, while 55.5 keeps its fraction.
    const Case cases[] = {
        {MA3GrandMaster::rate, 50, "100"},    {MA3GrandMaster::speed, 100, "225"}, {MA3GrandMaster::programTime, 50, "5"},
        {MA3SpeedMaster::speed1, 0, "0"},     {MA3PlaybackMaster::playback1, 100, "100"},
        {MA3GrandMaster::master, 55.5, "55.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(valueText(c.subtype, c.percent), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(unitLabel(MA3MasterSubtype(MA3GrandMaster::rate)), QStringLiteral("∞"));
    // The speed scale is not a straight line: half way reads 60, far from half of the 225 that the
    // grand speed master shows at 100 percent.
    EXPECT_EQ(valueText(MA3SelectedMaster::speed, 50), QStringLiteral("60"));
    EXPECT_EQ(valueText(MA3SelectedMaster::time, 50), QStringLiteral("5"));
    // The text function does not clamp; a value of 150 is shown as it is.
    EXPECT_EQ(valueText(MA3SelectedMaster::master, 150), QStringLiteral("150"));
    // 11 is the last stored number; 0 and 12 on either side give no master and are not moved to
    // the nearest one.
    EXPECT_EQ(ma3SelectedMasterFromStored(11), MA3SelectedMaster::time);
    EXPECT_FALSE(ma3SelectedMasterFromStored(0));
    EXPECT_FALSE(ma3SelectedMasterFromStored(12));
}

TEST(MA3Masters, ReadAndMergeClampEveryValue) {
    const MA3MasterAddress address{MA3MasterType::grand, MA3GrandMaster::solo, 1};
    // Here the value is clamped along with the position, so -5 gives 0 for both. A sequence's
    // values, by contrast, keep the number as sent when read.
    const auto fader = MA3Master::read(std::nullopt, address, {s("FaderSolo"), i(3), f(-5.0f)});
    EXPECT_EQ(fader.faderPosition, 0.0);
    EXPECT_EQ(fader.value, 0.0);
    EXPECT_EQ(fader.faderSource, MA3FaderSource::physicalFader);
    auto kept = MA3Master::read(std::nullopt, address, {s("x"), i(3), f(30.0f)});
    const auto knob = MA3Master::read(std::nullopt, address, {s("x"), i(0), i(-150)});
    EXPECT_EQ(knob.rotaryKnobPosition, -100);
    // The knob step was already cut from -150 to -100, so the merge works out 30 - 100 = -70 and
    // stops at 0.
    kept.merge(knob);
    EXPECT_EQ(kept.value, 0.0);
    // 2 is no key status, so the field is left absent and the message is still read.
    EXPECT_FALSE(MA3Master::read(std::nullopt, address, {s("x"), i(2)}).keyStatus);
    // Of no shape: the data pool and the address alone.
    MA3Master bare;
    bare.typeSubtype = address;
    // A master has no shape with four arguments and none with a text as the third, so nothing but
    // the address is filled in.
    EXPECT_EQ(MA3Master::read(std::nullopt, address, {s("x"), i(2), f(1), f(2)}), bare);
    EXPECT_EQ(MA3Master::read(std::nullopt, address, {s("x"), i(2), s("y")}), bare);
    // A wrong-typed argument (or a value that is no number) loses only its field.
    const auto noValue = MA3Master::read(std::nullopt, address, {s("x"), i(3), f(std::nanf(""))});
    EXPECT_EQ(noValue.faderFunction, QStringLiteral("x"));
    EXPECT_EQ(noValue.faderSource, MA3FaderSource::physicalFader);
    // The NaN removes value and position together, while the function and source before it are
    // kept.
    EXPECT_FALSE(noValue.value || noValue.faderPosition);
    const auto noFunction = MA3Master::read(std::nullopt, address, {i(4), i(3), f(40.0f)});
    EXPECT_FALSE(noFunction.faderFunction);
    // The value survives without a function name because the address already says which master
    // moved. A sequence in the same position would lose its master value.
    EXPECT_EQ(noFunction.value, 40.0);
    const auto noStatus = MA3Master::read(std::nullopt, address, {s("Go"), s("1")});
    EXPECT_EQ(noStatus.keyFunction, QStringLiteral("Go"));
    // The text "1" is not converted to the integer 1, so there is no key status.
    EXPECT_FALSE(noStatus.keyStatus);
    // The count fits a key message, but both arguments have the wrong type; with both fields lost,
    // the result equals the bare master.
    EXPECT_EQ(MA3Master::read(std::nullopt, address, {f(1), s("1")}), bare);
}

} // namespace
} // namespace ma3_messages_test
} // namespace kestrin
