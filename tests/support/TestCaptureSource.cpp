/*
 * Builds synthetic pictures and sound in memory for tests. frame() fills the planes of a new pixel
 * buffer according to its format, audio() computes interleaved integer samples with a matching
 * format description and timing, and at() makes nanosecond time stamps that can be passed to
 * audio(). There is no shared state, so calls are independent of each other.
 */
#include "support/TestCaptureSource.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace kestrin::test {

PixelBufferRef TestCaptureSource::frame(std::int32_t width, std::int32_t height, PixelFormat format, Colour colour) {
    std::shared_ptr<PixelBuffer> buffer = PixelBuffer::make(width, height, format);
    // A buffer that could not be made is passed on as null, so callers asking for odd sizes or
    // formats need to check.
    if (!buffer) return nullptr;
    auto fill8 = [](const PixelBuffer::Plane& plane, std::uint8_t value) {
        // Rows start stride bytes apart but only rowBytes of each are written, so any padding at a
        // row's end is left alone.
        for (std::int64_t row = 0; row < plane.rows; ++row) std::memset(plane.data + row * plane.stride, value, static_cast<std::size_t>(plane.rowBytes));
    };
    auto fill16 = [](const PixelBuffer::Plane& plane, std::uint16_t value) {
        for (std::int64_t row = 0; row < plane.rows; ++row) {
            auto* words = reinterpret_cast<std::uint16_t*>(plane.data + row * plane.stride);
            for (std::int64_t i = 0; i < plane.rowBytes / 2; ++i) words[i] = value;
        }
    };
    switch (format) {
    case PixelFormat::nv12: {
        fill8(buffer->plane(0), colour.y);
        const auto& uv = buffer->plane(1);
        for (std::int64_t row = 0; row < uv.rows; ++row) {
            // Chroma is interleaved, U first, with one pair per step; the bound keeps the V write
            // inside the row.
            for (std::int64_t i = 0; i + 1 < uv.rowBytes; i += 2) {
                uv.data[row * uv.stride + i] = colour.u;
                uv.data[row * uv.stride + i + 1] = colour.v;
            }
        }
        break;
    }
    case PixelFormat::i420:
        fill8(buffer->plane(0), colour.y);
        fill8(buffer->plane(1), colour.u);
        fill8(buffer->plane(2), colour.v);
        break;
    case PixelFormat::yuv422p10:
        // Scales 8-bit values to 10 bits in the low end of each word: 16 becomes 64 and 128
        // becomes 512.
        fill16(buffer->plane(0), static_cast<std::uint16_t>(colour.y << 2));
        fill16(buffer->plane(1), static_cast<std::uint16_t>(colour.u << 2));
        fill16(buffer->plane(2), static_cast<std::uint16_t>(colour.v << 2));
        break;
    case PixelFormat::bgra:
    // Every byte is set, alpha included, which gives opaque white; colour is not used for these
    // formats.
    case PixelFormat::rgba: fill8(buffer->plane(0), 0xff); break;
    case PixelFormat::uyvy422: {
        const auto& packed = buffer->plane(0);
        for (std::int64_t row = 0; row < packed.rows; ++row) {
            // Four bytes, U Y V Y, describe two neighbouring pixels that share their chroma.
            for (std::int64_t i = 0; i + 3 < packed.rowBytes; i += 4) {
                std::uint8_t* p = packed.data + row * packed.stride + i;
                p[0] = colour.u;
                p[1] = colour.y;
                p[2] = colour.v;
                p[3] = colour.y;
            }
        }
        break;
    }
    }
    return buffer;
}

AudioSampleBufferRef TestCaptureSource::audio(std::int64_t frames, int channels, double sampleRate,
                                              MediaTime presentationTime, double frequency, std::int64_t firstSample,
                                              int bits) {
    auto buffer = std::make_shared<AudioSampleBuffer>();
    AudioStreamBasicDescription format;
    format.sampleRate = sampleRate;
    format.channelsPerFrame = static_cast<std::uint32_t>(channels);
    format.bitsPerChannel = static_cast<std::uint32_t>(bits);
    format.formatFlags = AudioStreamBasicDescription::isSignedInteger | AudioStreamBasicDescription::isPacked;
    const int bytes = bits / 8;
    // Samples are packed with no padding: 16-bit stereo takes 4 bytes a frame, 24-bit stereo takes
    // 6.
    format.bytesPerFrame = static_cast<std::uint32_t>(bytes * channels);
    format.bytesPerPacket = format.bytesPerFrame;
    buffer->format = format;
    buffer->sampleCount = frames;
    std::vector<std::byte> data(static_cast<std::size_t>(frames * channels * bytes));
    for (std::int64_t f = 0; f < frames; ++f) {
        // Time counts from firstSample, so consecutive buffers join without a jump in phase: after
        // 480 frames from 0, pass 480 for the next one.
        const double t = static_cast<double>(firstSample + f) / sampleRate;
        const double value = frequency > 0 ? 0.5 * std::sin(2 * std::numbers::pi * frequency * t) : 0.0;
        // The sine peaks at half of full scale. Any depth other than 16 is scaled as 24-bit.
        const auto sample = static_cast<std::int32_t>(std::lround(value * (bits == 16 ? 32767.0 : 8388607.0)));
        for (int c = 0; c < channels; ++c) {
            std::byte* p = data.data() + (f * channels + c) * bytes;
            // Low byte first: the 24-bit sample 0x123456 is stored as 56 34 12.
            for (int b = 0; b < bytes; ++b) p[b] = static_cast<std::byte>((sample >> (8 * b)) & 0xff);
        }
    }
    buffer->buffers.push_back(std::move(data));
    buffer->channelsPerBuffer.push_back(static_cast<std::uint32_t>(channels));
    AudioSampleTiming timing;
    // One timing entry covers the whole buffer: 480 frames at 48000 Hz last 480/48000, or 10 ms.
    // The rate becomes an integer timescale, so a fractional part is dropped.
    timing.duration = MediaTime{frames, static_cast<std::int32_t>(sampleRate)};
    timing.presentationTimeStamp = presentationTime;
    buffer->timing.push_back(timing);
    return buffer;
}

MediaTime TestCaptureSource::at(std::int64_t baseNanoseconds, double secondsLater) {
    // Rounded to the nearest nanosecond: base 1000 and 0.5 seconds give 500001000 on a timescale
    // of 1e9.
    return MediaTime{baseNanoseconds + static_cast<std::int64_t>(std::llround(secondsLater * 1e9)), 1'000'000'000};
}

} // namespace kestrin::test
