// Decodes one datagram or frame as the OSC connections do with network
// input: the view decoder checks it and walks every argument in place; what
// it accepts must copy, encode and decode again to the same value, and what
// it refuses the owning decoder refuses with the same kind.
#include "models/network/osc/OSCPacket.h"
#include "models/network/osc/OSCPacketView.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::size_t walk(const kestrin::OSCPacketView& packet) {
    std::size_t bytes = 0;
    if (packet.isBundle()) {
        for (const auto element : packet.bundle()) bytes += walk(element);
        return bytes;
    }
    const auto message = packet.message();
    bytes += message.addressPattern().size();
    for (const auto argument : message) {
        bytes += argument.bytes().size();
        if (const auto text = argument.asString()) bytes += text->size();
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A private copy, so reads past the end are caught by the sanitizer.
    const std::vector<std::uint8_t> buffer(data, data + size);
    kestrin::OSCDecodeFailure failure;
    const auto view = kestrin::viewOSCPacket(buffer, &failure);
    try {
        const auto packet = kestrin::decodeOSCPacket(buffer);
        if (!view) std::abort();
        (void)walk(*view);
        if (!(view->toPacket() == packet)) std::abort();
        const auto bytes = kestrin::encodeOSCPacket(packet);
        if (bytes.size() != packet.encodedSize() || !(kestrin::decodeOSCPacket(bytes) == packet)) {
            std::abort();
        }
        if (const auto* bundle = packet.bundle()) {
            (void)bundle->flattenedMessages();
        }
    } catch (const kestrin::OSCParseError& error) {
        if (view || error.kind() != failure.kind) std::abort();
    }
    return 0;
}
