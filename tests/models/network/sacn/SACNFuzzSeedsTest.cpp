// The sACN fuzz target's seeds: data packets made by the test peer (written
// from ANSI E1.31), each read as valid, so that a run starts past the
// identifier and the layer lengths.
#include "models/network/sacn/SACNPacketReader.h"
#include "support/FuzzSeeds.h"
#include "support/peers/SACNPeer.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kestrin {
namespace {

TEST(SACNFuzzSeeds, AreDataPacketsTheReaderTakes) {
    using test::sacnpeer::Packet;
    std::vector<std::uint8_t> ramp(512);
    std::iota(ramp.begin(), ramp.end(), std::uint8_t(0));
    Packet full;
    full.cid = {0x4b, 0x65, 0x73, 0x74, 0x72, 0x69, 0x6e, 0x20, 0x73, 0x65, 0x65, 0x64, 0x00, 0x00, 0x00, 0x01};
    full.universe = 1;
    full.slots = ramp;
    Packet few = full;
    few.universe = 63999;
    few.priority = 200;
    few.sequence = 255;
    few.slots = {255, 0, 128};
    Packet preview = full;
    preview.options = 0x80;
    preview.universe = 7;
    preview.slots.resize(24, 64);
    Packet terminated = full;
    terminated.options = 0x40;
    terminated.slots.clear();
    Packet priorities = full; // a per-slot priority packet (start code 0xDD)
    priorities.startCode = 0xDD;
    priorities.slots.assign(512, 100);
    const std::pair<const char*, Packet> seeds[] = {
        {"data-512-slots.bin", full},         {"data-3-slots-last-universe.bin", few},
        {"preview-24-slots.bin", preview},    {"stream-terminated.bin", terminated},
        {"per-slot-priorities.bin", priorities},
    };
    for (const auto& [name, packet] : seeds) {
        SCOPED_TRACE(name);
        const std::string bytes = test::sacnpeer::encode(packet);
        const auto read = sacn::readDataPacket(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        const auto* view = std::get_if<sacn::DataPacketView>(&read);
        ASSERT_NE(view, nullptr) << sacn::refusalText(std::get<sacn::PacketRefusal>(read));
        EXPECT_EQ(view->universe, packet.universe);
        EXPECT_EQ(view->slots.size(), packet.slots.size());
        test::expectFuzzSeed(KESTRIN_FUZZ_CORPUS_DIR, "sacn_packet", name, bytes);
    }
}

} // namespace
} // namespace kestrin
