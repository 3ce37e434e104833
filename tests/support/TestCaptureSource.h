#pragma once

#include "models/capture/AudioSampleBuffer.h"
#include "models/capture/CaptureFormat.h"
#include "models/capture/PixelBuffer.h"

#include <cstdint>
#include <memory>

namespace kestrin::test {

// A capture source for engine tests: pictures and sound made in memory and
// stamped on the host clock, fed through the same buffers a camera and a
// sound-server source deliver.
class TestCaptureSource {
public:
    struct Colour {
        std::uint8_t y = 16, u = 128, v = 128; // BT.709 limited range
    };

    // A picture filled with one colour; luma in the top 8 bits for 10-bit formats.
    static PixelBufferRef frame(std::int32_t width, std::int32_t height, PixelFormat format, Colour colour);
    // Interleaved signed 16-bit samples: a sine at the given frequency, or silence.
    static AudioSampleBufferRef audio(std::int64_t frames, int channels, double sampleRate, MediaTime presentationTime,
                                      double frequency = 1000, std::int64_t firstSample = 0, int bits = 16);

    // Host-clock time, nanoseconds, offset from a base.
    static MediaTime at(std::int64_t baseNanoseconds, double secondsLater);
};

} // namespace kestrin::test
