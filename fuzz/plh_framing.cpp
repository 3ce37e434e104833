// Feeds a byte stream to the packet-length framer in pieces whose sizes come
// from the input, then decodes every frame as the TCP transport does.
#include "models/network/osc/OSCPacket.h"
#include "models/network/transport/OSCStreamFramer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t chunk = 1 + data[0] % 64;
    const std::vector<std::uint8_t> stream(data + 1, data + size);
    kestrin::OSCPacketLengthFramer framer;
    const auto decode = [](std::span<const std::uint8_t> frame) {
        if (frame.empty() || frame.size() > kestrin::OSCStreamFramer::maximumFrameSize) {
            std::abort();
        }
        try {
            (void)kestrin::decodeOSCPacket(frame);
        } catch (const kestrin::OSCParseError&) {
        }
    };
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        framer.feed(std::span<const std::uint8_t>(stream.data() + at, std::min(chunk, stream.size() - at)), decode);
    }
    return 0;
}
