/*
 * Chooses a video format and frame duration for a requested size and rate, and measures or scales
 * interleaved PCM audio held in a raw byte buffer. The audio half rests on one step: a stream
 * description is turned into a SampleReader, or refused, before any byte is touched. Metering and
 * gain both read samples through it as fractions of full scale, and gain converts the result back
 * into the same layout. Nothing is kept between calls, so each result depends on the arguments
 * alone.
 */
#include "brellow/CaptureError.h"
#include "brellow/CaptureSessionControls.h"
#include "brellow/CaptureSessionEvent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace brellow {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new one. The results are string literals: they outlive every caller and must not be freed.
const char* captureErrorName(CaptureError error) {
    switch (error) {
    case CaptureError::deviceConfigurationFailed: return "deviceConfigurationFailed";
    case CaptureError::noDeviceFound: return "noDeviceFound";
    case CaptureError::cannotAddInput: return "cannotAddInput";
    case CaptureError::cannotAddOutput: return "cannotAddOutput";
    case CaptureError::zoomUnavailable: return "zoomUnavailable";
    case CaptureError::noActiveDevice: return "noActiveDevice";
    case CaptureError::formatNotFound: return "formatNotFound";
    case CaptureError::formatApplicationFailed: return "formatApplicationFailed";
    case CaptureError::controlNotSupported: return "controlNotSupported";
    case CaptureError::noVideoConnection: return "noVideoConnection";
    case CaptureError::rotationAngleNotSupported: return "rotationAngleNotSupported";
    case CaptureError::noAudioConnection: return "noAudioConnection";
    case CaptureError::audioChannelNotFound: return "audioChannelNotFound";
    }
    return "unknown";
}

// Returns an index into the caller's list, so it holds only while that list keeps its order. Size
// and subtype must all match exactly; with no such entry the result is empty, and nearby sizes are
// not tried.
std::optional<std::size_t> chooseVideoFormat(const std::vector<CaptureVideoFormat>& formats, std::int64_t width,
                                             std::int64_t height, std::uint32_t mediaSubType) {
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (formats[i].width == width && formats[i].height == height && formats[i].mediaSubType == mediaSubType) {
            chosen = i;
            break;
        }
    }
    if (!chosen)
        return chosen;
    const auto subtype = formats[*chosen].mediaSubType;
    const bool packed422 = subtype == fourCharacterCode("2vuy") || subtype == fourCharacterCode("yuvs");
    // Packed 4:2:2 takes two bytes per pixel, so this asks whether a row fills whole 64-byte
    // units. Width 1920 gives 3840 bytes, exactly 60 units, and the match stands. Width 1000 gives
    // 2000 bytes with 16 left over, so a 420v or 420f entry of the same size is preferred, if the
    // list has one.
    if (packed422 && (formats[*chosen].width * 2) % 64 != 0) {
        for (std::size_t i = 0; i < formats.size(); ++i) {
            const auto& f = formats[i];
            if (f.width == width && f.height == height &&
                (f.mediaSubType == fourCharacterCode("420v") || f.mediaSubType == fourCharacterCode("420f")))
                return i;
        }
    }
    return chosen;
}

namespace {

// The exact duration of a whole or NTSC rate, else 1/rate at timescale 600.
std::optional<FrameDuration> durationOfRate(double rate) {
    // The upper bound keeps the NTSC timescale below, about 1001 times the rate, inside 32 bits.
    if (!std::isfinite(rate) || rate <= 0 || rate > 1e6)
        return std::nullopt;
    const double whole = std::round(rate);
    if (whole >= 1 && std::abs(rate - whole) < 1e-6)
        return FrameDuration{1, static_cast<std::int32_t>(whole)};
    // For 29.97, the product rounds to 30, and 30 * 1000 / 1001 = 29.97003 lies within 0.005,
    // giving 1001/30000 of a second. The whole-rate test comes first and is far tighter, so 29.97
    // is not taken for 30.
    const double ntsc = std::round(rate * 1.001);
    if (ntsc >= 1 && std::abs(rate - ntsc * 1000.0 / 1001.0) < 0.005)
        return FrameDuration{1001, static_cast<std::int32_t>(ntsc * 1000)};
    // A rate of 12.5 becomes 48/600. Fractional rates above 1200 round to zero ticks, which is no
    // usable duration, hence the check that follows.
    const auto value = static_cast<std::int64_t>(std::llround(600.0 / rate));
    if (value <= 0)
        return std::nullopt;
    return FrameDuration{value, 600};
}

} // namespace

// The duration is worked out first and then held to the span covered by the format's ranges. A
// format that lists no ranges sets no limit. An empty result means the rate is not positive and
// finite, or has no duration that can be expressed.
std::optional<FrameDuration> frameDurationForRate(double frameRate, const CaptureVideoFormat& format) {
    if (!(frameRate > 0) || !std::isfinite(frameRate))
        return std::nullopt;
    const auto duration = durationOfRate(frameRate);
    if (!duration || format.frameRateRanges.empty())
        return duration;
    double highest = 0;                                    // the shortest frame
    double lowest = std::numeric_limits<double>::max();    // the longest frame
    for (const auto& range : format.frameRateRanges) {
        highest = std::max(highest, range.maxFrameRate);
        lowest = std::min(lowest, range.minFrameRate);
    }
    // A span without positive, finite ends cannot serve as a limit, so the requested duration is
    // returned as it is.
    if (!(highest > 0) || !(lowest > 0) || !std::isfinite(highest))
        return duration;
    // Compared as rates, with room for the rounding of listed NTSC rates.
    const double rate = 1.0 / duration->seconds();
    constexpr double tolerance = 1e-6;
    if (rate <= highest * (1 + tolerance) && rate >= lowest * (1 - tolerance))
        return duration;
    // With a single range of 15 to 30, a request for 60 yields 1/30 and a request for 10 yields
    // 1/15. Going through durationOfRate again keeps an NTSC limit exact.
    return durationOfRate(rate > highest ? highest : lowest);
}

namespace {

// One sample as a fraction of full scale; none for a layout not read here.
struct SampleReader {
    std::size_t bytes = 0;
    bool isFloat = false;
    bool bigEndian = false;
    bool isSigned = true;
    std::uint32_t bits = 0;

    double read(const std::uint8_t* p) const {
        // Bytes are gathered so that the least significant lands in the low bits, whatever the
        // stream's byte order or the host's.
        std::uint64_t raw = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            raw |= std::uint64_t(p[bigEndian ? bytes - 1 - i : i]) << (8 * i);
        if (isFloat) {
            float f;
            const auto word = static_cast<std::uint32_t>(raw);
            std::memcpy(&f, &word, sizeof f);
            // A NaN or infinity counts as silence; otherwise a single bad sample would spoil a
            // whole channel's sum.
            return std::isfinite(f) ? f : 0.0;
        }
        // In 8-bit unsigned audio silence sits at 128, so byte 0 reads as -1, 128 as 0 and 255 as
        // about 0.992.
        if (!isSigned)
            return (double(raw) - 128.0) / 128.0;
        const std::uint32_t width = bits;
        // Keeps the significant low bits, then extends the sign by hand. With 24 bits, 0x800000 is
        // 8388608; subtracting 2^24 gives -8388608, which reads as -1.0.
        raw &= width == 64 ? ~0ull : ((1ull << width) - 1);
        std::int64_t value = static_cast<std::int64_t>(raw);
        if (raw & (1ull << (width - 1)))
            value -= static_cast<std::int64_t>(1ull << width);
        return double(value) / double(1ull << (width - 1));
    }
};

// A reader is returned only when bytesPerFrame is nonzero and divides evenly among the channels.
// Callers depend on that when they divide by bytesPerFrame and step from channel to channel.
std::optional<SampleReader> readerFor(const AudioStreamDescription& d) {
    if (d.formatID != AudioStreamDescription::linearPCM || d.channelsPerFrame == 0 ||
        d.bytesPerFrame % d.channelsPerFrame != 0)
        return std::nullopt;
    SampleReader reader;
    reader.bytes = d.bytesPerFrame / d.channelsPerFrame;
    reader.isFloat = d.formatFlags & AudioStreamDescription::isFloat;
    reader.bigEndian = d.formatFlags & AudioStreamDescription::isBigEndian;
    reader.isSigned = d.formatFlags & AudioStreamDescription::isSignedInteger;
    reader.bits = d.bitsPerChannel;
    if (reader.bytes == 0 || reader.bytes > 4 || reader.bits == 0 || reader.bits > reader.bytes * 8)
        return std::nullopt;
    if (reader.isFloat && reader.bytes != 4)
        return std::nullopt;
    return reader;
}

// Full scale is 0 dB and half scale about -6.02 dB. The negated test also catches NaN, and -160 is
// the floor, so silence never becomes minus infinity.
float decibels(double level) {
    if (!(level > 0))
        return -160;
    return std::max(-160.0f, static_cast<float>(20.0 * std::log10(level)));
}

} // namespace

// The result has one entry per described channel even when nothing can be measured; those entries
// then keep their default values. Bytes after the last whole frame are ignored.
std::vector<ChannelLevels> channelLevels(const AudioStreamDescription& description, const std::uint8_t* bytes,
                                         std::size_t size) {
    std::vector<ChannelLevels> levels(description.channelsPerFrame);
    const auto reader = readerFor(description);
    if (!reader || !bytes)
        return levels;
    const std::size_t frames = size / description.bytesPerFrame;
    if (frames == 0)
        return levels;
    for (std::uint32_t c = 0; c < description.channelsPerFrame; ++c) {
        double sum = 0;
        double peak = 0;
        for (std::size_t f = 0; f < frames; ++f) {
            const double v = reader->read(bytes + f * description.bytesPerFrame + c * reader->bytes);
            sum += v * v;
            peak = std::max(peak, std::abs(v));
        }
        // RMS comes first, then peak. A full-scale sine gives about -3.01 and 0 dB.
        levels[c] = {decibels(std::sqrt(sum / double(frames))), decibels(peak)};
    }
    return levels;
}

// Scales samples in place. False means the layout was refused or the buffer is null, and then no
// byte has been changed. Channels beyond the end of the gains list keep their samples.
bool applyChannelGains(const AudioStreamDescription& description, std::uint8_t* bytes, std::size_t size,
                       const std::vector<ChannelGain>& gains) {
    const auto reader = readerFor(description);
    if (!reader || reader->bigEndian || (!reader->isSigned && !reader->isFloat) || !bytes)
        return false;
    // Integer samples must fill their container, except 24 bits in four bytes. A 20-bit sample in
    // three bytes is refused.
    if (!reader->isFloat && reader->bits != reader->bytes * 8 && !(reader->bytes == 4 && reader->bits == 24))
        return false;
    const std::size_t frames = size / description.bytesPerFrame;
    for (std::uint32_t c = 0; c < description.channelsPerFrame && c < gains.size(); ++c) {
        // A disabled channel is silenced, and a negative volume counts as zero.
        const double gain = gains[c].enabled ? std::max(0.0f, gains[c].volume) : 0.0;
        // Unity gain skips the round trip, leaving the bytes exactly as they were.
        if (gain == 1.0)
            continue;
        for (std::size_t f = 0; f < frames; ++f) {
            std::uint8_t* p = bytes + f * description.bytesPerFrame + c * reader->bytes;
            const double value = std::clamp(reader->read(p) * gain, -1.0, 1.0);
            if (reader->isFloat) {
                const float out = static_cast<float>(value);
                std::memcpy(p, &out, sizeof out);
                continue;
            }
            const double full = double(1ull << (reader->bits - 1));
            // The positive limit is one step below full scale. A 16-bit sample of 20000 at gain 2
            // clamps to 1.0, becomes 32768 and is stored as 32767; without the limit it would wrap
            // to -32768.
            const auto sample = static_cast<std::int64_t>(
                std::clamp(std::round(value * full), -full, full - 1));
            const auto raw = static_cast<std::uint64_t>(sample);
            // Writes the low byte first, which is why big-endian layouts are refused above. For 24
            // bits in four bytes, the top byte receives the sign extension.
            for (std::size_t i = 0; i < reader->bytes; ++i)
                p[i] = static_cast<std::uint8_t>((raw >> (8 * i)) & 0xff);
        }
    }
    return true;
}

} // namespace brellow
