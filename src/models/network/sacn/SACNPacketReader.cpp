#include "models/network/sacn/SACNPacketReader.h"

#include "models/network/services/SACNPackets.h"

#include <algorithm>
#include <cstring>

namespace kestrin::sacn {

const char* refusalText(PacketRefusal refusal) {
    switch (refusal) {
    case PacketRefusal::tooShort: return "too short";
    case PacketRefusal::tooLong: return "too long";
    case PacketRefusal::wrongIdentifier: return "not an ACN packet";
    case PacketRefusal::wrongVector: return "not a data packet";
    case PacketRefusal::lengthMismatch: return "lengths disagree with the datagram";
    case PacketRefusal::wrongAddressing: return "wrong DMP addressing";
    case PacketRefusal::universeOutOfRange: return "universe out of range";
    }
    return "refused";
}

namespace {
std::uint16_t u16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}
std::uint32_t u32(std::span<const std::uint8_t> d, std::size_t at) {
    return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) | (std::uint32_t(d[at + 2]) << 8) |
           std::uint32_t(d[at + 3]);
}
// A PDU's flags (0x7) and its length from `at` to the end of the datagram.
bool pduCoversRest(std::span<const std::uint8_t> d, std::size_t at) {
    const std::uint16_t word = u16(d, at);
    return (word >> 12) == 0x7 && (word & 0x0FFF) == d.size() - at;
}
constexpr std::uint8_t acnIdentifier[12] = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
} // namespace

ReadResult readDataPacket(std::span<const std::uint8_t> d) {
    if (d.size() < headerBytes) return PacketRefusal::tooShort;
    if (d.size() > maximumPacketBytes) return PacketRefusal::tooLong;
    if (u16(d, 0) != 0x0010 || u16(d, 2) != 0x0000 || std::memcmp(d.data() + 4, acnIdentifier, 12) != 0)
        return PacketRefusal::wrongIdentifier;
    if (u32(d, 18) != 0x00000004 || u32(d, 40) != 0x00000002 || d[117] != 0x02) return PacketRefusal::wrongVector;
    if (!pduCoversRest(d, 16) || !pduCoversRest(d, 38) || !pduCoversRest(d, 115)) return PacketRefusal::lengthMismatch;
    if (d[118] != 0xA1 || u16(d, 119) != 0x0000 || u16(d, 121) != 0x0001) return PacketRefusal::wrongAddressing;
    // The count holds the start code and the slots, and must be what arrived.
    if (u16(d, 123) != d.size() - 125) return PacketRefusal::lengthMismatch;
    DataPacketView view;
    std::copy_n(d.begin() + 22, 16, view.cid.begin());
    view.priority = std::min<std::uint8_t>(d[108], maximumPriority);
    view.sequence = d[111];
    view.options = d[112];
    view.universe = u16(d, 113);
    if (view.universe < minimumUniverse || view.universe > maximumUniverse) return PacketRefusal::universeOutOfRange;
    view.startCode = d[125];
    view.slots = d.subspan(headerBytes);
    return view;
}

} // namespace kestrin::sacn
