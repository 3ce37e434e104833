#pragma once

#include "models/network/osc/OSCArgument.h"
#include "models/network/osc/OSCParseError.h"
#include "models/network/osc/OSCTimeTag.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace kestrin {

// One OSC message as a value that outlives the received bytes. Arguments are
// typed values (OSCArgument) from the decoder to the encoder. Messages,
// bundles and packets are plain values: each copy belongs to whoever holds
// it, on any thread.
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

// Nested bundles deeper than this are dropped: packets come from the network.
inline constexpr int maximumOSCBundleDepth = 16;

// Largest packet accepted or written; a TCP frame never exceeds it either.
inline constexpr std::size_t maximumOSCPacketSize = std::size_t(1) << 20;

// Parses one packet (a UDP datagram or a TCP frame) into owning values: the
// checks of viewOSCPacket (OSCPacketView.h), then a copy. Throws
// OSCParseError on anything malformed, including bundles nested deeper than
// maximumOSCBundleDepth. The receive paths use viewOSCPacket itself, which
// neither throws nor copies.
OSCPacket decodeOSCPacket(std::span<const std::uint8_t> bytes);
// The wire form, written by oscpack straight from the typed arguments.
// Throws std::length_error for a packet larger than maximumOSCPacketSize.
std::vector<std::uint8_t> encodeOSCPacket(const OSCPacket& packet);

} // namespace kestrin
