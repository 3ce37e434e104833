// The multi-value editing model: which selections are mixed, the label
// mark, and sources that are gone.
#include "views/forms/MultiValue.h"
#include "views/forms/NumberFormatter.h"

#include "FormsTestSupport.h"
#include "support/TextTables.h"

#include <gtest/gtest.h>


namespace kestrin {
namespace {

using test::itemsWithTexts;
using test::textsOf;

TEST(FormsTextsTest, EveryKeyHasAText) {
    test::expectPlainTexts({"CONNECTION_COMMON_INTERFACE_LABEL", "CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_TITLE",
                            "CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL"},
                           "forms.json");
}

TEST(MultiValueTest, EveryValueIsComparedWithTheFirst) {
    struct Case {
        std::vector<const char*> texts;
        bool mixed;
    };
    const std::vector<Case> cases{
        {{}, false}, {{"A"}, false}, {{"A", "A"}, false}, {{"A", "A", "B"}, true}, {{"A", "B", "A"}, true},
        {{"", "A"}, true},
    };
    for (const auto& c : cases) {
        test::FormItems items;
        for (const char* text : c.texts) {
            items.push_back(std::make_shared<test::FormItem>());
            items.back()->text = text;
        }
        const auto binding = textsOf(items);
        EXPECT_EQ(binding.isMixed(), c.mixed) << c.texts.size();
        EXPECT_EQ(labelMarkingMixed(QStringLiteral("Name"), binding),
                  c.mixed ? QStringLiteral("Name \u2014") : QStringLiteral("Name"));
    }
}

TEST(MultiValueTest, SeveralValuesAreMixedWhenAnyOfThemDiffers) {
    struct Point {
        int x;
        int y;
    };
    const auto x = [](const Point& p) { return p.x; };
    const auto y = [](const Point& p) { return p.y; };
    EXPECT_EQ(labelMarkingMixed(QStringLiteral("Position"), std::vector<Point>{{1, 2}, {1, 2}}, x, y), "Position");
    EXPECT_EQ(labelMarkingMixed(QStringLiteral("Position"), std::vector<Point>{{1, 2}, {1, 3}}, x, y),
              "Position \u2014");
    EXPECT_EQ(labelMarkingMixed(QStringLiteral("Position"), std::vector<Point>{{1, 2}, {4, 2}}, x, y),
              "Position \u2014");
    EXPECT_EQ(labelMarkingMixed(QStringLiteral("Position"), std::vector<Point>{}, x, y), "Position");
}

TEST(MultiValueTest, ASourceThatIsGoneIsNeitherReadNorWritten) {
    auto items = itemsWithTexts({"A", "B", "A"});
    const auto binding = textsOf(items);
    EXPECT_TRUE(binding.isMixed());
    items.erase(items.begin() + 1);
    EXPECT_FALSE(binding.isMixed());
    binding.setAll(QStringLiteral("C"));
    EXPECT_EQ(test::texts(items), (std::vector<QString>{"C", "C"}));
    items.clear();
    EXPECT_TRUE(binding.empty());
    binding.setAll(QStringLiteral("D"));
}

TEST(IntegerFormatterTest, ReadsPlainWholeNumbersInsideItsBoundsOnly) {
    const IntegerFormatter universe(1, 63999);
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    const std::vector<Case> cases{
        {"12", 12},
        {" 7 ", 7},
        {"+3", 3},
        {"63999", 63999},
        {"1", 1},
        {"0", std::nullopt},
        {"64000", std::nullopt},
        {"70000", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"5.0", std::nullopt},
        {"1,000", std::nullopt},
        {"1e3", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"+", std::nullopt},
        {"\u0663", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = universe.parse(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed, c.value) << c.text;
    }
    const IntegerFormatter signedRange(-5, 5);
    EXPECT_EQ(signedRange.parse("-5"), -5);
    EXPECT_EQ(signedRange.text(-5), "-5");
    // Padded to its digits, and what it shows reads back.
    const IntegerFormatter padded(-100000, 100000, 3);
    EXPECT_EQ(padded.text(7), "007");
    EXPECT_EQ(padded.text(-7), "-007");
    EXPECT_EQ(padded.text(1234), "1234");
    EXPECT_EQ(padded.parse("007"), 7);
    EXPECT_EQ(IntegerFormatter(INT64_MIN, INT64_MAX, 2).text(INT64_MIN), "-9223372036854775808");
}

TEST(DecimalFormatterTest, ReadsPointDecimalsInsideItsBoundsOnly) {
    const DecimalFormatter size(5, 400, 1);
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const std::vector<Case> cases{
        {"12", 12},     {"12.5", 12.5},        {" 400 ", 400},        {".5", std::nullopt},
        {"5", 5},       {"4.9", std::nullopt}, {"13.55", std::nullopt}, {"12,5", std::nullopt},
        {"1e2", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"", std::nullopt},
        {"-", std::nullopt},   {"1.2.3", std::nullopt}, {"\u0661\u0662", std::nullopt},
        {"999999999999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = size.parse(QString::fromUtf8(c.text));
        ASSERT_EQ(parsed.has_value(), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_DOUBLE_EQ(*parsed, *c.value) << c.text;
        }
    }
    // Shown with a point and no trailing zeros, whatever the locale.
    EXPECT_EQ(size.text(12.5), "12.5");
    EXPECT_EQ(size.text(24), "24");
    EXPECT_EQ(DecimalFormatter(0, 1, 3).text(0.125), "0.125");
}

} // namespace
} // namespace kestrin
