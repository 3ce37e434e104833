#include "models/network/osc/OSCPacket.h"

#include "models/network/osc/OSCHelpers.h"

#include <oscpack/osc/OscException.h>
#include <oscpack/osc/OscOutboundPacketStream.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <fmt/format.h>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace kestrin {

namespace {

std::size_t padded(std::size_t size) { return (size + 3) & ~std::size_t(3); }

std::uint64_t readBigEndian(const std::vector<std::uint8_t>& bytes, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

using oscwire::appendBigEndian;
using oscwire::appendPadded;

// oscpack's bundle parser loops for ever on a negative element size and
// trusts the header: check the layout before it reads anything.
bool bundleLayoutFits(const char* data, std::size_t size) {
    if (size < 16 || std::memcmp(data, "#bundle", 8) != 0) {
        return false;
    }
    std::size_t at = 16;
    while (at < size) {
        if (size - at < 4) {
            return false;
        }
        const auto* b = reinterpret_cast<const std::uint8_t*>(data + at);
        const std::size_t element = (std::size_t(b[0]) << 24) | (std::size_t(b[1]) << 16) | (std::size_t(b[2]) << 8) | b[3];
        if (element % 4 != 0 || element > size - at - 4) {
            return false;
        }
        at += 4 + element;
    }
    return true;
}

OSCPacket decodeElement(const char* data, std::size_t size, int depth) {
    if (size == 0 || size % 4 != 0 || size > maximumOSCPacketSize) {
        throw OSCParseError(OSCParseError::Kind::badSize, fmt::format("packet size {} is not a positive multiple of four up to {}", size, maximumOSCPacketSize));
    }
    const osc::ReceivedPacket packet(data, static_cast<osc::osc_bundle_element_size_t>(size));
    if (packet.IsBundle()) {
        if (depth > maximumOSCBundleDepth) {
            throw OSCParseError(OSCParseError::Kind::nestedTooDeep,
                                fmt::format("bundles nested deeper than {}", maximumOSCBundleDepth));
        }
        if (!bundleLayoutFits(data, size)) {
            throw OSCParseError(OSCParseError::Kind::malformedBundle, "bad bundle header or element size");
        }
        std::optional<osc::ReceivedBundle> received;
        try {
            received.emplace(packet);
        } catch (const osc::Exception& error) {
            throw OSCParseError(OSCParseError::Kind::malformedBundle, error.what());
        }
        OSCBundle bundle;
        bundle.timeTag = OSCTimeTag::fromRaw(received->TimeTag());
        bundle.elements.reserve(received->ElementCount());
        for (auto element = received->ElementsBegin(); element != received->ElementsEnd(); ++element) {
            bundle.elements.push_back(
                decodeElement(element->Contents(), static_cast<std::size_t>(element->Size()), depth + 1));
        }
        return bundle;
    }
    // The shared flattener checks every argument against the bytes before
    // anything reads it; a message it refuses is malformed.
    const auto messages = flattenOSCMessages({packet});
    if (messages.empty()) {
        // Never hand a refused message to oscpack's own parser for a reason:
        // it reads past the end on bad blob sizes.
        throw OSCParseError(OSCParseError::Kind::malformedMessage,
                            "the address, type tags or an argument run past the end of the message, or a type is unknown");
    }
    const auto& received = messages.front();
    return OSCMessage{received.AddressPattern(), oscArguments(received)};
}

std::size_t messageSize(const OSCMessage& message) {
    std::size_t size = padded(message.address.size() + 1) + padded(message.arguments.size() + 2);
    for (const auto& argument : message.arguments) {
        size += argument.bytes.size();
    }
    return size;
}

[[noreturn]] void badArgument(const OSCArgument& argument) {
    throw std::invalid_argument(fmt::format("OSC argument of type '{}' with {} bytes", argument.typeTag, argument.bytes.size()));
}

void writeArgument(osc::OutboundPacketStream& stream, const OSCArgument& argument) {
    const auto& b = argument.bytes;
    const auto expect = [&](std::size_t size) {
        if (b.size() != size) {
            badArgument(argument);
        }
    };
    if (argument.typeTag.size() != 1) {
        badArgument(argument);
    }
    switch (argument.typeTag[0]) {
    case osc::TRUE_TYPE_TAG: expect(0); stream << true; break;
    case osc::FALSE_TYPE_TAG: expect(0); stream << false; break;
    case osc::NIL_TYPE_TAG: expect(0); stream << osc::OscNil; break;
    case osc::INFINITUM_TYPE_TAG: expect(0); stream << osc::Infinitum; break;
    case osc::ARRAY_BEGIN_TYPE_TAG: expect(0); stream << osc::BeginArray; break;
    case osc::ARRAY_END_TYPE_TAG: expect(0); stream << osc::EndArray; break;
    case osc::INT32_TYPE_TAG:
        expect(4);
        stream << static_cast<osc::int32>(static_cast<std::uint32_t>(readBigEndian(b, 4)));
        break;
    case osc::FLOAT_TYPE_TAG: {
        expect(4);
        const auto bits = static_cast<std::uint32_t>(readBigEndian(b, 4));
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        stream << value;
        break;
    }
    case osc::CHAR_TYPE_TAG: expect(4); stream << static_cast<char>(b[3]); break;
    case osc::RGBA_COLOR_TYPE_TAG:
        expect(4);
        stream << osc::RgbaColor(static_cast<osc::uint32>(readBigEndian(b, 4)));
        break;
    case osc::MIDI_MESSAGE_TYPE_TAG:
        expect(4);
        stream << osc::MidiMessage(static_cast<osc::uint32>(readBigEndian(b, 4)));
        break;
    case osc::INT64_TYPE_TAG: expect(8); stream << static_cast<osc::int64>(readBigEndian(b, 8)); break;
    case osc::TIME_TAG_TYPE_TAG: expect(8); stream << osc::TimeTag(readBigEndian(b, 8)); break;
    case osc::DOUBLE_TYPE_TAG: {
        expect(8);
        const auto bits = readBigEndian(b, 8);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        stream << value;
        break;
    }
    case osc::STRING_TYPE_TAG:
    case osc::SYMBOL_TYPE_TAG: {
        const void* nul = b.empty() ? nullptr : std::memchr(b.data(), 0, b.size());
        if (!nul || padded(static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - b.data()) + 1) != b.size()) {
            badArgument(argument);
        }
        const char* text = reinterpret_cast<const char*>(b.data());
        if (argument.typeTag[0] == osc::STRING_TYPE_TAG) {
            stream << text;
        } else {
            stream << osc::Symbol(text);
        }
        break;
    }
    case osc::BLOB_TYPE_TAG: {
        if (b.size() < 4) {
            badArgument(argument);
        }
        const auto size = readBigEndian(b, 4);
        if (4 + padded(size) != b.size()) {
            badArgument(argument);
        }
        stream << osc::Blob(b.data() + 4, static_cast<osc::osc_bundle_element_size_t>(size));
        break;
    }
    default:
        badArgument(argument);
    }
}

void writePacket(osc::OutboundPacketStream& stream, const OSCPacket& packet) {
    if (const auto* bundle = packet.bundle()) {
        stream << osc::BeginBundle(bundle->timeTag.raw());
        for (const auto& element : bundle->elements) {
            writePacket(stream, element);
        }
        stream << osc::EndBundle;
        return;
    }
    const auto& message = *packet.message();
    stream << osc::BeginMessage(message.address.c_str());
    for (const auto& argument : message.arguments) {
        writeArgument(stream, argument);
    }
    stream << osc::EndMessage;
}

void flattenInto(const OSCBundle& bundle, std::vector<OSCMessage>& out) {
    for (const auto& element : bundle.elements) {
        if (const auto* message = element.message()) {
            out.push_back(*message);
        } else {
            flattenInto(*element.bundle(), out);
        }
    }
}

OSCArgument make(char tag, std::vector<std::uint8_t> bytes = {}) { return OSCArgument{std::string(1, tag), std::move(bytes)}; }

bool hasTag(const OSCArgument& argument, char tag, std::size_t size) {
    return argument.typeTag.size() == 1 && argument.typeTag[0] == tag && argument.bytes.size() == size;
}

} // namespace

bool operator==(const OSCBundle& lhs, const OSCBundle& rhs) {
    return lhs.timeTag == rhs.timeTag && lhs.elements == rhs.elements;
}

std::vector<OSCMessage> OSCBundle::flattenedMessages() const {
    std::vector<OSCMessage> messages;
    flattenInto(*this, messages);
    return messages;
}

std::size_t OSCBundle::encodedSize() const {
    std::size_t size = 16; // "#bundle\0" and the time tag
    for (const auto& element : elements) {
        size += 4 + element.encodedSize();
    }
    return size;
}

std::size_t OSCPacket::encodedSize() const {
    if (const auto* b = bundle()) {
        return b->encodedSize();
    }
    return messageSize(*message());
}

OSCPacket decodeOSCPacket(std::span<const std::uint8_t> bytes) {
    try {
        return decodeElement(reinterpret_cast<const char*>(bytes.data()), bytes.size(), 1);
    } catch (const OSCParseError&) {
        throw;
    } catch (const osc::Exception& error) {
        throw OSCParseError(OSCParseError::Kind::malformedMessage, error.what());
    }
}

std::vector<std::uint8_t> encodeOSCPacket(const OSCPacket& packet) {
    const std::size_t size = packet.encodedSize();
    if (size > maximumOSCPacketSize) {
        throw std::length_error(fmt::format("OSC packet of {} bytes is larger than {}", size, maximumOSCPacketSize));
    }
    // oscpack reserves room for type tags while a message is open; give it slack.
    std::vector<char> buffer(size + 64);
    osc::OutboundPacketStream stream(buffer.data(), buffer.size());
    try {
        writePacket(stream, packet);
    } catch (const osc::Exception& error) {
        throw std::invalid_argument(error.what());
    }
    const auto* begin = reinterpret_cast<const std::uint8_t*>(stream.Data());
    return std::vector<std::uint8_t>(begin, begin + stream.Size());
}

namespace OSCArguments {

OSCArgument int32(std::int32_t value) {
    std::vector<std::uint8_t> bytes;
    appendBigEndian(bytes, static_cast<std::uint32_t>(value), 4);
    return make(osc::INT32_TYPE_TAG, std::move(bytes));
}

OSCArgument float32(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::vector<std::uint8_t> bytes;
    appendBigEndian(bytes, bits, 4);
    return make(osc::FLOAT_TYPE_TAG, std::move(bytes));
}

OSCArgument string(std::string_view text) {
    // A NUL inside would end the text on the wire; keep what a peer would read.
    text = text.substr(0, text.find('\0'));
    std::vector<std::uint8_t> bytes;
    appendPadded(bytes, text.data(), text.size());
    if (text.size() % 4 == 0) {
        bytes.insert(bytes.end(), 4, 0);
    }
    return make(osc::STRING_TYPE_TAG, std::move(bytes));
}

OSCArgument blob(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> bytes;
    appendBigEndian(bytes, static_cast<std::uint32_t>(data.size()), 4);
    appendPadded(bytes, data.data(), data.size());
    return make(osc::BLOB_TYPE_TAG, std::move(bytes));
}

OSCArgument int64(std::int64_t value) {
    std::vector<std::uint8_t> bytes;
    appendBigEndian(bytes, static_cast<std::uint64_t>(value), 8);
    return make(osc::INT64_TYPE_TAG, std::move(bytes));
}

OSCArgument float64(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::vector<std::uint8_t> bytes;
    appendBigEndian(bytes, bits, 8);
    return make(osc::DOUBLE_TYPE_TAG, std::move(bytes));
}

OSCArgument boolean(bool value) { return make(value ? osc::TRUE_TYPE_TAG : osc::FALSE_TYPE_TAG); }

OSCArgument nil() { return make(osc::NIL_TYPE_TAG); }

OSCArgument timeTag(OSCTimeTag value) {
    std::vector<std::uint8_t> bytes;
    appendBigEndian(bytes, value.raw(), 8);
    return make(osc::TIME_TAG_TYPE_TAG, std::move(bytes));
}

std::optional<std::int32_t> asInt32(const OSCArgument& argument) {
    if (!hasTag(argument, osc::INT32_TYPE_TAG, 4)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(readBigEndian(argument.bytes, 4)));
}

std::optional<float> asFloat32(const OSCArgument& argument) {
    if (!hasTag(argument, osc::FLOAT_TYPE_TAG, 4)) {
        return std::nullopt;
    }
    const auto bits = static_cast<std::uint32_t>(readBigEndian(argument.bytes, 4));
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::optional<std::string> asString(const OSCArgument& argument) {
    if (argument.typeTag != "s" && argument.typeTag != "S") {
        return std::nullopt;
    }
    const auto& b = argument.bytes;
    const void* nul = b.empty() ? nullptr : std::memchr(b.data(), 0, b.size());
    if (!nul) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(b.data()), static_cast<const std::uint8_t*>(nul) - b.data());
}

std::optional<std::vector<std::uint8_t>> asBlob(const OSCArgument& argument) {
    if (argument.typeTag != "b" || argument.bytes.size() < 4) {
        return std::nullopt;
    }
    const auto size = readBigEndian(argument.bytes, 4);
    if (size > argument.bytes.size() - 4) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(argument.bytes.begin() + 4, argument.bytes.begin() + 4 + static_cast<std::ptrdiff_t>(size));
}

std::optional<std::int64_t> asInt64(const OSCArgument& argument) {
    if (!hasTag(argument, osc::INT64_TYPE_TAG, 8)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(readBigEndian(argument.bytes, 8));
}

std::optional<double> asFloat64(const OSCArgument& argument) {
    if (!hasTag(argument, osc::DOUBLE_TYPE_TAG, 8)) {
        return std::nullopt;
    }
    const auto bits = readBigEndian(argument.bytes, 8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::optional<bool> asBoolean(const OSCArgument& argument) {
    if (hasTag(argument, osc::TRUE_TYPE_TAG, 0)) {
        return true;
    }
    if (hasTag(argument, osc::FALSE_TYPE_TAG, 0)) {
        return false;
    }
    return std::nullopt;
}

} // namespace OSCArguments

} // namespace kestrin
