#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brellow {

// One camera format: a size, a media subtype and its frame-rate ranges.
struct CaptureVideoFormat {
    struct FrameRateRange {
        double minFrameRate = 0;
        double maxFrameRate = 0;
        friend bool operator==(const FrameRateRange&, const FrameRateRange&) = default;
    };
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t mediaSubType = 0; // four characters, first in the top byte ('420v')
    std::vector<FrameRateRange> frameRateRanges;

    // The subtype as four characters; a byte outside 32..126 reads "?".
    std::string mediaSubTypeText() const;
    friend bool operator==(const CaptureVideoFormat&, const CaptureVideoFormat&) = default;
};

constexpr std::uint32_t fourCharacterCode(const char (&code)[5]) {
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

} // namespace brellow

template <>
struct std::hash<brellow::CaptureVideoFormat> {
    std::size_t operator()(const brellow::CaptureVideoFormat& f) const noexcept {
        std::size_t h = std::hash<std::int64_t>{}(f.width) * 31 + std::hash<std::int64_t>{}(f.height);
        h = h * 31 + f.mediaSubType;
        for (const auto& r : f.frameRateRanges)
            h = h * 31 + std::hash<double>{}(r.minFrameRate) * 7 + std::hash<double>{}(r.maxFrameRate);
        return h;
    }
};
