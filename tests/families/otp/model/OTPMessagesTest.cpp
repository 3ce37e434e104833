// The E1.59 reader against messages built by the test producer: transforms
// with their modules, name advertisements, and messages whose lengths,
// vectors or systems are wrong; and the consumer's own advertisements read
// back.
#include "families/otp/model/OTPMessages.h"

#include "support/peers/OTPPeer.h"

#include <gtest/gtest.h>

#include <span>

namespace kestrin {
namespace {

using test::otppeer::Point;
using test::otppeer::Producer;

otp::Message read(const std::string& s) {
    return otp::readMessage(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

TEST(OTPMessages, TransformsCarryPositionsAndRotations) {
    Producer producer;
    producer.cid.fill(7);
    producer.name = "Follow spot";
    const auto m = read(test::otppeer::transform(
        producer, 3,
        {{2, 9, 120, std::array<std::int32_t, 3>{1500, -2000, 3}, false, std::array<std::uint32_t, 3>{90000000, 0, 1}},
         {2, 10, 100, std::nullopt, false, std::nullopt}}));
    const auto& t = std::get<otp::Transform>(m);
    EXPECT_EQ(t.system, 3);
    EXPECT_TRUE(t.fullPointSet);
    EXPECT_EQ(t.header.componentName, "Follow spot");
    EXPECT_EQ(t.header.cid[0], 7);
    ASSERT_EQ(t.points.size(), 2u);
    EXPECT_EQ(t.points[0].group, 2);
    EXPECT_EQ(t.points[0].number, 9u);
    EXPECT_EQ(t.points[0].priority, 120);
    ASSERT_TRUE(t.points[0].position);
    EXPECT_FALSE(t.points[0].position->millimetres);
    EXPECT_EQ(t.points[0].position->y, -2000);
    ASSERT_TRUE(t.points[0].rotation);
    EXPECT_EQ(t.points[0].rotation->x, 90000000u);
    EXPECT_FALSE(t.points[1].position);
}

TEST(OTPMessages, NameAdvertisementsAndOwnAdvertisements) {
    Producer producer;
    const auto m = read(test::otppeer::names(producer, {{1, 2, 3, "Lead"}, {1, 2, 4, "Understudy"}}));
    const auto& n = std::get<otp::NameAdvertisement>(m);
    EXPECT_TRUE(n.response);
    ASSERT_EQ(n.names.size(), 2u);
    EXPECT_EQ(n.names[1].name, "Understudy");
    EXPECT_EQ(n.names[1].number, 4u);

    otp::Cid cid{};
    cid.fill(1);
    const auto request = otp::nameRequest(cid, "Kestrin", 5);
    const auto readBack = otp::readMessage(request);
    ASSERT_TRUE(std::holds_alternative<otp::NameAdvertisement>(readBack));
    EXPECT_FALSE(std::get<otp::NameAdvertisement>(readBack).response);
    const auto modules = otp::moduleAdvertisement(cid, "Kestrin", 6, {otp::positionModule, otp::rotationModule});
    EXPECT_TRUE(std::holds_alternative<otp::OtherAdvertisement>(otp::readMessage(modules)));
}

// The component name field holds 32 bytes: a longer name is cut before the
// character that does not fit, never inside it.
TEST(OTPMessages, OwnNameIsCutBeforeACharacterThatDoesNotFit) {
    struct Case {
        std::string name;
        std::string sent;
    };
    const std::string x31(31, 'x');
    const Case cases[] = {
        {"Régie", "Régie"},
        {x31 + "é", x31},
        {x31 + "y" + "é", x31 + "y"},
        {std::string(30, 'x') + "é", std::string(30, 'x') + "é"},
    };
    otp::Cid cid{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto readBack = otp::readMessage(otp::nameRequest(cid, c.name, 1));
        ASSERT_TRUE(std::holds_alternative<otp::NameAdvertisement>(readBack));
        EXPECT_EQ(std::get<otp::NameAdvertisement>(readBack).header.componentName, c.sent);
    }
}

TEST(OTPMessages, RefusalsTable) {
    Producer producer;
    const std::string good =
        test::otppeer::transform(producer, 1, {{1, 1, 100, std::array<std::int32_t, 3>{1, 2, 3}, true, std::nullopt}});
    auto with = [&](std::size_t at, char v) {
        auto s = good;
        s[at] = v;
        return s;
    };
    const struct {
        const char* what;
        std::string bytes;
        otp::Refusal expected;
    } cases[] = {
        {"cut short", good.substr(0, 60), otp::Refusal::tooShort},
        {"oversized", good + std::string(2000, '\0'), otp::Refusal::tooLong},
        {"identifier", with(0, 'X'), otp::Refusal::wrongIdentifier},
        {"message vector", with(13, 9), otp::Refusal::wrongVector},
        {"trailing byte", good + "x", otp::Refusal::lengthMismatch},
        {"message length", with(15, char(good[15] - 1)), otp::Refusal::lengthMismatch},
        {"transform length", with(82, char(good[82] + 1)), otp::Refusal::lengthMismatch},
        {"system 0", with(83, 0), otp::Refusal::malformedLayer},
        {"system 201", with(83, char(201)), otp::Refusal::malformedLayer},
        {"page past the last", with(39, 1), otp::Refusal::malformedLayer},
    };
    for (const auto& c : cases) {
        const auto m = read(c.bytes);
        ASSERT_TRUE(std::holds_alternative<otp::Refusal>(m)) << c.what;
        EXPECT_EQ(std::get<otp::Refusal>(m), c.expected) << c.what;
    }
    // Every cut of a real message refuses, never reading past its end (ASan watches).
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_TRUE(std::holds_alternative<otp::Refusal>(read(good.substr(0, n))));
}

} // namespace
} // namespace kestrin
