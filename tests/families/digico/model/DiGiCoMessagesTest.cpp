// The console's reply grammar: case-insensitive addresses, the three
// argument types, strict decimals, bounded counts and texts, bundles.
#include "families/digico/model/DiGiCoMessages.h"
#include "models/network/osc/OSCArgument.h"
#include "models/network/osc/OSCPacket.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace kestrin {
namespace {

using B = DiGiCoBusType;
namespace m = digico;

// The three short helpers fix the OSC type of an argument: text, 32-bit integer or float. The type
// matters as much as the value, since i(0) and f(0.0f) lead to different results for the same
// address in the table below.
OSCArgument s(std::string text) { return OSCArgument(std::move(text)); }
OSCArgument i(std::int32_t value) { return OSCArgument(value); }
OSCArgument f(float value) { return OSCArgument(value); }

// Encodes one message to packet bytes, so the tests go through the reader's decoding as well as
// its grammar.
std::vector<std::uint8_t> bytes(std::string address, std::vector<OSCArgument> arguments) {
    return encodeOSCPacket(OSCPacket(OSCMessage{std::move(address), std::move(arguments)}));
}

// Reads a single message back. An empty result means the packet was well formed but held nothing
// the reader takes, so a refused reply stays distinct from broken bytes, which fail the test here.
// More than one message fails the test too.
std::optional<DiGiCoMessage> parsed(std::string address, std::vector<OSCArgument> arguments) {
    const auto reading = DiGiCoMessages::read(bytes(std::move(address), std::move(arguments)));
    EXPECT_FALSE(reading.malformed);
    if (reading.messages.empty()) return std::nullopt;
    EXPECT_EQ(reading.messages.size(), 1u);
    return reading.messages.front();
}

TEST(DiGiCoMessages, FollowTheAddressGrammar) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // An empty expected value stands for a well-formed reply that yields no message.
    struct Case {
        std::string address;
        std::vector<OSCArgument> arguments;
        std::optional<DiGiCoMessage> expected;
    };
    // Each refusal sits beside a close reply that is accepted. Counts run from 0 to 1024, so 1025
    // and -1 yield nothing. The recall index comes from the address, not the argument: /7 with
    // i(0) gives 7, and an unreadable index still reports the recall, without a number. In a
    // snapshot name the third argument must be an integer, though its value is not kept. Empty
    // address parts are skipped, so //5///fader is channel 5. A number too large for 64 bits is
    // refused, while the smallest one is read exactly.
    const std::vector<Case> cases{
        {"/CONSOLE/NAME", {s("SD7")}, m::ConsoleName{"SD7"}},
        {"/console/name/extra", {s("SD7")}, std::nullopt},
        {"/Console/Name", {i(3)}, std::nullopt},
        {"/Console/Session/filename", {s("Show")}, m::SessionFilename{"Show"}},
        {"/Console/Input_Channels", {i(1024)}, m::ChannelCount{B::input, 1024}},
        {"/console/control_groups", {i(0)}, m::ChannelCount{B::controlGroup, 0}},
        {"/Console/Input_Channels", {i(1025)}, std::nullopt},
        {"/Console/Input_Channels", {i(-1)}, std::nullopt},
        {"/Console/Input_Channels", {f(12.0f)}, std::nullopt},
        {"/Snapshots/Current_Snapshot", {i(4)}, m::CurrentSnapshot{4}},
        {"/Snapshots/Current_Snapshot/1", {i(4)}, std::nullopt},
        {"/Snapshots/name", {i(3), i(12), i(0), s("Act")}, m::SnapshotName{3, 12, "Act"}},
        {"/Snapshots/name", {i(3), i(12), i(0)}, std::nullopt},
        {"/Snapshots/name", {i(3), i(12), f(0.0f), s("Act")}, std::nullopt},
        {"/Snapshots/Recall_Snapshot/7", {i(0)}, m::RecallBegan{7}},
        {"/Snapshots/Recall_Snapshot", {i(0)}, m::RecallBegan{std::nullopt}},
        {"/Snapshots/Recall_Snapshot/x", {i(0)}, m::RecallBegan{std::nullopt}},
        {"/Snapshots/Recall_Snapshot/7", {}, std::nullopt},
        // Longer than any reply: only the recall reads no further than its index.
        {"/Snapshots/Recall_Snapshot/7/a/b/c/d", {i(0)}, m::RecallBegan{7}},
        {"/Input_Channels/5/a/b/c/d/fader", {f(0.0f)}, std::nullopt},
        {"/Control_Groups/2/name/a/b/c/d/e", {s("Band")}, std::nullopt},
        {"/Snapshots/End_Recall_Snapshot", {i(0)}, m::RecallEnded{}},
        {"/Aux_Outputs/+3/Buss_Trim/name", {s("Wedge")}, m::ChannelName{B::aux, 3, "Wedge"}},
        {"/Aux_Outputs/3/Channel_Input/name", {s("Wedge")}, std::nullopt},
        {"/Input_Channels/2/channel_input/name", {s("Kick")}, m::ChannelName{B::input, 2, "Kick"}},
        {"/Control_Groups/2/name", {s("Band")}, m::ChannelName{B::controlGroup, 2, "Band"}},
        {"/Input_Channels/0/fader", {f(0.0f)}, m::Fader{B::input, 0, 0.0}},
        {"/Input_Channels/5/fader", {f(nan)}, std::nullopt},
        {"/Input_Channels/5/fader", {f(inf)}, std::nullopt},
        {"/Input_Channels/5/fader", {i(0)}, std::nullopt},
        {"/Input_Channels/5/mute", {f(0.5f)}, m::Mute{B::input, 5, true}},
        {"/Input_Channels/5/mute", {f(nan)}, m::Mute{B::input, 5, true}},
        {"/Input_Channels/5/solo", {f(0.0f)}, m::Solo{B::input, 5, false}},
        {"/Input_Channels/5/mute", {i(1)}, std::nullopt},
        {"/Input_Channels/5a/fader", {f(0.0f)}, std::nullopt},
        {"/Input_Channels//5///fader", {f(-3.0f)}, m::Fader{B::input, 5, -3.0}},
        {"/Input_Channels/99999999999999999999/fader", {f(0.0f)}, std::nullopt},
        {"/Input_Channels/-9223372036854775808/fader", {f(1.0f)},
         m::Fader{B::input, std::numeric_limits<std::int64_t>::min(), 1.0}},
        {"/Nowhere/1/fader", {f(0.0f)}, std::nullopt},
    };
    // The address is printed on failure because the rows have no names. NaN occurs only in
    // arguments: as an expected value it would not compare equal even to itself.
    for (const auto& c : cases) EXPECT_EQ(parsed(c.address, c.arguments), c.expected) << c.address;
}

TEST(DiGiCoMessages, CutOverlongTextsAtACharacterBoundary) {
    // 10 kB of two-byte characters: the kept text stays valid UTF-8.
    std::string huge;
    while (huge.size() < 10000) huge += "\xC3\xA9";
    // The text is 5000 characters of two bytes each, exactly 10000 bytes, so a limit applied to
    // bytes could fall inside a character.
    const auto reading = DiGiCoMessages::read(bytes("/Input_Channels/1/channel_input/name", {s(huge)}));
    ASSERT_EQ(reading.messages.size(), 1u);
    EXPECT_EQ(reading.textsCut, 1u);
    const auto& name = std::get<m::ChannelName>(reading.messages[0]).name;
    EXPECT_LE(name.size(), DiGiCoMessages::maximumTextBytes);
    // With two bytes to a character, an odd size would mean that the last character was split.
    EXPECT_EQ(name.size() % 2, 0u);
    // The kept text must be an unchanged beginning of the original, with no mark added at the cut.
    EXPECT_EQ(name, huge.substr(0, name.size()));
}

TEST(DiGiCoMessages, FlattenNestedBundlesInOrderAndRefuseMalformedBytes) {
    // The inner bundle pairs a fader with an address the reader does not know, which separates
    // messages seen from messages taken.
    OSCBundle inner{OSCTimeTag::immediate(), {OSCPacket(OSCMessage{"/Input_Channels/1/fader", {f(-5.0f)}}),
                                                OSCPacket(OSCMessage{"/unknown", {}})}};
    // The inner bundle stands between two plain messages, so reading it before or after its
    // neighbours would change the order.
    OSCBundle outer{OSCTimeTag::immediate(), {OSCPacket(OSCMessage{"/Console/Name", {s("A")}}), OSCPacket(inner),
                                                OSCPacket(OSCMessage{"/Console/Input_Channels", {i(2)}})}};
    const auto reading = DiGiCoMessages::read(encodeOSCPacket(OSCPacket(outer)));
    // Name, fader, unknown and count make four seen. The unknown one is counted here but is absent
    // from the three results below.
    EXPECT_EQ(reading.messagesSeen, 4u);
    EXPECT_EQ(reading.messages, (std::vector<DiGiCoMessage>{m::ConsoleName{"A"}, m::Fader{B::input, 1, -5.0},
                                                             m::ChannelCount{B::input, 2}}));

    auto broken = bytes("/Console/Name", {s("A")});
    // OSC pads to multiples of four bytes. The whole packet is 16 for the address, 4 for the type
    // tag and 4 for the text, 24 in all; 21 leaves the text without its padding.
    broken.resize(broken.size() - 3);
    const auto bad = DiGiCoMessages::read(broken);
    EXPECT_TRUE(bad.malformed);
    EXPECT_TRUE(bad.messages.empty());
}

TEST(DiGiCoBusType, RawValuesMatchExactlyOnlyInTheModel) {
    // The model's lookup wants the exact spelling, while the reader's lookup below ignores case.
    EXPECT_EQ(digicoBusTypeFromRaw("Input_Channels"), B::input);
    EXPECT_EQ(digicoBusTypeFromRaw("input_channels"), std::nullopt);
    EXPECT_EQ(DiGiCoMessages::named("INPUT_CHANNELS"), B::input);
    EXPECT_EQ(DiGiCoMessages::named("Matrix"), std::nullopt);
    // The reader's own table of names follows the raw values.
    for (const auto bus : allDiGiCoBusTypes()) EXPECT_EQ(DiGiCoMessages::named(rawValue(bus)), bus) << rawValue(bus);
}

TEST(DiGiCoConsole, ListsChannelsOfABusAndTheUnreportedInRawNameOrder) {
    DiGiCoConsole console;
    // The key is built from the channel's own bus and number, so key and value cannot disagree.
    auto add = [&](DiGiCoChannel channel) {
        console.channels[DiGiCoStateKey::channel(channel.busType, channel.number)] = channel;
    };
    add({B::input, 2, "b", -1.0, false, std::nullopt}); // solo unknown still counts as reported
    // Each of the next three lacks one piece that a reported channel needs: the name, the level,
    // then the mute state.
    add({B::input, 1, std::nullopt, -1.0, false, true});
    add({B::aux, 4, "x", std::nullopt, false, false});
    add({B::controlGroup, 1, "c", 0.0, std::nullopt, false});
    EXPECT_TRUE(console.channelsOf(B::matrix).empty());
    const auto inputs = console.channelsOf(B::input);
    ASSERT_EQ(inputs.size(), 2u);
    // Channel 2 was added first, yet channel 1 comes first: the order follows the number, not the
    // insertion.
    EXPECT_EQ(inputs[0].number, 1);
    std::vector<std::pair<B, std::int64_t>> unreported;
    for (const auto& c : console.unreportedChannels()) unreported.emplace_back(c.busType, c.number);
    // Buses sort by raw name, which puts the auxes before the control groups and the inputs last.
    // Input 2 is missing because only its solo is unknown.
    EXPECT_EQ(unreported, (std::vector<std::pair<B, std::int64_t>>{{B::aux, 4}, {B::controlGroup, 1}, {B::input, 1}}));
    EXPECT_TRUE(DiGiCoConsole{}.unreportedChannels().empty());
}

} // namespace
} // namespace kestrin
