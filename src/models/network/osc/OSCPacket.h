#pragma once

#include "models/network/osc/OSCHelpers.h"
#include "models/network/osc/OSCParseError.h"
#include "models/network/osc/OSCTimeTag.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrin {

// One OSC message as a value that outlives the received bytes. Arguments
// keep their type tag and wire bytes (OSCArgument), so they compare exactly
// as oscArgumentsEqual wants.
struct OSCMessage {
    std::string address;
    std::vector<OSCArgument> arguments;

    friend bool operator==(const OSCMessage&, const OSCMessage&) = default;
};

struct OSCPacket;

// A bundle: a time tag and its elements, each a message or a bundle.
struct OSCBundle {
    OSCTimeTag timeTag;
    std::vector<OSCPacket> elements;

    // Every message in element order, nested bundles replaced by their own
    // messages, depth first; time tags ignored.
    std::vector<OSCMessage> flattenedMessages() const;
    // The size of the wire form.
    std::size_t encodedSize() const;

    friend bool operator==(const OSCBundle& lhs, const OSCBundle& rhs);
};

struct OSCPacket {
    std::variant<OSCMessage, OSCBundle> value;

    OSCPacket(OSCMessage message) : value(std::move(message)) {}
    OSCPacket(OSCBundle bundle) : value(std::move(bundle)) {}

    bool isBundle() const noexcept { return std::holds_alternative<OSCBundle>(value); }
    const OSCMessage* message() const noexcept { return std::get_if<OSCMessage>(&value); }
    const OSCBundle* bundle() const noexcept { return std::get_if<OSCBundle>(&value); }
    OSCMessage* message() noexcept { return std::get_if<OSCMessage>(&value); }
    OSCBundle* bundle() noexcept { return std::get_if<OSCBundle>(&value); }

    // The size of the wire form.
    std::size_t encodedSize() const;

    friend bool operator==(const OSCPacket&, const OSCPacket&) = default;
};

// Largest packet accepted or written; a TCP frame never exceeds it either.
inline constexpr std::size_t maximumOSCPacketSize = std::size_t(1) << 20;

// Parses one packet (a UDP datagram or a TCP frame). Throws OSCParseError on
// anything malformed, including bundles nested deeper than
// maximumOSCBundleDepth; never lets a library exception out.
OSCPacket decodeOSCPacket(std::span<const std::uint8_t> bytes);
// The wire form. Throws std::length_error for a packet larger than
// maximumOSCPacketSize and std::invalid_argument for an argument whose bytes
// do not match its type tag.
std::vector<std::uint8_t> encodeOSCPacket(const OSCPacket& packet);

// Typed arguments: makers and readers. A reader gives nothing when the type
// tag differs.
namespace OSCArguments {
OSCArgument int32(std::int32_t value);
OSCArgument float32(float value);
OSCArgument string(std::string_view text);
OSCArgument blob(std::span<const std::uint8_t> data);
OSCArgument int64(std::int64_t value);
OSCArgument float64(double value);
OSCArgument boolean(bool value);
OSCArgument nil();
OSCArgument timeTag(OSCTimeTag value);

std::optional<std::int32_t> asInt32(const OSCArgument& argument);
std::optional<float> asFloat32(const OSCArgument& argument);
std::optional<std::string> asString(const OSCArgument& argument); // 's' and 'S'
std::optional<std::vector<std::uint8_t>> asBlob(const OSCArgument& argument);
std::optional<std::int64_t> asInt64(const OSCArgument& argument);
std::optional<double> asFloat64(const OSCArgument& argument);
std::optional<bool> asBoolean(const OSCArgument& argument);
} // namespace OSCArguments

} // namespace kestrin
