#pragma once

// A PosiStageNet version 2 tracker server for the tests, written from the
// published protocol: chunk headers of 16-bit identifier and 15-bit length
// with the sub-chunk flag, little-endian, packet header, system name and
// trackers. Kept apart from the application's reader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::test::psnpeer {

struct Tracker {
    std::uint16_t id = 0;
    std::optional<std::vector<float>> position;    // x, y, z
    std::optional<std::vector<float>> orientation; // x, y, z
    std::string name;                              // info packets
};

// One chunk: header then data (or sub-chunks when nested).
std::string chunk(std::uint16_t id, const std::string& data, bool nested);
// The 12-byte packet header data: timestamp, version, frame id and count.
std::string packetHeader(std::uint8_t major = 2, std::uint8_t minor = 3, std::uint8_t frame = 0);
std::string floats(const std::vector<float>& values);

// PSN_DATA_PACKET with one tracker list.
std::string dataPacket(const std::vector<Tracker>& trackers, std::uint8_t major = 2);
// PSN_INFO_PACKET with the system name and tracker names.
std::string infoPacket(const std::string& systemName, const std::vector<Tracker>& trackers);

} // namespace kestrin::test::psnpeer
