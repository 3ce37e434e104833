#include "families/emtech/model/EmtechMessages.h"

#include "models/network/cuefeed/CueFeedDatagram.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

using Refusal = CueFeedDatagram::Refusal;

std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::optional<Refusal> refusalOf(const std::string& text) {
    try {
        (void)EmtechMessages::decodeDatagram(bytes(text));
        return std::nullopt;
    } catch (const CueFeedDatagram::RefusedError& error) {
        return error.refusal();
    }
}

std::string datagram(const std::string& playback, const std::string& axes = R"([{"name":"Lift","enabled":true}])") {
    return R"({"empireTechnicalFabricationConsole":"ETF","playbacks":[)" + playback + R"(],"axes":)" + axes + "}";
}

TEST(EmtechMessages, EveryMemberIsRequiredAndStrictlyTyped) {
    const std::string good = R"({"ID":3,"cue":"12","label":"Fly in","active":true})";
    struct Case {
        const char* what;
        std::string text;
        std::optional<Refusal> refusal;
    };
    const Case cases[] = {
        {"good", datagram(good), std::nullopt},
        {"whole float ID", datagram(R"({"ID":3.0,"cue":"12","label":"","active":false})"), std::nullopt},
        {"empty lists", datagram("", "[]"), std::nullopt},
        {"no axes", R"({"empireTechnicalFabricationConsole":"ETF","playbacks":[]})", Refusal::wrongShape},
        {"axes null", datagram(good, "null"), Refusal::wrongShape},
        {"lower-case id", datagram(R"({"id":3,"cue":"12","label":"","active":true})"), Refusal::wrongShape},
        {"active 1", datagram(R"({"ID":3,"cue":"12","label":"","active":1})"), Refusal::wrongShape},
        {"active a text", datagram(R"({"ID":3,"cue":"12","label":"","active":"true"})"), Refusal::wrongShape},
        {"ID a text", datagram(R"({"ID":"3","cue":"12","label":"","active":true})"), Refusal::wrongShape},
        {"ID 3.5", datagram(R"({"ID":3.5,"cue":"12","label":"","active":true})"), Refusal::wrongShape},
        {"ID true", datagram(R"({"ID":true,"cue":"12","label":"","active":true})"), Refusal::wrongShape},
        {"ID 2^63", datagram(R"({"ID":9223372036854775808,"cue":"12","label":"","active":true})"), Refusal::wrongShape},
        {"cue a number", datagram(R"({"ID":3,"cue":12,"label":"","active":true})"), Refusal::wrongShape},
        {"axis without enabled", datagram(good, R"([{"name":"Lift"}])"), Refusal::wrongShape},
        {"not JSON", "{", Refusal::notJSON},
        {"deep", datagram(good, std::string(50, '[') + std::string(50, ']')), Refusal::tooDeep},
        {"oversized", datagram(good, "[]").insert(1, "\"pad\":\"" + std::string(CueFeedDatagram::maxBytes, 'x') + "\","),
         Refusal::oversized},
    };
    for (const auto& c : cases) EXPECT_EQ(refusalOf(c.text), c.refusal) << c.what;
}

TEST(EmtechMessages, ReadsPlayersAndAxesInOrder) {
    const auto info = EmtechMessages::decodeDatagram(bytes(datagram(
        R"({"ID":2,"cue":"1","label":"A","active":false},{"ID":1,"cue":"7.5","label":"B","active":true})",
        R"([{"name":"Lift","enabled":true},{"name":"Rev","enabled":false}])")));
    ASSERT_EQ(info.playbacks.size(), 2u);
    EXPECT_EQ(info.playbacks[0].id, 2);
    EXPECT_EQ(info.playbacks[0].state, EmtechPlayback::State::inactive);
    EXPECT_EQ(info.playbacks[1].cue, QStringLiteral("7.5"));
    EXPECT_EQ(info.playbacks[1].state, EmtechPlayback::State::active);
    EXPECT_EQ(info.axes, (std::vector<EmtechAxis>{{QStringLiteral("Lift"), true}, {QStringLiteral("Rev"), false}}));

    // The order of the players counts; the time a cue was taken does not.
    const auto swapped = EmtechMessages::decodeDatagram(bytes(datagram(
        R"({"ID":1,"cue":"7.5","label":"B","active":true},{"ID":2,"cue":"1","label":"A","active":false})",
        R"([{"name":"Lift","enabled":true},{"name":"Rev","enabled":false}])")));
    EXPECT_NE(info, swapped);
    EmtechCue early{1, QStringLiteral("7.5"), std::chrono::steady_clock::time_point{}, QStringLiteral("B"),
                    EmtechPlayback::State::active};
    EmtechCue late = early;
    late.received += std::chrono::seconds(5);
    EXPECT_EQ(early, late);
}

} // namespace
} // namespace kestrin
