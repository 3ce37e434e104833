#include "models/network/osc/OSCPacket.h"

#include "models/network/osc/OSCPacketView.h"

#include <oscpack/osc/OscException.h>
#include <oscpack/osc/OscOutboundPacketStream.h>

#include <fmt/format.h>

#include <cstring>
#include <stdexcept>

namespace kestrin {

namespace {

std::size_t padded(std::size_t size) { return (size + 3) & ~std::size_t(3); }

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
    OSCDecodeFailure failure;
    const auto view = viewOSCPacket(bytes, &failure);
    if (!view) throw failure.error();
    return view->toPacket();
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
