#pragma once

#include "models/network/automation/AutoPoint.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Where a data packet's tracker list lies: what readTrackers walks.
struct TrackerList {
    std::size_t begin = 0; // of its data
    std::size_t length = 0;
    bool nested = false; // a list without subchunks holds no tracker
};
using LocateResult = std::variant<TrackerList, std::vector<AutoPointInfo>, PSNError>;

// The packet's checks (size, ids, version) and its names, or where its
// trackers lie: readPacket's first half.
LocateResult locatePacket(std::span<const std::uint8_t> datagram);

namespace detail {

// Inline here, not through the exported readers: those a shared library may
// not inline, and a datagram has a hundred chunk headers or more.
// The four bytes of a header in one load.
[[gnu::always_inline]] inline std::uint32_t littleEndian32(const std::uint8_t* bytes) {
    std::uint32_t bits;
    std::memcpy(&bits, bytes, sizeof bits);
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
    return bits;
}

[[gnu::always_inline]] inline ChunkHeader headerAt(const std::uint8_t* bytes) {
    const std::uint32_t bits = littleEndian32(bytes);
    return {static_cast<std::uint16_t>(bits & 0xFFFF), static_cast<std::uint16_t>((bits >> 16) & 0x7FFF),
            (bits & 0x80000000u) != 0};
}

[[gnu::always_inline]] inline float floatAt(const std::uint8_t* bytes) {
    return std::bit_cast<float>(littleEndian32(bytes));
}

// A tracker's three floats in millimetres and degrees, each conversion as
// the scalar one (float to double, times factor; radians times 180 in
// float, then degreesFromRadians' rounding to float), a pair at a time.
template <bool radians>
[[gnu::always_inline]] inline NumberedCoordinates convertTracker(std::uint16_t number, const std::uint8_t* position,
                                                                 const std::uint8_t* orientation, double factor) {
    NumberedCoordinates out;
    out.number = number;
#if defined(__SSE2__)
    const __m128d scale = _mm_set1_pd(factor);
    const __m128 positionXY = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(position)));
    const __m128 positionZ = _mm_castsi128_ps(_mm_cvtsi32_si128(int(littleEndian32(position + 8))));
    out.position = _mm_mul_pd(_mm_cvtps_pd(positionXY), scale);
    const __m128d z = _mm_mul_sd(_mm_cvtss_sd(_mm_setzero_pd(), positionZ), scale);
    const __m128 orientationXY = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(orientation)));
    const __m128 orientationZ = _mm_castsi128_ps(_mm_cvtsi32_si128(int(littleEndian32(orientation + 8))));
    __m128 xyz = _mm_movelh_ps(orientationXY, orientationZ);
    if constexpr (radians) {
        constexpr double reciprocalOfPi = 1.0 / double(std::bit_cast<float>(0x40490FDAu));
        const __m128d inverse = _mm_set1_pd(reciprocalOfPi);
        xyz = _mm_mul_ps(xyz, _mm_set1_ps(180.0f));
        const __m128 xy = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(xyz), inverse));
        const __m128 zz = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(xyz, xyz)), inverse));
        xyz = _mm_movelh_ps(xy, zz);
    }
    out.rotation = _mm_cvtps_pd(xyz);
    out.z = _mm_unpacklo_pd(z, _mm_cvtps_pd(_mm_movehl_ps(xyz, xyz)));
#else
    // Element by element: made as one aggregate, GCC 12's vectorizer at
    // -O2 drops the float rounding of the degrees.
    double p[3], r[3];
    for (int i = 0; i < 3; ++i) {
        const float turn = floatAt(orientation + 4 * i);
        p[i] = double(floatAt(position + 4 * i)) * factor;
        r[i] = radians ? double(degreesFromRadians(turn)) : double(turn);
    }
    out.position = NumberedCoordinates::Pair{p[0], p[1]};
    out.rotation = NumberedCoordinates::Pair{r[0], r[1]};
    out.z = NumberedCoordinates::Pair{p[2], r[2]};
#endif
    return out;
}

// What a tracker without a position or an orientation reads as.
alignas(16) inline constexpr std::uint8_t zeroFloats[12] = {};

// The tracker list [start, start + length), walked as parseChunks lists it
// (depths 2 and 3, the same bounds and stops) in one loop over the bytes
// with one load per chunk header and the unit choice made once per list:
// it runs for every tracker of every datagram.
template <bool radians, class Take>
[[gnu::always_inline]] inline void readTrackers(const std::uint8_t* bytes, std::size_t size, std::size_t start,
                                                std::size_t length, double factor, Take& take) {
    if (start > size) return;
    const std::size_t end = std::min(size, start + length);
    // The usual tracker's first two chunk headers: a position, then an
    // orientation, three floats each.
    constexpr std::uint32_t positionHeader = 12u << 16, orientationHeader = 12u << 16 | 2;
    // p and q never pass their ends between chunks: a chunk that reaches
    // past the end stops the walk, so one test says whether a header fits.
    for (std::size_t p = start; p + 4 <= end;) {
        const ChunkHeader tracker = headerAt(bytes + p);
        const std::size_t dataStart = p + 4;
        p = dataStart + tracker.length;
        if (!tracker.hasSubchunks && p > size) return;
        // The floats last found of each, read once the fields are walked.
        const std::uint8_t* position = zeroFloats;
        const std::uint8_t* orientation = zeroFloats;
        if (tracker.hasSubchunks) {
            const std::size_t fieldsEnd = std::min(size, p); // dataStart <= fieldsEnd
            std::size_t q = dataStart;
            // Both inside the fields and the datagram: the loop below would
            // take them the same way, one test each.
            if (fieldsEnd - dataStart >= 32 && littleEndian32(bytes + q) == positionHeader &&
                littleEndian32(bytes + q + 16) == orientationHeader) {
                position = bytes + q + 4;
                orientation = bytes + q + 20;
                q += 32;
            }
            while (q + 4 <= fieldsEnd) {
                const std::uint32_t field = littleEndian32(bytes + q);
                const std::size_t fieldStart = q + 4;
                q = fieldStart + ((field >> 16) & 0x7FFF);
                if (field & 0x80000000u) continue; // nested: passed over
                if (q > size) break;
                // A position (0) or an orientation (2) of three floats at least.
                if (q - fieldStart >= 12 && (field & 0xFFFD) == 0) {
                    if (field & 2)
                        orientation = bytes + fieldStart;
                    else
                        position = bytes + fieldStart;
                }
            }
        }
        const auto coordinates = convertTracker<radians>(tracker.identifier, position, orientation, factor);
        if constexpr (std::is_invocable_v<Take&, const NumberedCoordinates&>)
            take(coordinates);
        else
            take(coordinates.point());
    }
}

} // namespace detail

// Each tracker of the list in order, in millimetres and degrees, to
// take(const NumberedCoordinates&), or take(const NumberedAutoPoint&) when
// that is what take holds: straight from the datagram to where it goes,
// nothing gathered between.
template <class Take>
void readTrackers(std::span<const std::uint8_t> datagram, const TrackerList& list,
                  AutoPoint::SourcePositionUnits positionUnits, AutoPoint::SourceRotationUnits rotationUnits,
                  Take&& take) {
    if (!list.nested) return;
    const double factor = AutoPoint::millimetersPerUnit(positionUnits);
    if (rotationUnits == AutoPoint::SourceRotationUnits::radians)
        detail::readTrackers<true>(datagram.data(), datagram.size(), list.begin, list.length, factor, take);
    else
        detail::readTrackers<false>(datagram.data(), datagram.size(), list.begin, list.length, factor, take);
}

// What parsePacket reads, a data packet's trackers into trackers (emptied
// first, its room kept), in millimetres and degrees: locatePacket, then
// readTrackers into the list.
ReadResult readPacket(std::span<const std::uint8_t> datagram, AutoPoint::SourcePositionUnits positionUnits,
                      AutoPoint::SourceRotationUnits rotationUnits, std::vector<NumberedAutoPoint>& trackers);
// The same with each tracker as a point, received now.
ParseResult parsePacket(std::span<const std::uint8_t> datagram, AutoPoint::SourcePositionUnits positionUnits,
                        AutoPoint::SourceRotationUnits rotationUnits);

} // namespace kestrin::psn
