// The level rules of a cue-light connection: which OSC messages set which
// lights, how levels round, what an sACN universe sets, and which levels a
// new address list keeps.
#include "families/cuelight/model/CueLightLevels.h"

#include "models/network/osc/OSCArgument.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace kestrin {
namespace {

using namespace cuelightlevels;

// Resolves the texts through a real connection, so the level functions get the same input shape as
// in use: one entry for each text, empty where the chosen method cannot use it. The method is set
// before resolving, because it decides which entries are empty.
std::vector<std::optional<CueLightConnectionAddress>> resolvedOf(std::vector<const char*> texts, bool sACN) {
    const auto c = makeCueLightConnection();
    std::vector<CueLightConnectionAddress> list;
    for (const char* t : texts) list.emplace_back(QString::fromUtf8(t));
    c->setAddresses(list);
    c->setMethod(sACN ? CueLightConnection::Method::sACN : CueLightConnection::Method::oscUdp);
    return c->resolvedAddresses();
}

TEST(CueLightLevels, AMessageSetsEveryLightOfItsKeyOnce) {
    // The same text stands at places 0 and 2, so one message must reach both. 01/1 would parse to
    // the same numbers but is another text.
    auto lights = table(resolvedOf({"1/1", "1/2", "1/1", "01/1"}, false));
    const OSCMessage message{"/kestrin/cuelight/1/1", {OSCArguments::float32(0.46f)}};
    const auto key = oscKey(message.address);
    const auto level = oscLevel(message);
    ASSERT_TRUE(key && level);
    // The changes pair a light's place with its new level; 0.46 has been rounded to 0.5.
    EXPECT_EQ(applyOSC(lights, *key, *level), (CueLightChanges{{0, 0.5}, {2, 0.5}}))
        << "texts are compared as typed: 01/1 is another light";
    EXPECT_TRUE(applyOSC(lights, *key, *level).empty()) << "the same level again hands nothing on";
    EXPECT_TRUE(applyOSC(lights, QStringLiteral("9/9"), 1.0).empty());
}

TEST(CueLightLevels, OnlyMessagesUnderTheRootWithTwoPartsCount) {
    // The root must match in whole parts, so cuelights fails. Parts after the second are ignored,
    // and an asterisk is taken as it stands, not as a pattern.
    const std::vector<std::pair<const char*, std::optional<QString>>> cases{
        {"/kestrin/cuelight/2/5", QStringLiteral("2/5")},
        {"/kestrin/cuelight/2/5/extra", QStringLiteral("2/5")},
        {"/kestrin/cuelight/1", std::nullopt},
        {"/kestrin/cuelights/1/1", std::nullopt},
        {"/other/cuelight/1/1", std::nullopt},
        {"", std::nullopt},
        {"/kestrin/cuelight/*/1", QStringLiteral("*/1")},
    };
    for (const auto& [address, key] : cases) EXPECT_EQ(oscKey(address), key) << address;
}

TEST(CueLightLevels, LevelsRoundToTenthsHalvesAwayFromZero) {
    // 0.25 is 2.5 tenths and goes to 0.3, -0.25 to -0.3. Levels are not limited to 1, so 2.5
    // stays. Only a finite float32 counts: an int32, a float64, NaN or infinity gives no level.
    const std::vector<std::pair<OSCArgument, std::optional<double>>> cases{
        {OSCArguments::float32(0.25f), 0.3},  {OSCArguments::float32(-0.25f), -0.3},
        {OSCArguments::float32(2.5f), 2.5},   {OSCArguments::float32(0.04f), 0.0},
        {OSCArguments::int32(1), std::nullopt}, {OSCArguments::float64(0.5), std::nullopt},
        {OSCArguments::float32(std::numeric_limits<float>::quiet_NaN()), std::nullopt},
        {OSCArguments::float32(std::numeric_limits<float>::infinity()), std::nullopt},
    };
    for (const auto& [argument, level] : cases) {
        // The second argument is always 1, which shows that the level is read from the first one
        // alone.
        const OSCMessage message{"/kestrin/cuelight/1/1", {argument, OSCArguments::float32(1)}};
        EXPECT_EQ(oscLevel(message), level);
    }
    EXPECT_EQ(oscLevel(OSCMessage{"/kestrin/cuelight/1/1", {}}), std::nullopt);
}

TEST(CueLightLevels, AUniverseSetsItsSlotsInTenths) {
    auto lights = table(resolvedOf({"2/10", "3/10", "2/1"}, true));
    std::array<std::uint8_t, 512> levels{};
    // The byte is taken as a share of 255 and rounded to tenths: 12 / 255 is 0.047 and gives 0.0,
    // 13 / 255 is 0.051 and gives 0.1.
    const std::vector<std::pair<std::uint8_t, double>> cases{{255, 1.0}, {128, 0.5}, {12, 0.0}, {13, 0.1}};
    for (const auto& [value, level] : cases) {
        // Slot numbers start at 1 and the array at 0, so light 2/10 reads index 9.
        levels[9] = value;
        applyUniverse(lights, 2, levels);
        EXPECT_DOUBLE_EQ(lights[0].level, level) << int(value);
    }
    EXPECT_EQ(lights[1].level, 0) << "another universe";
    levels[0] = 255;
    // Index 9 still holds 13 from the last round, so light 0 keeps its level and is not reported.
    EXPECT_EQ(applyUniverse(lights, 2, levels), (CueLightChanges{{2, 1.0}})) << "only what changed";
    // Fewer slots than the light's number: read nothing past the end.
    auto short_ = table(resolvedOf({"2/10"}, true));
    EXPECT_TRUE(applyUniverse(short_, 2, std::span<const std::uint8_t>(levels.data(), 5)).empty());
}

TEST(CueLightLevels, ANewListKeepsTheLevelsOfTheSameTexts) {
    auto lights = table(resolvedOf({"1/1", "1/2", "1/3"}, false));
    lights[0].level = 0.2;
    lights[1].level = 0.5;
    lights[2].level = 0.9;
    // Levels follow the text, not the place: 1/2 moves from place 1 to 0 and keeps 0.5. The new
    // 1/4 starts at 0, and x keeps a place without an address.
    const auto next = rebuilt(lights, resolvedOf({"1/2", "1/3", "1/4", "x"}, false));
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(next[0].level, 0.5);
    EXPECT_EQ(next[1].level, 0.9);
    EXPECT_EQ(next[2].level, 0);
    EXPECT_FALSE(next[3].address);
    EXPECT_EQ(all(next).size(), 4u);
    // 7/3 and 7/4 share one universe; x and 0/1 resolve to nothing and add none.
    EXPECT_EQ(universes(resolvedOf({"1/2", "7/3", "7/4", "x", "0/1"}, true)), (std::set<std::uint16_t>{1, 7}));
}

} // namespace
} // namespace kestrin
