// The two STS datagram formats: the JSON schema with its strict string
// members, state texts and member order, and the plain text taken whole.
#include "families/sts/model/STSMessages.h"

#include "models/network/cuefeed/CueFeedDatagram.h"
#include "support/peers/STSControllerPeer.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace sts_messages_test {
namespace {

using State = STSCue::State;
using test::stsJSONDatagram;

// A view, not a copy: the text must outlive the span, which a temporary does up to the end of the
// full expression it is passed in. The length comes from the string's size, so a zero byte inside
// does not cut it short.
std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

STSInfo decoded(const std::string& text) { return STSMessages::decodeDatagram(bytes(text)); }

TEST(STSMessages, AJSONDatagramListsEveryPlaybackInItsOrderWithItsCue) {
    const auto info = decoded(stsJSONDatagram({{"2", "12", "Started", "Fly in"},
                                               {"1", "4.5", "Loaded", "Revolve"},
                                               {"", "A", "Unloaded", ""}}));
    EXPECT_EQ(info.siliconTheatreScenery, QStringLiteral("STS 1"));
    // An ASSERT, since the lines below index into the list. The sender's order is kept, not
    // sorted: "2" stays ahead of "1", and an empty name is a playback like the others.
    ASSERT_EQ(info.playback.playbacks.size(), 3u);
    EXPECT_EQ(info.playback.playbacks[0].first, QStringLiteral("2"));
    EXPECT_EQ(info.playback.playbacks[0].second, (STSCue{QStringLiteral("12"), State::started, QStringLiteral("Fly in")}));
    EXPECT_EQ(info.playback.playbacks[1].second.number, QStringLiteral("4.5"));
    EXPECT_EQ(info.playback.playbacks[2].first, QString());
    // A playback object with no members is valid and gives an empty list, not a refusal.
    EXPECT_TRUE(decoded(stsJSONDatagram({})).playback.playbacks.empty());
}

TEST(STSMessages, StateTextsAreExactAndNeverRefuse) {
    // The match is by case, so "started" gives unknown, as does the empty text. An unfamiliar text
    // costs only the state, whereas a state that is not a string refuses the datagram in the next
    // test.
    const std::pair<const char*, State> cases[] = {
        {"Started", State::started}, {"Loaded", State::loaded},   {"Unloaded", State::unloaded},
        {"Unknown", State::unknown}, {"started", State::unknown}, {"", State::unknown},
    };
    for (const auto& [text, state] : cases)
        EXPECT_EQ(decoded(stsJSONDatagram({{"1", "1", text, "L"}})).playback.playbacks[0].second.state, state) << text;
}

TEST(STSMessages, ADatagramNotOfTheShapeIsRefusedWhole) {
    // One well-formed member without its outer braces, to be spliced into the cases. In the first
    // it stands ahead of a cue with a numeric number, so the whole datagram must go, not just the
    // faulty playback.
    const std::string good = R"("1":{"cue":"1","state":"Started","label":"L"})";
    const std::pair<const char*, std::string> refused[] = {
        {"cue as a number", R"({"siliconTheatreScenery":"S","playback":{)" + good + R"(,"2":{"cue":12,"state":"Started","label":"L"}}})"},
        {"no free text", R"({"playback":{)" + good + "}}"},
        {"free text null", R"({"siliconTheatreScenery":null,"playback":{}})"},
        {"playback an array", R"({"siliconTheatreScenery":"S","playback":[]})"},
        {"cue not an object", R"({"siliconTheatreScenery":"S","playback":{"1":"Started"}})"},
        {"label missing", R"({"siliconTheatreScenery":"S","playback":{"1":{"cue":"1","state":"Started"}}})"},
        {"state a boolean", R"({"siliconTheatreScenery":"S","playback":{"1":{"cue":"1","state":true,"label":"L"}}})"},
        {"top level an array", "[]"},
        {"not JSON", "Standby 12"},
        {"two texts", R"({"siliconTheatreScenery":"S","playback":{}}{})"},
    };
    for (const auto& [why, text] : refused)
        EXPECT_THROW(decoded(text), CueFeedDatagram::RefusedError) << why;
}

TEST(STSMessages, OtherMembersAreIgnoredAndARepeatedNameKeepsItsPlaceWithTheLaterCue) {
    const auto info = decoded(
        R"({"siliconTheatreScenery":"S","extra":1,"playback":{"a":{"cue":"1","state":"Started","label":"x","colour":"red"},)"
        R"("b":{"cue":"2","state":"Loaded","label":"y"},"a":{"cue":"3","state":"Loaded","label":"z"}}})");
    // The names arrive as a, b, a. The second a replaces the cue of the first, number 1 giving way
    // to 3, but stays in front of b, so two entries remain and not three.
    ASSERT_EQ(info.playback.playbacks.size(), 2u);
    EXPECT_EQ(info.playback.playbacks[0].first, QStringLiteral("a"));
    EXPECT_EQ(info.playback.playbacks[0].second.number, QStringLiteral("3"));
    EXPECT_EQ(info.playback.playbacks[1].first, QStringLiteral("b"));
}

TEST(STSMessages, EqualityFollowsOrderAndCanonicalEquivalence) {
    const auto ab = decoded(stsJSONDatagram({{"a", "1", "Started", "x"}, {"b", "2", "Loaded", "y"}}));
    const auto ba = decoded(stsJSONDatagram({{"b", "2", "Loaded", "y"}, {"a", "1", "Started", "x"}}));
    // The order of the playbacks is part of the value: the same two cues swapped make a different
    // info.
    EXPECT_FALSE(ab == ba);
    // "é" precomposed and as e + combining acute are one text.
    const auto composed = decoded(stsJSONDatagram({{"Caf\u00e9", "1", "Started", "Sc\u00e8ne"}}));
    // The name has four UTF-16 units in the first form and five in this one, and the label differs
    // likewise, so a comparison unit by unit would call them different.
    const auto decomposed = decoded(stsJSONDatagram({{"Cafe\u0301", "1", "Started", "Sce\u0300ne"}}));
    EXPECT_EQ(composed, decomposed);
}

TEST(STSMessages, PlainTextIsTakenWholeWithInvalidBytesReplaced) {
    EXPECT_EQ(STSMessages::decodeText(bytes("Go 1\r\n")), QStringLiteral("Go 1\r\n"));
    // Nothing is trimmed: four characters plus the carriage return and the line feed make 6.
    EXPECT_EQ(STSMessages::decodeText(bytes("Go 1\r\n")).size(), 6);
    // The literal is split because a hex escape takes in every hex digit after it, and B is one.
    // The single invalid byte becomes one replacement character between A and B.
    EXPECT_EQ(STSMessages::decodeText(bytes(std::string("A\xff" "B"))), QString::fromUtf16(u"A\uFFFDB"));
    // The explicit length 3 keeps the zero byte, at which the constructor from a bare literal
    // would stop.
    EXPECT_EQ(STSMessages::decodeText(bytes(std::string("a\0b", 3))).size(), 3);
    EXPECT_TRUE(STSMessages::decodeText({}).isEmpty());
}

} // namespace
} // namespace sts_messages_test
} // namespace kestrin
