#pragma once

#include "models/network/automation/AutoPoint.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

// PosiStageNet version 2 datagrams as the input reads them: pure, no I/O.
// A packet is a tree of chunks (4-byte little-endian headers); only the
// version, the names and each tracker's position and orientation are read.
namespace kestrin::psn {

constexpr std::uint16_t dataPacketId = 0x6755;
constexpr std::uint16_t infoPacketId = 0x6756;
// Real packets nest four deep; a crafted one could nest thousands.
constexpr int maximumDepth = 8;
// The largest UDP payload over IPv4.
constexpr std::size_t maximumDatagramBytes = 65507;

enum class PSNErrorCase { packetTooSmall, incompatibleVersion, couldNotParseChunkHeader, unrecognizedPacketId, noInfo };

struct PSNError {
    PSNError(PSNErrorCase error, std::int64_t length = 0, std::optional<std::uint8_t> version = std::nullopt)
        : error(error), length(length), version(version) {}
    PSNErrorCase error;
    std::int64_t length = 0;               // packetTooSmall
    std::optional<std::uint8_t> version;   // incompatibleVersion
    std::string description() const;
    friend bool operator==(const PSNError&, const PSNError&) = default;
};

struct ChunkHeader {
    std::uint16_t identifier = 0;
    std::uint16_t length = 0;
    bool hasSubchunks = false;
};

struct Chunk {
    std::uint16_t identifier = 0;
    std::int64_t length = 0;
    std::vector<Chunk> subchunks;
    std::optional<std::span<const std::uint8_t>> data; // a view into the datagram
};

// Points of a data packet, or names of an info packet, or why neither.
using ParseResult = std::variant<std::vector<AutoPoint>, std::vector<AutoPointInfo>, PSNError>;
// A data packet whose trackers were read into the caller's list.
struct TrackersRead {};
using ReadResult = std::variant<TrackersRead, std::vector<AutoPointInfo>, PSNError>;

// offset + 4 must lie inside the datagram.
ChunkHeader readChunkHeader(std::span<const std::uint8_t> datagram, std::size_t offset);
// Never reads past the datagram; nesting below maximumDepth is not read.
std::vector<Chunk> parseChunks(std::span<const std::uint8_t> datagram, std::size_t start, std::size_t length,
                               int depth = 0);
// The little-endian float at offset of data (offset + 4 inside data).
float readFloat(std::span<const std::uint8_t> data, std::size_t offset);

// An orientation sent in radians, in degrees: x * 180 / pi, all in float as
// the reader always did. The division is a product with pi's reciprocal in
// double, which rounds to the same float for every float x (each of the
// 2^32 was checked), at a fraction of a division's cost.
inline float degreesFromRadians(float radians) {
    constexpr double reciprocalOfPi = 1.0 / double(std::bit_cast<float>(0x40490FDAu));
    return static_cast<float>(static_cast<double>(radians * 180.0f) * reciprocalOfPi);
}

// What parsePacket reads, a data packet's trackers into trackers (emptied
// first, its room kept), in millimetres and degrees: a receiver reuses it
// from one datagram to the next.
ReadResult readPacket(std::span<const std::uint8_t> datagram, AutoPoint::SourcePositionUnits positionUnits,
                      AutoPoint::SourceRotationUnits rotationUnits, std::vector<NumberedAutoPoint>& trackers);
// The same with each tracker as a point, received now.
ParseResult parsePacket(std::span<const std::uint8_t> datagram, AutoPoint::SourcePositionUnits positionUnits,
                        AutoPoint::SourceRotationUnits rotationUnits);

} // namespace kestrin::psn
