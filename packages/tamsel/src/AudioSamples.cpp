/*
 * Turns the raw bytes of a linear PCM buffer into one channel's float samples, and separately
 * silences the quiet parts of such samples. channelSamples is the entry point for reading: it
 * builds an AudioBufferFormat, whose constructor throws on layouts the extraction can't read, then
 * checks the channel and the buffer list status before calling extractChannelSamples. That order
 * matters because the extraction relies on the checked sizes for its shifts and offsets.
 * AudioGate::gate takes float samples by value, and the loudest amplitude it has met carries over
 * from one call to the next.
 */
#include "tamsel/AudioSamples.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tamsel {

std::string AudioBufferError::localizedDescription() const {
    switch (kind) {
    case Case::channelOutOfRange:
        // The stored channel is zero-based and the message one-based, so a stored 0 reads as
        // channel 1.
        return "Audio channel " + std::to_string(first + 1) + " is not available in an audio buffer of " +
               std::to_string(second) + " channels";
    case Case::unalignedFrameSize:
        return "Audio buffer frame of " + std::to_string(first) + " bytes does not divide into " +
               std::to_string(second) + " channels";
    case Case::getAudioBufferListOSStatus:
        return "Unexpected OSStatus getting audio buffer list: " + std::to_string(first);
    case Case::formatDescriptionNotAvailable:
        return "Audio buffer format description not available";
    case Case::unexpectedNumberOfBitsPerChannel:
        return "Audio buffer has unexpected number of bits per channel";
    case Case::unexpectedNumberOfVolumes:
        return "Unexpected number of volumes in audio buffer";
    case Case::frameSizeNotReported:
        return "Audio buffer reports no frame size";
    case Case::notLinearPCM:
        return "Audio buffer is not linear PCM";
    case Case::unsupportedSampleType:
        return "Audio buffer samples are neither floating point nor signed integer";
    }
    // A kind that matches no case gives an empty string.
    return {};
}

// Throws before any field is set from the description. The zero checks come first because the
// divisor below is the channel count, and a zero would make the remainder undefined.
AudioBufferFormat::AudioBufferFormat(const AudioStreamDescription& description) {
    using Flags = AudioStreamDescription::Flags;
    if (description.formatID != AudioStreamDescription::linearPCM) {
        throw AudioBufferError::of(AudioBufferError::Case::notLinearPCM);
    }
    if ((description.formatFlags & (Flags::isFloat | Flags::isSignedInteger)) == 0) {
        throw AudioBufferError::of(AudioBufferError::Case::unsupportedSampleType);
    }
    if (description.channelsPerFrame == 0) {
        throw AudioBufferError::of(AudioBufferError::Case::formatDescriptionNotAvailable);
    }
    if (description.bytesPerFrame == 0) {
        throw AudioBufferError::of(AudioBufferError::Case::frameSizeNotReported);
    }
    bool nonInterleaved = (description.formatFlags & Flags::isNonInterleaved) != 0;
    // Without interleaving each buffer holds one channel, so its frame is a single sample.
    // Interleaved 16-bit stereo has 4 bytes per frame and divisor 2, giving 2 bytes per sample.
    std::uint32_t divisor = nonInterleaved ? 1 : description.channelsPerFrame;
    if (description.bytesPerFrame % divisor != 0) {
        throw AudioBufferError::unalignedFrameSize(description.bytesPerFrame, divisor);
    }
    std::uint32_t sampleBytes = description.bytesPerFrame / divisor;
    bool floatFormat = (description.formatFlags & Flags::isFloat) != 0;
    // Leaves 1 to 32 valid bits inside a container of at most 4 bytes, which keeps the later
    // shifts between 0 and 31. 24 bits in 4 bytes pass, 24 bits in 2 bytes throw. Testing
    // sampleBytes > 4 before the multiplication keeps the product from wrapping.
    if (description.bitsPerChannel == 0 || sampleBytes > 4 || sampleBytes * 8 < description.bitsPerChannel ||
        (floatFormat && description.bitsPerChannel != 32)) {
        throw AudioBufferError::of(AudioBufferError::Case::unexpectedNumberOfBitsPerChannel);
    }
    // Every count is now small: at most 4 bytes per sample, a checked channel count.
    channels = static_cast<int>(std::min<std::uint32_t>(description.channelsPerFrame, 1u << 30));
    isInterleaved = !nonInterleaved;
    bytesPerSample = static_cast<int>(sampleBytes);
    bytesPerFrame = static_cast<int>(std::min<std::uint32_t>(description.bytesPerFrame, 1u << 30));
    bitsPerChannel = static_cast<int>(description.bitsPerChannel);
    isFloat = floatFormat;
    isAlignedHigh = (description.formatFlags & Flags::isAlignedHigh) != 0;
    isBigEndian = (description.formatFlags & Flags::isBigEndian) != 0;
}

// Interleaved data comes from the first buffer at an offset within each frame, other data from the
// channel's own buffer at offset 0. An empty list of interleaved buffers, null data or less than
// one frame gives an empty result. For interleaved data the channel must already be known to be
// non-negative, which channelSamples checks.
std::vector<float> extractChannelSamples(const AudioBufferFormat& format,
                                         std::span<const std::span<const std::byte>> bufferList, int channel) {
    std::span<const std::byte> buffer;
    std::size_t start = 0;
    if (format.isInterleaved) {
        if (bufferList.empty()) {
            return {};
        }
        buffer = bufferList.front();
        // Channel 1 of 16-bit stereo starts at byte 2 and then advances 4 bytes per frame.
        start = static_cast<std::size_t>(channel) * static_cast<std::size_t>(format.bytesPerSample);
    } else {
        if (channel < 0 || static_cast<std::size_t>(channel) >= bufferList.size()) {
            throw AudioBufferError::channelOutOfRange(channel, static_cast<std::int64_t>(bufferList.size()));
        }
        buffer = bufferList[static_cast<std::size_t>(channel)];
    }
    if (buffer.data() == nullptr || format.bytesPerFrame <= 0) {
        return {};
    }
    const auto stride = static_cast<std::size_t>(format.bytesPerFrame);
    const auto sampleBytes = static_cast<std::size_t>(format.bytesPerSample);
    // The division drops a partial last frame: 10 bytes at a stride of 4 give 2 frames.
    std::size_t frames = buffer.size() / stride;
    // The channel's bytes must lie inside the frame; a stream that claims
    // more channels than its frames hold gives nothing rather than reading past it.
    if (frames == 0 || start + sampleBytes > stride) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    // The left shift brings the sample's top valid bit to bit 31. High-aligned samples already
    // fill the top of their container, so only the container's width counts: 24 bits in 4 bytes
    // shift left by 0 when aligned high and by 8 otherwise, then right by 8 in both cases.
    const int shiftLeft = 32 - (format.isAlignedHigh ? 8 * format.bytesPerSample : format.bitsPerChannel);
    const int shiftRight = 32 - format.bitsPerChannel;
    // Maps full scale to -1 up to just below 1: for 16 bits the factor is 1/32768, so -32768
    // becomes -1.
    const float scale = 1.0f / static_cast<float>(std::uint64_t{1} << (format.bitsPerChannel - 1));
    std::vector<float> samples(frames);
    if (format.isFloat && !format.isBigEndian && sampleBytes == 4 && format.bitsPerChannel == 32) {
        // The usual case, a 32-bit float in the machine's order: copied as it stands.
        static_assert(std::endian::native == std::endian::little);
        // A stride of 4 means start is 0, since the check above requires start + 4 to fit in the
        // stride. The samples are then contiguous and one copy takes them all.
        if (stride == 4) {
            std::memcpy(samples.data(), bytes + start, frames * 4);
        } else {
            // memcpy is used because the source bytes need not be aligned for a float.
            for (std::size_t i = 0; i < frames; ++i) std::memcpy(&samples[i], bytes + start + i * stride, 4);
        }
        return samples;
    }
    for (std::size_t i = 0; i < frames; ++i) {
        const unsigned char* sample = bytes + start + i * stride;
        std::uint32_t word = 0;
        for (std::size_t b = 0; b < sampleBytes; ++b) {
            // Takes the most significant byte first, so little-endian samples are walked
            // backwards: bytes 34 12 give 0x1234.
            word = (word << 8) | sample[format.isBigEndian ? b : sampleBytes - 1 - b];
        }
        if (format.isFloat) {
            samples[i] = std::bit_cast<float>(word);
        } else {
            // Shifting left drops bits above the sample and puts its sign at bit 31; the signed
            // shift right then extends the sign and drops padding below. For 16 bits, 0xFFFE
            // becomes 0xFFFE0000 and then -2.
            auto value = static_cast<std::int32_t>(word << shiftLeft) >> shiftRight;
            samples[i] = static_cast<float>(value) * scale;
        }
    }
    return samples;
}

std::vector<float> channelSamples(int channel, const AudioSampleBuffer& buffer) {
    if (!buffer.format) {
        throw AudioBufferError::of(AudioBufferError::Case::formatDescriptionNotAvailable);
    }
    AudioBufferFormat format(*buffer.format);
    if (channel < 0 || channel >= format.channels) {
        throw AudioBufferError::channelOutOfRange(channel, format.channels);
    }
    if (buffer.bufferListStatus != 0) {
        throw AudioBufferError::getAudioBufferListOSStatus(buffer.bufferListStatus);
    }
    return extractChannelSamples(format, buffer.buffers, channel);
}

// Zeroes samples quieter than a threshold set relative to the loudest amplitude observed so far.
// It needs two passes, because this buffer's own peak can raise the threshold for its first
// samples.
std::vector<float> AudioGate::gate(std::vector<float> samples) {
    // A non-finite sample is a broken sample, not a loud one: as the peak it
    // would shut the gate until the next reset.
    float peak = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    {
        // Four at a time: the exponent of an infinity or a NaN is all ones.
        const __m128i exponent = _mm_set1_epi32(0x7f800000);
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        __m128 peaks = _mm_setzero_ps();
        for (; i + 4 <= samples.size(); i += 4) {
            const __m128 four = _mm_loadu_ps(samples.data() + i);
            const __m128 broken =
                _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(four), exponent), exponent));
            // Lanes marked broken become zero and are written back, so the second pass sees only
            // finite samples.
            const __m128 kept = _mm_andnot_ps(broken, four);
            _mm_storeu_ps(samples.data() + i, kept);
            peaks = _mm_max_ps(_mm_and_ps(kept, magnitude), peaks);
        }
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, peaks);
        for (const float lane : lanes) peak = std::max(peak, lane);
    }
#endif
    // Handles the up to three samples left over, or all of them without SSE2.
    for (; i < samples.size(); ++i) {
        float& sample = samples[i];
        const bool finite = (std::bit_cast<std::uint32_t>(sample) & 0x7f800000u) != 0x7f800000u;
        sample = finite ? sample : 0.0f;
        peak = std::max(peak, std::fabs(sample));
    }
    float maximum = maximumAbsoluteObservedAmplitude();
    // The maximum is only raised here, so a quiet buffer after a loud one is still judged against
    // the loud one.
    if (maximum < peak) {
        maximum = peak;
        setMaximumAbsoluteObservedAmplitude(maximum);
    }
    // Converts decibels to an amplitude ratio: -20 dB is 0.1, so a maximum of 0.5 gives a
    // threshold of 0.05.
    const float threshold = maximum * std::pow(10.0f, gateValueInDecibels() / 20.0f);
    i = 0;
#if defined(__SSE2__)
    {
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 limit = _mm_set1_ps(threshold);
        for (; i + 4 <= samples.size(); i += 4) {
            const __m128 four = _mm_loadu_ps(samples.data() + i);
            // The comparison is strict: a sample exactly at the threshold is kept, here and in the
            // scalar loop below.
            const __m128 quiet = _mm_cmplt_ps(_mm_and_ps(four, magnitude), limit);
            _mm_storeu_ps(samples.data() + i, _mm_andnot_ps(quiet, four));
        }
    }
#endif
    for (; i < samples.size(); ++i) {
        samples[i] = std::fabs(samples[i]) < threshold ? 0.0f : samples[i];
    }
    return samples;
}

} // namespace tamsel
