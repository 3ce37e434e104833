#pragma once

// An E1.31 data packet as a source sends it, written from ANSI E1.31 (root,
// framing and DMP layers, big-endian, flags and length words of 0x7 and the
// bytes to the end). Kept apart from the application's encoder.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::test::sacnpeer {

struct Packet {
    std::array<std::uint8_t, 16> cid{};
    std::string sourceName = "Test source";
    std::uint8_t priority = 100;
    std::uint8_t sequence = 0;
    std::uint8_t options = 0; // 0x80 preview, 0x40 stream terminated
    std::uint16_t universe = 1;
    std::uint8_t startCode = 0;
    std::vector<std::uint8_t> slots;
};

std::string encode(const Packet& packet);
// The universe's group, 239.255.<hi>.<lo>.
std::string group(std::uint16_t universe);

} // namespace kestrin::test::sacnpeer
