/*
 * Turns received OSC packets into a flat list of messages, and a message's arguments into type
 * tags with big-endian bytes that can be compared without oscpack. Packets go through
 * flattenOSCMessages, which unpacks nested bundles in order; oscArguments then copies each
 * argument of one message. The messages still point into the packet buffers, so those must outlive
 * them, while an OSCArgument owns its bytes.
 */
#include "models/device/OSCHelpers.h"

#include <oscpack/osc/OscException.h>

#include <cstring>

namespace kestrin {

namespace {

// Walks the bundle depth first, so messages come out in the order they have in the packet. The
// outermost bundle has depth 1; at the maximum depth messages are still collected, but bundles
// inside are skipped, which bounds the recursion.
void flattenBundle(const osc::ReceivedBundle& bundle, int depth, std::vector<osc::ReceivedMessage>& out) {
    for (auto element = bundle.ElementsBegin(); element != bundle.ElementsEnd(); ++element) {
        // A bad element costs only itself; its siblings still count.
        try {
            if (element->IsBundle()) {
                if (depth < maximumOSCBundleDepth) {
                    flattenBundle(osc::ReceivedBundle(*element), depth + 1, out);
                }
            } else {
                out.emplace_back(*element);
            }
        } catch (const osc::Exception&) {
        }
    }
}

// Writes the lowest size bytes of value, highest first, whatever the host's byte order. With value
// 258 and size 4 the shifts 24, 16, 8 and 0 give 0, 0, 1, 2.
void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value, int size) {
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void appendPadded(std::vector<std::uint8_t>& bytes, const void* data, std::size_t size) {
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
    // The padding counts the whole vector, not just the new data, so what is already there must be
    // a multiple of four long. A blob of 5 bytes follows its 4-byte size: 9 bytes, padded to 12.
    while (bytes.size() % 4 != 0) {
        bytes.push_back(0);
    }
}

} // namespace

// A packet that oscpack rejects is skipped, and the remaining packets are still read.
std::vector<osc::ReceivedMessage> flattenOSCMessages(const std::vector<osc::ReceivedPacket>& packets) {
    std::vector<osc::ReceivedMessage> messages;
    for (const auto& packet : packets) {
        try {
            if (packet.IsBundle()) {
                flattenBundle(osc::ReceivedBundle(packet), 1, messages);
            } else {
                messages.emplace_back(packet);
            }
        } catch (const osc::Exception&) {
        }
    }
    return messages;
}

OSCArgument OSCArgument::from(const osc::ReceivedMessageArgument& argument) {
    OSCArgument value;
    value.typeTag = std::string(1, argument.TypeTag());
    auto& bytes = value.bytes;
    // The message was validated when it was received, so the unchecked
    // accessors stay inside its buffer.
    switch (argument.TypeTag()) {
    case osc::INT32_TYPE_TAG:
        appendBigEndian(bytes, static_cast<std::uint32_t>(argument.AsInt32Unchecked()), 4);
        break;
    case osc::FLOAT_TYPE_TAG: {
        const float f = argument.AsFloatUnchecked();
        std::uint32_t bits = 0;
        // Copies the bit pattern, where a cast would convert the number: 1.0f must give 3F 80 00
        // 00, not 00 00 00 01.
        std::memcpy(&bits, &f, sizeof bits);
        appendBigEndian(bytes, bits, 4);
        break;
    }
    case osc::CHAR_TYPE_TAG:
        // Going through uint8_t stops a negative char from being sign-extended, so 0xE9 becomes 00
        // 00 00 E9.
        appendBigEndian(bytes, static_cast<std::uint8_t>(argument.AsCharUnchecked()), 4);
        break;
    case osc::RGBA_COLOR_TYPE_TAG:
        appendBigEndian(bytes, argument.AsRgbaColorUnchecked(), 4);
        break;
    case osc::MIDI_MESSAGE_TYPE_TAG:
        appendBigEndian(bytes, argument.AsMidiMessageUnchecked(), 4);
        break;
    case osc::INT64_TYPE_TAG:
        appendBigEndian(bytes, static_cast<std::uint64_t>(argument.AsInt64Unchecked()), 8);
        break;
    case osc::TIME_TAG_TYPE_TAG:
        appendBigEndian(bytes, argument.AsTimeTagUnchecked(), 8);
        break;
    case osc::DOUBLE_TYPE_TAG: {
        const double d = argument.AsDoubleUnchecked();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        appendBigEndian(bytes, bits, 8);
        break;
    }
    case osc::STRING_TYPE_TAG:
    case osc::SYMBOL_TYPE_TAG: {
        const char* text = argument.TypeTag() == osc::STRING_TYPE_TAG ? argument.AsStringUnchecked()
                                                                      : argument.AsSymbolUnchecked();
        // The terminator counts as data: "abc" takes 4 bytes with no padding, "abcd" takes 5 and
        // is padded to 8.
        appendPadded(bytes, text, std::strlen(text) + 1);
        break;
    }
    case osc::BLOB_TYPE_TAG: {
        const void* data = nullptr;
        osc::osc_bundle_element_size_t size = 0;
        argument.AsBlobUnchecked(data, size);
        appendBigEndian(bytes, static_cast<std::uint32_t>(size), 4);
        appendPadded(bytes, data, static_cast<std::size_t>(size));
        break;
    }
    default:
        // True, false, nil, infinitum and array brackets carry no bytes.
        break;
    }
    return value;
}

std::vector<OSCArgument> oscArguments(const osc::ReceivedMessage& message) {
    std::vector<OSCArgument> arguments;
    arguments.reserve(message.ArgumentCount());
    for (auto it = message.ArgumentsBegin(); it != message.ArgumentsEnd(); ++it) {
        arguments.push_back(OSCArgument::from(*it));
    }
    return arguments;
}

bool oscArgumentsEqual(const std::vector<OSCArgument>& lhs, const std::vector<OSCArgument>& rhs) {
    if (lhs.size() != rhs.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lhs.size(); ++i) {
        if (lhs[i].typeTag != rhs[i].typeTag || lhs[i].bytes != rhs[i].bytes) {
            return false;
        }
    }
    return true;
}

} // namespace kestrin
