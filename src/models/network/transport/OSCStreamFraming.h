#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace kestrin {

// How OSC packets are framed on a TCP stream; stored by raw value.
enum class OSCStreamFraming : std::int64_t {
    plh = 0,  // every packet preceded by its length (OSC 1.0)
    slip = 1, // SLIP, RFC 1055 (OSC 1.1)
};

// The framing setting of the OSC TCP transport (OSCTCPClient, OSCTCPServer).
enum class OSCTransportFraming { packetLengthHeader, slip };

namespace OSCStreamFramings {
inline constexpr std::array<OSCStreamFraming, 2> allCases{OSCStreamFraming::plh, OSCStreamFraming::slip};

// The case of a stored raw value; none for any other number.
std::optional<OSCStreamFraming> fromRaw(std::int64_t raw);

// Built once; holds both cases.
const std::map<OSCStreamFraming, OSCTransportFraming>& transportFraming();
// The transport's framing for one stored case.
OSCTransportFraming transportFraming(OSCStreamFraming framing);
} // namespace OSCStreamFramings

} // namespace kestrin
