#include "models/network/osc/OSCPacket.h"

#include "models/network/osc/OSCHelpers.h"

#include <oscpack/osc/OscException.h>
#include <oscpack/osc/OscOutboundPacketStream.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <fmt/format.h>

#include <cstring>
#include <stdexcept>

namespace kestrin {

namespace {

std::size_t padded(std::size_t size) { return (size + 3) & ~std::size_t(3); }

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
        size += argument.encodedSize();
    }
    return size;
}

struct ArgumentWriter {
    osc::OutboundPacketStream& stream;

    void operator()(std::int32_t value) const { stream << static_cast<osc::int32>(value); }
    void operator()(float value) const { stream << value; }
    void operator()(const std::string& text) const { stream << text.c_str(); }
    void operator()(const OSCArgument::Blob& blob) const {
        // An empty vector may have no storage at all; oscpack copies from it anyway.
        const void* data = blob.empty() ? static_cast<const void*>("") : blob.data();
        stream << osc::Blob(data, static_cast<osc::osc_bundle_element_size_t>(blob.size()));
    }
    void operator()(std::int64_t value) const { stream << static_cast<osc::int64>(value); }
    void operator()(double value) const { stream << value; }
    void operator()(bool value) const { stream << value; }
    void operator()(OSCArgument::Nil) const { stream << osc::OscNil; }
    void operator()(OSCTimeTag value) const { stream << osc::TimeTag(value.raw()); }
    void operator()(const OSCArgument::Symbol& symbol) const { stream << osc::Symbol(symbol.text.c_str()); }
    void operator()(OSCArgument::Character value) const { stream << value.value; }
    void operator()(OSCArgument::RGBAColor value) const { stream << osc::RgbaColor(value.value); }
    void operator()(OSCArgument::MIDIMessage value) const { stream << osc::MidiMessage(value.value); }
    void operator()(OSCArgument::Infinitum) const { stream << osc::Infinitum; }
    void operator()(OSCArgument::ArrayBegin) const { stream << osc::BeginArray; }
    void operator()(OSCArgument::ArrayEnd) const { stream << osc::EndArray; }
};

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
        std::visit(ArgumentWriter{stream}, argument.value());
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
        // Only a size reckoned wrong would get here.
        throw std::length_error(error.what());
    }
    const auto* begin = reinterpret_cast<const std::uint8_t*>(stream.Data());
    return std::vector<std::uint8_t>(begin, begin + stream.Size());
}

} // namespace kestrin
