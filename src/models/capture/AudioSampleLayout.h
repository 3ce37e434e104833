#pragma once

#include "models/capture/AudioSampleBuffer.h"
#include "models/capture/CaptureFormat.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

namespace kestrin {

// Where each channel's samples are and how to read and write them, worked out
// once from a linear PCM stream description.
struct AudioSampleLayout {
    // Why a buffer cannot be laid out or rendered; the message is for logs.
    struct LayoutError {
        enum class Kind {
            notLinearPCM,                  // formatID
            unalignedFrameSize,            // bytes per frame, channels per buffer
            unsupportedContainer,          // container bytes, bits per channel
            unsupportedFloatWidth,         // bits per channel
            audioBufferListUnavailable,    // status
            channelMapMismatch,            // map entries, channel count
            mappedChannelNotDelivered,     // channel index, delivered count
            unsupportedChannelArrangement, // buffers, channels per buffer
            formatDescriptionUnavailable,
            unsupportedSampleType,
            noChannels,
            frameSizeNotReported,
        };
        Kind kind;
        std::int64_t first = 0;
        std::int64_t second = 0;

        QString message() const;
        friend bool operator==(const LayoutError&, const LayoutError&) = default;
    };

    // The fields of a description that say which format was seen.
    struct Signature {
        double sampleRate = 0;
        std::uint32_t formatID = 0;
        std::uint32_t formatFlags = 0;
        std::uint32_t bytesPerFrame = 0;
        std::uint32_t channelsPerFrame = 0;
        std::uint32_t bitsPerChannel = 0;

        explicit Signature(const AudioStreamBasicDescription& description);
        Signature() = default;
        // Whether a layout can be made for the format it names.
        bool isSupported() const;
        // "2 ch, 48000 Hz, 32-bit float in 8 bytes per frame (packed, low-aligned,
        // little-endian, interleaved)", with the rate in the C locale for logs.
        QString summary() const;
        friend bool operator==(const Signature&, const Signature&) = default;
    };

    std::int64_t channels = 0;
    bool interleaved = true;
    std::int64_t channelsPerBuffer = 0;
    std::int64_t containerBytes = 0;
    std::int64_t bytesPerFrame = 0;
    std::int64_t validBits = 0;
    bool isFloat = false;
    bool alignedHigh = false;
    bool bigEndian = false;
    float fullScale = 0;
    std::int32_t maximumInteger = 0;
    std::int32_t minimumInteger = 0;
    float maximumIntegerAsFloat = 0;
    float minimumIntegerAsFloat = 0;
    std::int32_t shiftToTop = 0;
    std::int32_t shiftToValue = 0;
    std::int32_t shiftWithinContainer = 0;
    std::uint32_t validBitsMask = 0;

    // The level of silence, of a buffer without samples and of a mean that
    // is not a number: minus infinity, which the meters draw as empty.
    static constexpr float silenceLevel = -std::numeric_limits<float>::infinity();

    static std::variant<AudioSampleLayout, LayoutError> make(const AudioStreamBasicDescription& description);

    // One sample as a float: integers in -1.0 ... just below 1.0.
    float readSample(const std::byte* sample) const;
    // An integer value written at its place in the container, in the layout's byte order.
    void writeInteger(std::byte* sample, std::int32_t value) const;

    // The sum of squares of each channel's gain-scaled samples over at most
    // frameCount frames; a sample that is not a number or infinite makes its
    // channel's sum so, and its level silence.
    std::vector<double> scanPeaks(const AudioBufferList& list, std::int64_t frameCount,
                                  const std::vector<float>& gains) const;
    // One mean-power level in dB full scale per channel, after the gains
    // (missing or non-finite gains are 1.0).
    static std::variant<std::vector<float>, LayoutError> channelPeakLevels(const AudioSampleBuffer& buffer,
                                                                           const std::vector<float>& gains);

    friend bool operator==(const AudioSampleLayout&, const AudioSampleLayout&) = default;
};

} // namespace kestrin
