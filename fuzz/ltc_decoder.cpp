// Any bytes as capture audio for the linear-timecode decoder: the first
// bytes pick the stream layout (rate, flags, bits, channels, planes) and the
// channel read, the rest are the samples. Whatever the layout, the decoder
// reports frames whose fields are in range and never crashes.
#include "families/ltc/model/LTCDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrin;
    if (size < 8) return 0;
    static const double rates[] = {0, 8000, 44100, 48000, 96000, 192000, -48000, 1e12};
    static const std::uint32_t bits[] = {0, 8, 16, 24, 32, 64, 12, 33};
    AudioStreamBasicDescription format;
    format.sampleRate = rates[data[0] & 7];
    format.formatFlags = data[1] & 0x3F;
    format.bitsPerChannel = bits[data[2] & 7];
    format.channelsPerFrame = data[3] & 0x0F;
    format.bytesPerFrame = data[4];
    format.bytesPerPacket = format.bytesPerFrame;
    if (data[5] & 0x80) format.formatID = 0x61616320; // not linear PCM
    const int channel = static_cast<int>(data[6] % 20) - 2;
    const std::size_t planes = 1 + (data[7] & 3);
    data += 8;
    size -= 8;

    std::size_t frames = 0;
    LTCDecoder decoder(
        [&](const LTCDecodedFrame& frame) {
            ++frames;
            // The most the frame's digits can say: two or three bits of tens and four of units.
            if (frame.hours > 45 || frame.minutes > 85 || frame.seconds > 85 || frame.frames > 45) std::abort();
            const auto message = linearTimecodeMessage(frame);
            if (message.f != frame.frames || message.sf) std::abort();
        },
        [](const std::string&) {});
    decoder.setAudioChannel(channel);
    AudioSampleBuffer buffer;
    buffer.format = format;
    const std::size_t each = size / planes;
    for (std::size_t p = 0; p < planes; ++p) {
        std::vector<std::byte> bytes(each);
        if (each) std::memcpy(bytes.data(), data + p * each, each);
        buffer.buffers.push_back(std::move(bytes));
        buffer.channelsPerBuffer.push_back(planes > 1 ? 1 : format.channelsPerFrame);
    }
    // Twice: the second pass reads the backlog the first one left.
    decoder.processSampleBuffer(buffer);
    decoder.processSampleBuffer(buffer);
    decoder.reset();
    decoder.processSampleBuffer(buffer);
    return 0;
}
