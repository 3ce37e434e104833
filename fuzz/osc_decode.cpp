// Decodes one datagram or frame as the OSC connections do with network
// input; whatever decodes must encode and decode again to the same value.
#include "models/network/osc/OSCPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A private copy, so reads past the end are caught by the sanitizer.
    const std::vector<std::uint8_t> buffer(data, data + size);
    try {
        const auto packet = kestrin::decodeOSCPacket(buffer);
        const auto bytes = kestrin::encodeOSCPacket(packet);
        if (bytes.size() != packet.encodedSize() || !(kestrin::decodeOSCPacket(bytes) == packet)) {
            std::abort();
        }
        if (const auto* bundle = packet.bundle()) {
            (void)bundle->flattenedMessages();
        }
    } catch (const kestrin::OSCParseError&) {
    }
    return 0;
}
