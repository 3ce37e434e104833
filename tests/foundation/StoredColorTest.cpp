#include "foundation/StoredColor.h"

#include <gtest/gtest.h>

using namespace kestrin;
using nlohmann::ordered_json;

namespace {

StoredColor roundTrip(const StoredColor& color) {
    // Through text, as the settings document stores it.
    return ordered_json::parse(ordered_json(color).dump()).get<StoredColor>();
}

TEST(StoredColor, WritesFourMembersInOrder) {
    const ordered_json json = StoredColor{1, 0, 0, 1};
    EXPECT_EQ(json.dump(), R"({"red":1.0,"green":0.0,"blue":0.0,"opacity":1.0})");
}

TEST(StoredColor, ReadsBackExactly) {
    const StoredColor cases[] = {
        {1, 0, 0, 1},
        {0.5, 0.5, 0.5, 0.5},                       // half-transparent grey
        {1.0 / 3.0, 0.1, 0.7000000000000001, 0.01}, // not representable in 16 bits
        {-0.25, 1.5, 1.0000001, 0.3},               // outside the sRGB gamut, not clamped
        {0, 0, 0, 0},
    };
    for (const auto& color : cases) {
        EXPECT_EQ(roundTrip(color), color) << ordered_json(color).dump();
    }
}

TEST(StoredColor, ReadsIntegerMembers) {
    const auto color = ordered_json::parse(R"({"red":1,"green":0,"blue":0,"opacity":1})").get<StoredColor>();
    EXPECT_EQ(color, (StoredColor{1, 0, 0, 1}));
}

TEST(StoredColor, RefusesMissingOrNonNumericMembersNamingThem) {
    const struct {
        const char* json;
        const char* key;
    } cases[] = {
        {R"({"red":1,"green":0,"blue":0})", "opacity"},
        {R"({"green":0,"blue":0,"opacity":1})", "red"},
        {R"({"red":1,"green":"0","blue":0,"opacity":1})", "green"},
        {R"({"red":1,"green":0,"blue":true,"opacity":1})", "blue"},
        {R"({"red":1,"green":0,"blue":0,"opacity":null})", "opacity"},
        {R"([1,0,0,1])", "red"},
    };
    for (const auto& c : cases) {
        try {
            (void)ordered_json::parse(c.json).get<StoredColor>();
            ADD_FAILURE() << "decoded " << c.json;
        } catch (const ColorDecodingError& error) {
            EXPECT_EQ(error.key(), c.key) << c.json;
            EXPECT_NE(std::string(error.what()).find(c.key), std::string::npos) << error.what();
        }
    }
}

TEST(StoredColor, ConvertsForDrawing) {
    const QColor color = StoredColor{1, 0.5, 0, 0.25}.toQColor();
    EXPECT_NEAR(color.redF(), 1.0, 1e-4);
    EXPECT_NEAR(color.greenF(), 0.5, 1e-4);
    EXPECT_NEAR(color.alphaF(), 0.25, 1e-4);
    const auto back = StoredColor::fromQColor(QColor(255, 0, 0));
    EXPECT_EQ(back, (StoredColor{1, 0, 0, 1}));
    EXPECT_EQ(StoredColor::fromQColor(QColor()), (StoredColor{0, 0, 0, 0}));
}

} // namespace
