#pragma once
// Reading one channel of a linear-PCM buffer as Float samples, and the gate
// that silences everything far below the loudest sample seen.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tamsel {

// The layout of an audio stream, with the flag values of the platform's
// stream descriptions so that a caller copies its own fields across.
struct AudioStreamDescription {
    enum Flags : std::uint32_t {
        isFloat = 0x1,
        isBigEndian = 0x2,
        isSignedInteger = 0x4,
        isPacked = 0x8,
        isAlignedHigh = 0x10,
        isNonInterleaved = 0x20,
    };
    static constexpr std::uint32_t linearPCM = 0x6C70636D; // 'lpcm'

    double sampleRate = 0;
    std::uint32_t formatID = linearPCM;
    std::uint32_t formatFlags = 0;
    std::uint32_t bytesPerPacket = 0;
    std::uint32_t framesPerPacket = 1;
    std::uint32_t bytesPerFrame = 0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 0;
};

// One delivered run of samples. The byte views are not owned: they must stay
// valid for the call that reads them.
struct AudioSampleBuffer {
    std::optional<AudioStreamDescription> format; // none: no format description
    std::vector<std::span<const std::byte>> buffers; // one when interleaved, one per channel when not
    // A source's failure to hand over its samples; 0 when they are readable.
    std::int32_t bufferListStatus = 0;
};

struct AudioBufferError {
    enum class Case {
        channelOutOfRange,
        unalignedFrameSize,
        getAudioBufferListOSStatus,
        formatDescriptionNotAvailable,
        unexpectedNumberOfBitsPerChannel,
        unexpectedNumberOfVolumes,
        frameSizeNotReported,
        notLinearPCM,
        unsupportedSampleType,
    };
    Case kind = Case::formatDescriptionNotAvailable;
    // channelOutOfRange: channel, channel count; unalignedFrameSize: bytes
    // per frame, channel count; getAudioBufferListOSStatus: the status.
    std::int64_t first = 0;
    std::int64_t second = 0;

    static AudioBufferError channelOutOfRange(std::int64_t channel, std::int64_t count) { return {Case::channelOutOfRange, channel, count}; }
    static AudioBufferError unalignedFrameSize(std::int64_t bytes, std::int64_t count) { return {Case::unalignedFrameSize, bytes, count}; }
    static AudioBufferError getAudioBufferListOSStatus(std::int32_t status) { return {Case::getAudioBufferListOSStatus, status, 0}; }
    static AudioBufferError of(Case kind) { return {kind, 0, 0}; }

    std::string localizedDescription() const;
    friend bool operator==(const AudioBufferError&, const AudioBufferError&) = default;
};

// The validated format of one sample buffer.
struct AudioBufferFormat {
    int channels = 0;
    bool isInterleaved = true;
    int bytesPerSample = 0;
    int bytesPerFrame = 0;
    int bitsPerChannel = 0;
    bool isFloat = false;
    bool isAlignedHigh = false;
    bool isBigEndian = false;

    // Throws AudioBufferError.
    explicit AudioBufferFormat(const AudioStreamDescription& streamDescription);
};

// One Float per audio frame of the buffer's zero-based `channel`. Throws AudioBufferError.
std::vector<float> channelSamples(int channel, const AudioSampleBuffer& buffer);
// Throws AudioBufferError (channelOutOfRange).
std::vector<float> extractChannelSamples(const AudioBufferFormat& format,
                                         std::span<const std::span<const std::byte>> bufferList, int channel);

class AudioGate {
public:
    explicit AudioGate(float gateValueInDecibels) : gateValueInDecibels_(gateValueInDecibels) {}

    // The threshold relative to the peak; may be changed from any thread.
    float gateValueInDecibels() const { return gateValueInDecibels_.load(std::memory_order_relaxed); }
    void setGateValueInDecibels(float value) { gateValueInDecibels_.store(value, std::memory_order_relaxed); }
    float maximumAbsoluteObservedAmplitude() const { return maximumAbsoluteObservedAmplitude_.load(std::memory_order_relaxed); }
    // The decoder's reset clears the peak from whichever thread resets it.
    void setMaximumAbsoluteObservedAmplitude(float value) { maximumAbsoluteObservedAmplitude_.store(value, std::memory_order_relaxed); }

    // Samples quieter than the threshold become exactly zero.
    std::vector<float> gate(std::vector<float> samples);

private:
    std::atomic<float> gateValueInDecibels_;
    std::atomic<float> maximumAbsoluteObservedAmplitude_{0};
};

} // namespace tamsel
