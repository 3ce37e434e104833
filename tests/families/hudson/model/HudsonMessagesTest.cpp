#include "families/hudson/model/HudsonMessages.h"

#include "models/network/cuefeed/CueFeedDatagram.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace hudson_messages_test {
namespace {

using Refusal = CueFeedDatagram::Refusal;
using State = HudsonCue::State;

std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::optional<Refusal> refusalOf(const std::string& text) {
    try {
        (void)HudsonMessages::decodeDatagram(bytes(text));
        return std::nullopt;
    } catch (const CueFeedDatagram::RefusedError& error) {
        return error.refusal();
    }
}

std::string withPlaybacks(const std::string& table) { return R"({"hudsonScenic":"HS","playback":)" + table + "}"; }

TEST(HudsonMessages, RefusesWholeDatagramsThatAreNotOfTheShape) {
    const std::string good = R"({"cue":5,"state":"Running","label":"Open"})";
    struct Case {
        const char* what;
        std::string text;
        std::optional<Refusal> refusal;
    };
    const Case cases[] = {
        {"empty table", withPlaybacks("{}"), std::nullopt},
        {"one playback", withPlaybacks(R"({"1":)" + good + "}"), std::nullopt},
        {"extra members ignored", R"({"hudsonScenic":"HS","x":[1],"playback":{"1":{"cue":1,"state":"Loaded","label":"","y":{}}}})",
         std::nullopt},
        {"scenic missing", R"({"playback":{}})", Refusal::wrongShape},
        {"scenic null", R"({"hudsonScenic":null,"playback":{}})", Refusal::wrongShape},
        {"scenic a number", R"({"hudsonScenic":1,"playback":{}})", Refusal::wrongShape},
        {"playback missing", R"({"hudsonScenic":"HS"})", Refusal::wrongShape},
        {"playback an array", withPlaybacks("[]"), Refusal::wrongShape},
        {"playback value not an object", withPlaybacks(R"({"1":5})"), Refusal::wrongShape},
        {"cue as a string", withPlaybacks(R"({"1":{"cue":"5","state":"Running","label":""}})"), Refusal::wrongShape},
        {"cue null", withPlaybacks(R"({"1":{"cue":null,"state":"Running","label":""}})"), Refusal::wrongShape},
        // The reader refuses a number no double holds, so no cue is infinite.
        {"cue beyond a double", withPlaybacks(R"({"1":{"cue":1e400,"state":"Running","label":""}})"),
         Refusal::notJSON},
        {"state a number", withPlaybacks(R"({"1":{"cue":5,"state":0,"label":""}})"), Refusal::wrongShape},
        {"one playback lacks its label", withPlaybacks(R"({"1":)" + good + R"(,"2":{"cue":5,"state":"Running"}})"),
         Refusal::wrongShape},
        {"top level an array", "[]", Refusal::wrongShape},
        {"not JSON", R"({"hudsonScenic":)", Refusal::notJSON},
        {"invalid UTF-8", "{\"hudsonScenic\":\"\xff\",\"playback\":{}}", Refusal::notJSON},
        {"too deep", withPlaybacks(R"({"1":)" + std::string(50, '[') + std::string(50, ']') + "}"), Refusal::tooDeep},
        {"oversized", withPlaybacks("{}") + std::string(CueFeedDatagram::maxBytes, ' '), Refusal::oversized},
    };
    for (const auto& c : cases) EXPECT_EQ(refusalOf(c.text), c.refusal) << c.what;
}

TEST(HudsonMessages, ReadsStatesNamesAndCuesAsTheControllerSendsThem) {
    const auto info = HudsonMessages::decodeDatagram(bytes(withPlaybacks(
        R"({"2":{"cue":3,"state":"running","label":"a"},"Main":{"cue":3.0,"state":"Completed","label":"b"},)"
        R"("2":{"cue":4.5,"state":"Loaded","label":"c"},"9":{"cue":1,"state":"Nonsense","label":""}})")));
    EXPECT_EQ(info.hudsonScenic, QStringLiteral("HS"));
    ASSERT_EQ(info.playback.playbacks.size(), 3u);
    // A name given twice keeps its first place and takes the later cue.
    EXPECT_EQ(info.playback.playbacks[0].first, QStringLiteral("2"));
    EXPECT_EQ(info.playback.playbacks[0].second, (HudsonCue{4.5, State::loaded, QStringLiteral("c")}));
    EXPECT_EQ(info.playback.playbacks[1].second.state, State::completed);
    // Any text outside the table, lower case included, is stopped.
    EXPECT_EQ(info.playback.find(QStringLiteral("9"))->state, State::stopped);
    EXPECT_EQ((HudsonCue{3, State::running, {}}), (HudsonCue{3.0, State::running, {}}));

    const std::pair<std::int64_t, std::optional<State>> raws[] = {
        {0, State::running}, {1, State::stopped}, {2, State::completed}, {3, State::loaded}, {4, {}}, {-1, {}}};
    for (const auto& [raw, state] : raws) EXPECT_EQ(HudsonCue::stateFromRaw(raw), state) << raw;
    EXPECT_EQ(HudsonCue::stateFromText("running"), State::stopped);
}

TEST(HudsonMessages, CueNumbersAlwaysShowAFraction) {
    const std::pair<double, const char*> cases[] = {
        {5, "5.0"}, {3.0, "3.0"}, {12.25, "12.25"}, {0.5, "0.5"}, {0.1, "0.1"}, {-2, "-2.0"}, {1e21, "1.0e+21"},
        {1.5e-7, "1.5e-07"},
    };
    for (const auto& [cue, text] : cases) EXPECT_EQ(HudsonMessages::cueNumberText(cue), QString::fromLatin1(text)) << cue;
}

TEST(HudsonMessages, ProvidersCompareWithoutTheirReceiptTime) {
    HudsonCueProvider a{QStringLiteral("1"), QStringLiteral("5.0"), HudsonTime{}, QStringLiteral("Open"), State::running};
    auto b = a;
    b.received += std::chrono::seconds(3);
    EXPECT_EQ(a, b);
    b.label = QStringLiteral("Other");
    EXPECT_NE(a, b);
}

} // namespace
} // namespace hudson_messages_test
} // namespace kestrin
