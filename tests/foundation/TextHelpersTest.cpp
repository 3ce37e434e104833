#include "foundation/TextHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrin;

namespace {

TEST(Integers, EveryRunOfDigits) {
    const struct {
        const char* text;
        std::vector<std::int64_t> numbers;
    } cases[] = {
        {"1, 3-5 and 12", {1, 3, 5, 12}},
        {"", {}},
        {"-4", {4}},
        {"123456789012345678901234567890", {}},                 // too long: skipped
        {"9223372036854775807 9223372036854775808 7", {INT64_MAX, 7}},
        {"cue ١٢ 3", {3}},                                       // only ASCII digits count
        {"007", {7}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSRegularExpression::integers(QString::fromUtf8(c.text)), c.numbers) << c.text;
    }
}

TEST(TemplatePlaceholders, SplitKeepsTokensAndJoinsBack) {
    const struct {
        const char* text;
        QStringList pieces;
    } cases[] = {
        {"%1:1", {"", "%1:1", ""}},
        {"Cue %1 at %2@3", {"Cue ", "%1", " at ", "%2@3", ""}},
        {"no tokens", {"no tokens"}},
        {"", {""}},
        // At most two digits per part; the third digit is literal text.
        {"%123", {"", "%12", "3"}},
        {"%1:2:3@45:", {"", "%1:2:3@45", ":"}},
        {"100%", {"100%"}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto pieces = splitTemplatePlaceholders(text);
        EXPECT_EQ(pieces, c.pieces) << c.text;
        EXPECT_EQ(pieces.join(QString()), text);
    }
    EXPECT_EQ(templatePlaceholderMatches(QStringLiteral("a %1 b %2:10 c %x")),
              (QStringList{QStringLiteral("%1"), QStringLiteral("%2:10")}));
}

TEST(TemplatePlaceholders, LongInputDoesNotBacktrack) {
    // Many colon groups without a closing digit must not blow up.
    const QString text = QStringLiteral("%1") + QString(":1").repeated(20000) + QStringLiteral(":");
    const auto pieces = splitTemplatePlaceholders(text);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces.at(2), QStringLiteral(":"));
}

TEST(UniqueCopyName, NumbersCopiesAfterTheHighest) {
    const struct {
        QSet<QString> existing;
        const char* name;
        const char* copy;
    } cases[] = {
        {{"Show"}, "Show", "Show Copy"},
        {{"Show", "Show Copy"}, "Show", "Show Copy 2"},
        {{"Show", "Show Copy", "Show Copy 3"}, "Show", "Show Copy 4"},
        {{"Show", "Show Copy", "Show Copy 2"}, "Show Copy 2", "Show Copy 3"},
        {{"Show", "Show Copy", "Show Copy 2"}, "Show", "Show Copy 3"},
        {{"Show", "Show Copy 2"}, "Show", "Show Copy 3"},
        {{"Show", "Show Copy"}, "Show Copy", "Show Copy 2"},
        // Text after the number is not a copy number.
        {{"Show", "Show Copy", "Show Copy 2b"}, "Show", "Show Copy 2"},
        {{"Show Copy Copy"}, "Show Copy Copy", "Show Copy Copy 2"},
        // The largest integer has no successor: that name is ignored.
        {{"Show", "Show Copy", "Show Copy 9223372036854775807"}, "Show", "Show Copy 2"},
        {{"Show", "Show Copy 9223372036854775806"}, "Show", "Show Copy 9223372036854775807"},
        {{"Show", "Show Copy 99999999999999999999"}, "Show", "Show Copy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uniqueCopyName(c.existing, QString::fromUtf8(c.name)), QString::fromUtf8(c.copy)) << c.name;
    }
}

} // namespace
