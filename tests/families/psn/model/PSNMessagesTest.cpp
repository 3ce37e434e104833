// The PosiStageNet reader against packets built by the test tracker server:
// the packet kinds, the version check, units, names, and chunk trees that
// are cut short, nested too deep or lie about their lengths.
#include "families/psn/model/PSNMessages.h"

#include "support/peers/PSNPeer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <span>

namespace kestrin {
namespace {

using namespace test::psnpeer;
using PU = AutoPoint::SourcePositionUnits;
using RU = AutoPoint::SourceRotationUnits;

psn::ParseResult parse(const std::string& bytes, PU pu = PU::meters, RU ru = RU::radians) {
    return psn::parsePacket(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), pu, ru);
}

std::optional<psn::PSNErrorCase> errorOf(const psn::ParseResult& r) {
    if (const auto* e = std::get_if<psn::PSNError>(&r)) return e->error;
    return std::nullopt;
}

TEST(PSNMessages, RefusalsTable) {
    using E = psn::PSNErrorCase;
    const std::string data = dataPacket({{1, std::vector<float>{1, 2, 3}, std::nullopt, ""}});
    std::string swapped = data;
    std::swap(swapped[0], swapped[1]);
    std::string badHeader = chunk(0x6755, chunk(0x0000, std::string(8, '\0'), false) +
                                              chunk(0x0001, chunk(1, "", true), true), true);
    const std::string headerOnly = chunk(0x6755, chunk(0x0000, packetHeader(), false), true);
    const std::string flat = chunk(0x6755, std::string(20, '\0'), false);
    const std::string flatLong = chunk(0x6755, std::string(200, '\0'), false).substr(0, 40);
    const std::string infoWithoutList = chunk(0x6756, chunk(0x0000, packetHeader(), false) +
                                                          chunk(0x0001, "Stage", false), true);
    const struct {
        const char* what;
        std::string bytes;
        E expected;
    } cases[] = {
        {"19 bytes", std::string(19, 'x'), E::packetTooSmall},
        {"empty", std::string(), E::packetTooSmall},
        {"byte-swapped id", swapped, E::unrecognizedPacketId},
        {"version 3", dataPacket({{1, std::vector<float>{1, 2, 3}, std::nullopt, ""}}, 3), E::incompatibleVersion},
        {"8-byte header", badHeader, E::couldNotParseChunkHeader},
        {"header only", headerOnly, E::noInfo},
        {"no sub-chunks", flat, E::noInfo},
        {"no sub-chunks, data past the end", flatLong, E::noInfo},
        {"info without tracker list", infoWithoutList, E::noInfo},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(parse(c.bytes)), c.expected) << c.what;
    const auto short19 = parse(std::string(19, 'x'));
    EXPECT_EQ(std::get<psn::PSNError>(short19).description(), "The packet length 19 is too small.");
    const auto version = parse(dataPacket({}, 3));
    EXPECT_EQ(std::get<psn::PSNError>(version).description(), "Version 3 is incompatible.");
}

TEST(PSNMessages, PointsInMillimetresAndDegrees) {
    const auto r = parse(dataPacket({{1, std::vector<float>{1.5f, -2.0f, 0.25f}, std::vector<float>{3.1415925f, 1.0f, 0}, ""},
                                     {7, std::nullopt, std::vector<float>{0, 0, 1}, ""}}));
    const auto& points = std::get<std::vector<AutoPoint>>(r);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].address, "1");
    EXPECT_EQ(points[0].position, (AutoPoint::Vector{1500, -2000, 250}));
    EXPECT_EQ(points[0].rotation[0], 180.0);
    EXPECT_EQ(points[0].rotation[1], 57.29578399658203);
    EXPECT_EQ(points[1].address, "7");
    EXPECT_EQ(points[1].position, (AutoPoint::Vector{0, 0, 0}));

    const auto inches = parse(dataPacket({{2, std::vector<float>{1, 0, 0}, std::vector<float>{90, 0, 0}, ""}}), PU::inches,
                              RU::degrees);
    const auto& p = std::get<std::vector<AutoPoint>>(inches).at(0);
    EXPECT_DOUBLE_EQ(p.position[0], 25.4);
    EXPECT_EQ(p.rotation[0], 90.0);
}

// Radians to degrees gives the float that x * 180 / pi in float gives, for
// floats of every exponent and sign, the extremes and the non-finite.
TEST(PSNMessages, DegreesAsTheFloatDivisionGivesThem) {
    const float pi = std::bit_cast<float>(0x40490FDAu);
    auto same = [&](std::uint32_t bits) {
        const float x = std::bit_cast<float>(bits);
        const float expected = (x * 180.0f) / pi;
        const float got = psn::degreesFromRadians(x);
        if (std::isnan(expected)) return std::isnan(got);
        return std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(expected);
    };
    for (const std::uint32_t bits : {0x00000000u, 0x80000000u, 0x00000001u, 0x807FFFFFu, 0x00800000u, 0x7F7FFFFFu,
                                     0xFF7FFFFFu, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0x40490FDAu, 0x3F800000u,
                                     0x0005B05Du, 0x3DFFFFFFu})
        EXPECT_TRUE(same(bits)) << std::hex << bits;
    std::uint64_t differing = 0;
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4093) differing += same(std::uint32_t(bits)) ? 0 : 1;
    EXPECT_EQ(differing, 0u);
}

// The trackers read into a list the receiver keeps: emptied each time, and
// left empty by a packet that is not a data packet.
TEST(PSNMessages, TrackersReadIntoAKeptList) {
    std::vector<NumberedAutoPoint> trackers;
    auto read = [&](const std::string& bytes) {
        return psn::readPacket(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), PU::meters,
                               RU::radians, trackers);
    };
    EXPECT_TRUE(std::holds_alternative<psn::TrackersRead>(
        read(dataPacket({{4, std::vector<float>{1, 0, 0}, std::nullopt, ""}, {9, std::nullopt, std::nullopt, ""}}))));
    ASSERT_EQ(trackers.size(), 2u);
    EXPECT_EQ(trackers[0].number, 4);
    EXPECT_EQ(trackers[0].position, (AutoPoint::Vector{1000, 0, 0}));
    EXPECT_TRUE(std::holds_alternative<psn::TrackersRead>(read(dataPacket({{65535, std::nullopt, std::nullopt, ""}}))));
    ASSERT_EQ(trackers.size(), 1u);
    EXPECT_EQ(trackers[0].number, 65535);
    EXPECT_TRUE(std::holds_alternative<psn::PSNError>(read(std::string(19, 'x'))));
    EXPECT_TRUE(trackers.empty());
}

TEST(PSNMessages, ShortPositionIsPassedOverAndStrayBytesIgnored) {
    const std::string shortPosition =
        chunk(0x6755, chunk(0x0001, chunk(4, chunk(0x0000, floats({1, 2}), false), true), true), true);
    const auto r = parse(shortPosition + "abc");
    const auto& points = std::get<std::vector<AutoPoint>>(r);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].position, (AutoPoint::Vector{0, 0, 0}));
    // A packet chunk followed by a 4-byte chunk of another kind still reads.
    const auto followed = parse(dataPacket({{3, std::vector<float>{1, 1, 1}, std::nullopt, ""}}) + chunk(0x1234, "", false));
    EXPECT_TRUE(std::holds_alternative<std::vector<AutoPoint>>(followed));
}

// The trackers as the chunk tree lists them: each one's last position and
// orientation of three floats or more, converted one number at a time.
std::vector<NumberedAutoPoint> trackersOfTree(std::span<const std::uint8_t> bytes) {
    std::vector<NumberedAutoPoint> out;
    const auto top = psn::parseChunks(bytes, 0, bytes.size());
    if (top.empty()) return out;
    for (const auto& list : top[0].subchunks) {
        if (list.identifier != 0x0001) continue;
        for (const auto& tracker : list.subchunks) {
            NumberedAutoPoint& point = out.emplace_back();
            point.number = tracker.identifier;
            for (const auto& field : tracker.subchunks) {
                if (!field.data || field.data->size() < 12 || (field.identifier != 0 && field.identifier != 2)) continue;
                for (std::size_t i = 0; i < 3; ++i) {
                    const float x = psn::readFloat(*field.data, 4 * i);
                    if (field.identifier == 0)
                        point.position[i] = double(x) * 1000;
                    else
                        point.rotation[i] = double(psn::degreesFromRadians(x));
                }
            }
        }
        break;
    }
    return out;
}

// Trackers of the usual shape and of others (fields swapped, repeated,
// longer, between others, a tracker shorter than its fields), whole and cut
// at every byte: the reader's quick way and its walk agree with the tree.
TEST(PSNMessages, TrackersAsTheChunkTreeListsThem) {
    const std::string position = chunk(0, floats({1.5f, -2.25f, 1e-3f}), false);
    const std::string orientation = chunk(2, floats({3.1415925f, -1.0f, 0.5f}), false);
    const std::string secondPosition = chunk(0, floats({7, 8, 9}), false);
    const std::string trackers =
        chunk(1, position + orientation, true) + chunk(2, orientation + position, true) +
        chunk(3, position + orientation + secondPosition, true) +
        chunk(4, chunk(0, floats({4, 5, 6, 99}), false) + orientation, true) +
        chunk(5, chunk(1, floats({1, 1, 1}), false) + position + orientation, true) +
        chunk(6, position + chunk(7, orientation, true) + orientation, true) +
        // Claims only its position: its orientation is read as the next tracker.
        std::string{char(8), 0, char(16), char(0x80)} + position + orientation +
        // Claims its fields and the next tracker's header and position.
        chunk(9, position + orientation, true).substr(0, 4 + 16) + chunk(10, position + orientation, true);
    const std::string whole = chunk(0x6755, chunk(0, packetHeader(), false) + chunk(1, trackers, true), true);
    std::vector<NumberedAutoPoint> read;
    for (std::size_t n = 24; n <= whole.size(); ++n) { // from the tracker list's header on
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(whole.data()), n);
        ASSERT_TRUE(std::holds_alternative<psn::TrackersRead>(psn::readPacket(bytes, PU::meters, RU::radians, read)))
            << n;
        const auto expected = trackersOfTree(bytes);
        ASSERT_EQ(read.size(), expected.size()) << n;
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].number, expected[i].number) << n << " " << i;
            EXPECT_EQ(read[i].position, expected[i].position) << n << " " << i;
            EXPECT_EQ(read[i].rotation, expected[i].rotation) << n << " " << i;
        }
    }
    ASSERT_EQ(read.size(), 9u); // the last float of the tenth stops the list
    EXPECT_EQ(read[2].position[0], 7000.0);
    EXPECT_EQ(read[0].rotation[0], 180.0);
}

TEST(PSNMessages, InfoNamesTrimmedAndSystemNameOrder) {
    const auto r = parse(infoPacket("Stage", {{3, std::nullopt, std::nullopt, std::string("Lead\0\0", 6)}}));
    const auto& infos = std::get<std::vector<AutoPointInfo>>(r);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].address, "3");
    EXPECT_EQ(infos[0].systemName, "Stage");
    EXPECT_EQ(infos[0].name, "Lead");

    // Invalid UTF-8 leaves the system name empty; a list before the name sees none.
    const std::string header = chunk(0x0000, packetHeader(), false);
    const auto invalid =
        parse(chunk(0x6756, header + chunk(0x0001, "\xff\xfe", false) + chunk(0x0002, chunk(1, "", true), true), true));
    EXPECT_EQ(std::get<std::vector<AutoPointInfo>>(invalid).at(0).systemName, "");
    const auto listFirst =
        parse(chunk(0x6756, header + chunk(0x0002, chunk(1, "", true), true) + chunk(0x0001, "Late", false), true));
    EXPECT_EQ(std::get<std::vector<AutoPointInfo>>(listFirst).at(0).systemName, "");
}

TEST(PSNMessages, HostileTreesStayInsideTheDatagram) {
    // Nested far past any real packet: read to the depth limit, no deeper;
    // the tracker found there has no position below it.
    std::string deep = chunk(0x0000, floats({1, 2, 3}), false);
    for (int i = 0; i < 2000; ++i) deep = chunk(0x0001, deep, true);
    const auto nested = parse(chunk(0x6755, deep, true));
    const auto& points = std::get<std::vector<AutoPoint>>(nested);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].position, (AutoPoint::Vector{0, 0, 0}));

    // A nested chunk claiming more than the datagram holds.
    std::string lying = dataPacket({{1, std::vector<float>{1, 2, 3}, std::nullopt, ""}});
    lying[2] = char(0xFF);
    lying[3] = char(0xFF);
    EXPECT_FALSE(errorOf(parse(lying)) == psn::PSNErrorCase::packetTooSmall);

    // Every cut of a real packet reads or refuses, never past its end (ASan watches).
    const std::string whole = dataPacket({{1, std::vector<float>{1, 2, 3}, std::vector<float>{0, 1, 0}, ""},
                                          {2, std::vector<float>{4, 5, 6}, std::nullopt, ""}});
    for (std::size_t n = 0; n <= whole.size(); ++n) (void)parse(whole.substr(0, n));
}

} // namespace
} // namespace kestrin
