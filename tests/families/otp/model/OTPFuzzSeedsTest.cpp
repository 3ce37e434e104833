// The OTP fuzz target's seeds: transforms and name advertisements made by the
// test peer (written from ANSI E1.59), each read as valid, so that a run
// starts past the identifier and the layer lengths.
#include "families/otp/model/OTPMessages.h"
#include "support/FuzzSeeds.h"
#include "support/peers/OTPPeer.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using test::otppeer::Point;
using test::otppeer::Producer;

TEST(OTPFuzzSeeds, AreMessagesTheReaderTakes) {
    Producer producer;
    producer.cid.fill(0x5e);
    producer.name = "Seed tracker";
    std::vector<Point> many;
    for (std::uint32_t i = 1; i <= 20; ++i) {
        many.push_back({std::uint16_t(1 + i % 3), i, std::uint8_t(100 + i), std::array<std::int32_t, 3>{int(i) * 10, -int(i), 7},
                        i % 2 == 0, std::array<std::uint32_t, 3>{i * 1000000, 0, 359999999}});
    }
    struct Seed {
        const char* name;
        std::string bytes;
        std::size_t points; // or names
    };
    const Seed seeds[] = {
        {"transform-two-points.bin",
         test::otppeer::transform(producer, 1,
                                  {{1, 1, 100, std::array<std::int32_t, 3>{1500, -2000, 3}, true,
                                    std::array<std::uint32_t, 3>{90000000, 0, 1}},
                                   {1, 2, 100, std::nullopt, false, std::nullopt}}),
         2},
        {"transform-twenty-points.bin", test::otppeer::transform(producer, 200, many, false), 20},
        {"names-two.bin", test::otppeer::names(producer, {{1, 2, 3, "Lead"}, {1, 2, 4, "Understudy"}}), 2},
    };
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.name);
        const auto message =
            otp::readMessage(std::span(reinterpret_cast<const std::uint8_t*>(seed.bytes.data()), seed.bytes.size()));
        if (const auto* t = std::get_if<otp::Transform>(&message)) {
            EXPECT_EQ(t->points.size(), seed.points);
        } else if (const auto* n = std::get_if<otp::NameAdvertisement>(&message)) {
            EXPECT_EQ(n->names.size(), seed.points);
        } else {
            ADD_FAILURE() << "not read as a transform or names";
        }
        test::expectFuzzSeed(KESTRIN_FUZZ_CORPUS_DIR, "otp_message", seed.name, seed.bytes);
    }
}

} // namespace
} // namespace kestrin
