#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The E1.31 (streaming ACN) data packet as bytes: pure, no I/O.
namespace kestrin::sacn {

constexpr std::uint16_t port = 5568;
constexpr std::size_t slotCount = 512;
constexpr std::size_t sourceNameBytes = 64; // with its end mark
constexpr std::uint8_t levelsStartCode = 0x00;
// Per-slot priorities travel as a second stream with this start code.
constexpr std::uint8_t prioritiesStartCode = 0xDD;
constexpr std::uint8_t streamTerminatedOption = 0x40;
constexpr std::uint16_t minimumUniverse = 1;
constexpr std::uint16_t maximumUniverse = 63999;
constexpr std::uint8_t maximumPriority = 200;

struct DataPacket {
    std::array<std::uint8_t, 16> cid{};
    std::string sourceName;
    std::uint8_t priority = 100;
    std::uint8_t sequence = 0;
    std::uint8_t options = 0;
    std::uint16_t universe = 1;
    std::uint8_t startCode = levelsStartCode;
    // Up to 512 slots; fewer make a shorter packet.
    std::vector<std::uint8_t> slots;
};

// The whole datagram; the source name is cut to 63 bytes, never inside a
// UTF-8 sequence.
std::vector<std::uint8_t> encode(const DataPacket& packet);

// 239.255.<high byte>.<low byte> of the universe number, in host order.
constexpr std::uint32_t multicastAddress(std::uint16_t universe) noexcept { return 0xEFFF0000u | universe; }

} // namespace kestrin::sacn
