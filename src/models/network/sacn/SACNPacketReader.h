#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

// Reading an E1.31 (streaming ACN) data packet from a datagram: pure, no I/O,
// no copy of the slots. Every length field must agree with the datagram.
namespace kestrin::sacn {

// Root, framing and DMP layers with 512 slots and the start code.
constexpr std::size_t maximumPacketBytes = 638;
constexpr std::size_t headerBytes = 126;

enum class PacketRefusal {
    tooShort,          // less than the three layers' headers
    tooLong,           // more than 512 slots
    wrongIdentifier,   // preamble, postamble or "ASC-E1.17"
    wrongVector,       // root, framing or DMP vector of no data packet
    lengthMismatch,    // a layer's length disagrees with the datagram
    wrongAddressing,   // DMP address type, first address or increment
    universeOutOfRange // 0 or above 63999
};
const char* refusalText(PacketRefusal refusal);

struct DataPacketView {
    std::array<std::uint8_t, 16> cid{};
    std::uint8_t priority = 0;
    std::uint8_t sequence = 0;
    std::uint8_t options = 0;
    std::uint16_t universe = 0;
    std::uint8_t startCode = 0;
    std::span<const std::uint8_t> slots; // 0 to 512, into the datagram

    bool preview() const noexcept { return (options & 0x80) != 0; }
    bool streamTerminated() const noexcept { return (options & 0x40) != 0; }
};

using ReadResult = std::variant<DataPacketView, PacketRefusal>;

ReadResult readDataPacket(std::span<const std::uint8_t> datagram);

} // namespace kestrin::sacn
