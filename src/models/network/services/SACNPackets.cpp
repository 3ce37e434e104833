#include "models/network/services/SACNPackets.h"

#include <algorithm>

namespace kestrin::sacn {

namespace {

constexpr std::size_t rootLayerStart = 16;    // after preamble, postamble and identifier
constexpr std::size_t framingLayerStart = 38; // after the root layer's vector and CID
constexpr std::size_t dmpLayerStart = 115;
constexpr std::size_t headerBytes = 126;      // up to and including the start code
constexpr std::uint32_t rootVectorData = 0x00000004;
constexpr std::uint32_t framingVectorData = 0x00000002;
constexpr std::uint8_t dmpVectorSetProperty = 0x02;
constexpr std::uint8_t dmpAddressAndDataType = 0xA1;

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
    out[at] = std::uint8_t(value >> 8);
    out[at + 1] = std::uint8_t(value & 0xFF);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

// Flags (0x7) and the length of the PDU from `at` to the end.
void putFlagsAndLength(std::vector<std::uint8_t>& out, std::size_t at) {
    put16(out, at, std::uint16_t(0x7000 | ((out.size() - at) & 0x0FFF)));
}

std::size_t cutName(const std::string& name, std::size_t limit) {
    if (name.size() <= limit) return name.size();
    std::size_t end = limit;
    // Step back over continuation bytes to the start of the cut sequence.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return end;
}

} // namespace

std::vector<std::uint8_t> encode(const DataPacket& packet) {
    const std::size_t slots = std::min(packet.slots.size(), slotCount);
    std::vector<std::uint8_t> out(headerBytes + slots, 0);
    // Root layer
    put16(out, 0, 0x0010);
    put16(out, 2, 0x0000);
    static constexpr char identifier[12] = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
    std::copy(std::begin(identifier), std::end(identifier), out.begin() + 4);
    putFlagsAndLength(out, rootLayerStart);
    put32(out, 18, rootVectorData);
    std::copy(packet.cid.begin(), packet.cid.end(), out.begin() + 22);
    // Framing layer
    putFlagsAndLength(out, framingLayerStart);
    put32(out, 40, framingVectorData);
    const std::size_t nameBytes = cutName(packet.sourceName, sourceNameBytes - 1);
    std::copy_n(packet.sourceName.begin(), nameBytes, out.begin() + 44);
    out[108] = packet.priority;
    put16(out, 109, 0); // no synchronization universe
    out[111] = packet.sequence;
    out[112] = packet.options;
    put16(out, 113, packet.universe);
    // DMP layer
    putFlagsAndLength(out, dmpLayerStart);
    out[117] = dmpVectorSetProperty;
    out[118] = dmpAddressAndDataType;
    put16(out, 119, 0x0000);
    put16(out, 121, 0x0001);
    put16(out, 123, std::uint16_t(slots + 1));
    out[125] = packet.startCode;
    std::copy_n(packet.slots.begin(), slots, out.begin() + headerBytes);
    return out;
}

} // namespace kestrin::sacn
