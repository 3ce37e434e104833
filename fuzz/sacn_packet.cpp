// Any bytes as one E1.31 datagram: the reader refuses it or gives a data
// packet whose slots lie inside the bytes and whose universe is in range;
// merged across inputs, no more than four sources are followed.
#include "models/network/sacn/SACNMerger.h"
#include "models/network/sacn/SACNPacketReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = sacn::readDataPacket(std::span<const std::uint8_t>(data, size));
    const auto* packet = std::get_if<sacn::DataPacketView>(&read);
    if (!packet) return 0;
    if (size > sacn::maximumPacketBytes || packet->slots.size() > 512) std::abort();
    if (packet->slots.data() < data || packet->slots.data() + packet->slots.size() > data + size) std::abort();
    if (packet->universe < 1 || packet->universe > 63999 || packet->priority > 200) std::abort();
    static sacn::SACNMerger merger(packet->universe);
    static auto now = sacn::SACNMerger::Clock::now();
    now += std::chrono::milliseconds(100);
    merger.receive(*packet, now);
    merger.expire(now);
    if (merger.sourceCount() > sacn::SACNMerger::maximumSources) std::abort();
    return 0;
}
