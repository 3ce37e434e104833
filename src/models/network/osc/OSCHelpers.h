#pragma once

#include <oscpack/osc/OscReceivedElements.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

// Nested bundles deeper than this are dropped: packets come from the network.
inline constexpr int maximumOSCBundleDepth = 16;

// Every message of the packets in order, each bundle replaced by its elements,
// depth first. Time tags are ignored. Malformed packets or elements and
// bundles nested deeper than maximumOSCBundleDepth are dropped. The messages
// point into the packets' buffers, which must outlive them.
std::vector<osc::ReceivedMessage> flattenOSCMessages(const std::vector<osc::ReceivedPacket>& packets);

// One OSC argument as a value: its type tag and its encoded bytes, as on the
// wire (big endian, strings and blobs padded to four bytes).
struct OSCArgument {
    std::string typeTag;
    std::vector<std::uint8_t> bytes;

    static OSCArgument from(const osc::ReceivedMessageArgument& argument);
    friend bool operator==(const OSCArgument&, const OSCArgument&) = default;
};

// The arguments of a message from flattenOSCMessages (which checks them
// against the buffer) as values that outlive its buffer.
std::vector<OSCArgument> oscArguments(const osc::ReceivedMessage& message);

// True when both lists have the same length and, at every index, equal type
// tags and equal encoded bytes (an integer 1 and a float 1.0 differ).
bool oscArgumentsEqual(const std::vector<OSCArgument>& lhs, const std::vector<OSCArgument>& rhs);

// Wire-form writers shared by the argument comparison and the packet encoder.
namespace oscwire {
// The low `size` bytes of value, most significant first.
void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value, int size);
// The bytes, then zeros up to the next multiple of four.
void appendPadded(std::vector<std::uint8_t>& bytes, const void* data, std::size_t size);
} // namespace oscwire

} // namespace kestrin
