#pragma once

#include "brellow/CaptureDevices.h"
#include "brellow/CaptureVideoFormat.h"

#include <optional>
#include <vector>

namespace brellow {

// The first format of that size and subtype; a packed 4:2:2 one ('2vuy',
// 'yuvs') whose rows are not a multiple of 64 bytes is replaced by the first
// '420v' or '420f' of the same size when there is one. Its index, or none.
std::optional<std::size_t> chooseVideoFormat(const std::vector<CaptureVideoFormat>& formats, std::int64_t width,
                                             std::int64_t height, std::uint32_t mediaSubType);

// The duration of one frame at the rate, held to the format's ranges. Kept as
// an exact rational when the rate is a whole number or an NTSC rate (29.97
// is 1001/30000), so that the camera is sent the interval it lists; other
// rates at timescale 600. A rate outside every range is moved to the nearest
// end. None for a rate that is not above 0.
std::optional<FrameDuration> frameDurationForRate(double frameRate, const CaptureVideoFormat& format);

// Meter readings of interleaved samples, per channel, in decibels (0 is full
// scale, silence is -160).
struct ChannelLevels {
    float average = -160;
    float peak = -160;
};
std::vector<ChannelLevels> channelLevels(const AudioStreamDescription& description, const std::uint8_t* bytes,
                                         std::size_t size);

// Scales each channel's samples by its volume (0 when disabled), clipping at
// full scale. Signed 16-, 24- and 32-bit and 32-bit float samples in little
// endian are changed; false (and the bytes untouched) for any other layout.
struct ChannelGain {
    float volume = 1;
    bool enabled = true;
};
bool applyChannelGains(const AudioStreamDescription& description, std::uint8_t* bytes, std::size_t size,
                       const std::vector<ChannelGain>& gains);

} // namespace brellow
