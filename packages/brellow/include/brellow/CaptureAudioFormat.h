#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>

namespace brellow {

// The 40-byte stream description of an audio stream, field for field.
struct AudioStreamDescription {
    static constexpr std::uint32_t linearPCM = 0x6C70636D; // 'lpcm'
    static constexpr std::uint32_t isFloat = 0x1;
    static constexpr std::uint32_t isBigEndian = 0x2;
    static constexpr std::uint32_t isSignedInteger = 0x4;
    static constexpr std::uint32_t isPacked = 0x8;
    static constexpr std::uint32_t isAlignedHigh = 0x10;
    static constexpr std::uint32_t isNonMixable = 0x40;

    double sampleRate = 0;
    std::uint32_t formatID = linearPCM;
    std::uint32_t formatFlags = 0;
    std::uint32_t bytesPerPacket = 0;
    std::uint32_t framesPerPacket = 0;
    std::uint32_t bytesPerFrame = 0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 0;
    std::uint32_t reserved = 0;
    friend bool operator==(const AudioStreamDescription&, const AudioStreamDescription&) = default;
};

// A microphone format: rounded rate, bits, channels and the description's flags.
// Ordered by rate, then channels, then bits, then flags.
struct CaptureAudioFormat {
    std::int64_t sampleRate = 0;
    std::int64_t bitDepth = 0;
    std::int64_t channels = 0;
    std::uint32_t formatFlags = 0;

    // None unless linear PCM with a rate above 0 whose rounded value fits.
    static std::optional<CaptureAudioFormat> from(const AudioStreamDescription& description);

    friend bool operator==(const CaptureAudioFormat&, const CaptureAudioFormat&) = default;
    friend std::strong_ordering operator<=>(const CaptureAudioFormat& a, const CaptureAudioFormat& b) {
        if (auto c = a.sampleRate <=> b.sampleRate; c != 0)
            return c;
        if (auto c = a.channels <=> b.channels; c != 0)
            return c;
        if (auto c = a.bitDepth <=> b.bitDepth; c != 0)
            return c;
        return a.formatFlags <=> b.formatFlags;
    }
};

} // namespace brellow

template <>
struct std::hash<brellow::CaptureAudioFormat> {
    std::size_t operator()(const brellow::CaptureAudioFormat& f) const noexcept {
        return ((std::hash<std::int64_t>{}(f.sampleRate) * 31 + std::hash<std::int64_t>{}(f.bitDepth)) * 31 +
                std::hash<std::int64_t>{}(f.channels)) * 31 + f.formatFlags;
    }
};
