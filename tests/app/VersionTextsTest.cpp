// The build's channel, date and version texts as the coordinator, the crash
// reporter and the credit line read them.
#include "app/AppCoordinator.h"
#include "foundation/BundleInfo.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace version_texts_test {
namespace {

using Channel = AppCoordinator::BuildChannel;

// Checks, with tables of inputs, how build texts are parsed and put together again for display and
// for release names. The functions are called on plain values without a coordinator, so the tests
// share no state and need no order. The channel text is read by two different rules: Channel::read
// splits at every dot and takes unknown names as release, while AppVersionRecord splits once and
// keeps an unknown name in the credit line.
TEST(BuildChannelTest, ReadFromTheChannelText) {
    struct Case {
        std::optional<QString> text;
        Channel channel;
    };
    // An unknown name loses its number too: "nightly.3" gives release 0, not release 3. A second
    // part that is not a whole signed integer counts as 0, so "beta.5a" does not become 5.
    const Case cases[] = {
        {"beta.7", Channel::beta(7)},
        {"BETA", Channel::beta(0)},
        {"Beta", Channel::beta(0)},
        {"release.12", Channel::release(12)},
        {"release", Channel::release(0)},
        {"nightly.3", Channel::release(0)},
        {"test.4", Channel::release(0)},
        {"beta.3.1", Channel::beta(3)}, // split at every dot
        {"beta.x", Channel::beta(0)},
        {"beta.+5", Channel::beta(5)},
        {"beta.-2", Channel::beta(-2)},
        {"beta.5a", Channel::beta(0)},
        {"beta.99999999999999999999", Channel::beta(0)}, // overflow
        {"beta.", Channel::beta(0)},
        {"", Channel::release(0)},
        {std::nullopt, Channel::release(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>").toStdString());
        const Channel read = Channel::read(c.text);
        // Kind and number are compared separately, so a failure tells which half was misread.
        EXPECT_EQ(read.kind, c.channel.kind);
        EXPECT_EQ(read.number, c.channel.number);
    }
    EXPECT_NE(Channel::beta(3), Channel::beta(4));
    EXPECT_NE(Channel::beta(3), Channel::release(3));
}

TEST(BuildChannelTest, BuildIntegersRefuseAnythingButSignAndDigits) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // The limits of the 64-bit range are accepted, and one past the maximum is refused instead of
    // being clamped or wrapped. Spaces are refused as well, not trimmed.
    const Case cases[] = {
        {"0", 0},
        {"412", 412},
        {"+7", 7},
        {"-7", -7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"412b", std::nullopt},
        {" 412", std::nullopt},
        {"4 12", std::nullopt},
        {"٤", std::nullopt}, // a digit of another script
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseBuildInteger(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(BuildChannelTest, BuildDatesMustBeInternetDateTimes) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Date, time and zone are all required: the text that ends after the seconds fails only for
    // want of a zone. Fractions of a second are allowed, a month 13 is not.
    const Case cases[] = {
        {"2031-03-04T05:06:07Z", true},      {"2031-03-04T05:06:07+02:00", true},
        {"2031-03-04T05:06:07.250Z", true},  {"2031-03-04", false},
        {"2031-03-04T05:06:07", false},      {"2031-13-04T05:06:07Z", false},
        {"yesterday", false},                {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AppCoordinator::parseBuildDate(c.text).has_value(), c.valid);
    }
    const auto date = AppCoordinator::parseBuildDate("2031-03-04T05:06:07+02:00");
    ASSERT_TRUE(date.has_value());
    // Shows that the offset is applied and not just accepted: 05:06:07 at +02:00 is 03:06:07 in
    // UTC.
    EXPECT_EQ(date->toUTC().time().hour(), 3);
}

TEST(VersionTextsTest, DisplayVersionShowsOnlyBetaSuffixes) {
    EXPECT_EQ(AppCoordinator::displayVersion("2.4.1", Channel::release(12)), "2.4.1");
    EXPECT_EQ(AppCoordinator::displayVersion("2.4.1", Channel::release(0)), "2.4.1");
    EXPECT_EQ(AppCoordinator::displayVersion("2.4.1", Channel::beta(7)), "2.4.1 Beta 7");
    // Without a marketing version the suffix keeps its leading space.
    EXPECT_EQ(AppCoordinator::displayVersion("", Channel::beta(5)), " Beta 5");
}

TEST(VersionTextsTest, CreditLineVersionSplitsAtTheFirstDotOnly) {
    struct Case {
        std::optional<QString> channel;
        const char* text;
    };
    // "beta.3.1" splits into "beta" and "3.1", which is no integer, so the number is 0. In ".7"
    // the empty part before the dot is passed over and 7 is taken as the name, giving "7 0"; "."
    // leaves no part at all and reads as Development.
    const Case cases[] = {
        {"release.12", "2.4.1"},        {"beta.3", "2.4.1 Beta 3"},      {"Beta", "2.4.1 Beta 0"},
        {"alpha.2", "2.4.1 alpha 2"},   {std::nullopt, "2.4.1 Development"}, {"", "2.4.1 Development"},
        {".", "2.4.1 Development"},     {"beta.3.1", "2.4.1 Beta 0"},    {"beta.x", "2.4.1 Beta 0"},
        {"RELEASE.4", "2.4.1"},         {".7", "2.4.1 7 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel.value_or("<none>").toStdString());
        EXPECT_EQ(AppVersionRecord("2.4.1", c.channel).appVersionDisplayText(), QString::fromUtf8(c.text));
    }
}

TEST(VersionTextsTest, ReleaseNameNeedsAnIntegerBundleVersion) {
    struct Case {
        BundleInfo info;
        Channel channel;
        std::optional<QString> name;
    };
    // The bundle version decides whether there is a name but does not appear in it: "412" gives
    // "3.0-release.12", and "412b" gives none. A missing marketing version does not prevent the
    // name; it only leaves the front empty.
    const Case cases[] = {
        {{"3.0", "412", {}, {}}, Channel::release(12), "3.0-release.12"},
        {{"2.4.1", "9", {}, {}}, Channel::beta(7), "2.4.1-beta.7"},
        {{"2.4.1", "9", {}, {}}, Channel::beta(0), "2.4.1-beta.0"},
        {{std::nullopt, "9", {}, {}}, Channel::release(1), "-release.1"},
        {{"3.0", "412b", {}, {}}, Channel::release(12), std::nullopt},
        {{"3.0", "", {}, {}}, Channel::release(12), std::nullopt},
        {{"3.0", std::nullopt, {}, {}}, Channel::release(12), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info.bundleVersion.value_or("<none>").toStdString());
        EXPECT_EQ(AppCoordinator::releaseName(c.info, c.channel), c.name);
    }
}

} // namespace
} // namespace version_texts_test
} // namespace kestrin
