// Feeds a byte stream to the SLIP framer in pieces whose sizes come from the
// input; every frame must stay within the limit, survive framing again and
// come out the same however the stream was cut.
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
    kestrin::OSCSLIPFramer framer;
    std::vector<std::vector<std::uint8_t>> frames;
    const auto keep = [&](std::span<const std::uint8_t> frame) {
        if (frame.empty() || frame.size() > kestrin::OSCStreamFramer::maximumFrameSize) {
            std::abort();
        }
        frames.emplace_back(frame.begin(), frame.end());
    };
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        framer.feed(std::span<const std::uint8_t>(stream.data() + at, std::min(chunk, stream.size() - at)), keep);
    }
    // What was cut out must come back unchanged through our own framing.
    kestrin::OSCSLIPFramer again;
    std::size_t index = 0;
    for (const auto& frame : frames) {
        again.feed(again.frame(frame), [&](std::span<const std::uint8_t> back) {
            if (!std::equal(back.begin(), back.end(), frame.begin(), frame.end())) {
                std::abort();
            }
            ++index;
        });
    }
    if (index != frames.size()) {
        std::abort();
    }
    // Where the stream was cut changes nothing.
    kestrin::OSCSLIPFramer whole;
    std::size_t same = 0;
    whole.feed(stream, [&](std::span<const std::uint8_t> frame) {
        if (same >= frames.size() || !std::equal(frame.begin(), frame.end(), frames[same].begin(), frames[same].end()))
            std::abort();
        ++same;
    });
    if (same != frames.size()) {
        std::abort();
    }
    return 0;
}
