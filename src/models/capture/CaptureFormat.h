#pragma once

#include "foundation/StoredJson.h"
#include "platform/PulseAudioStreamFormat.h"

#include <QString>

#include <compare>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

namespace kestrin {

// A rational time, value / timescale seconds. A timescale of zero or less is
// invalid (V4L2 may report intervals with zero fields). Valid times compare by
// the time they stand for (1/24 equals 1000000/24000000), exactly; invalid
// times are equal only to the same fields and order before every valid time.
struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 0;

    bool isValid() const { return timescale > 0; }
    // NaN for an invalid time.
    double seconds() const;
    // timescale / value: the rate of frames this long, without the rounding of
    // 1 / seconds() (1001/30000 gives 29.97002997..., printed 29.97). 0 for a
    // time that is not above zero.
    double reciprocal() const;
    // The nearest time in the given timescale; invalid for non-finite seconds
    // or one that does not fit.
    static MediaTime fromSeconds(double seconds, std::int32_t preferredTimescale);

    friend bool operator==(const MediaTime& a, const MediaTime& b);
    friend std::strong_ordering operator<=>(const MediaTime& a, const MediaTime& b);
};

// The stored form of a time: "value" then "timescale" (a 32-bit integer).
void to_json(stored::Json& json, const MediaTime& time);
void from_json(const stored::Json& json, MediaTime& time);

// A width and height pair of a video format, in pixels.
struct VideoDimensions {
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const VideoDimensions&, const VideoDimensions&) = default;
};

// A media subtype as a four-character code, first character in the top byte.
using FourCharCode = std::uint32_t;
constexpr FourCharCode fourCharCode(const char (&code)[5]) {
    return (FourCharCode(std::uint8_t(code[0])) << 24) | (FourCharCode(std::uint8_t(code[1])) << 16) |
           (FourCharCode(std::uint8_t(code[2])) << 8) | FourCharCode(std::uint8_t(code[3]));
}
// The code as its characters in single quotes ('420v'), or in hexadecimal
// when a byte is not printable.
QString fourCharCodeText(FourCharCode code);

// The video subtypes preferred among a camera's formats of equal size, best first.
const std::vector<FourCharCode>& preferredVideoSubtypes();

// An audio stream's layout, filled from the sound server's stream format.
struct AudioStreamBasicDescription {
    enum Flags : std::uint32_t {
        isFloat = 1,
        isBigEndian = 2,
        isSignedInteger = 4,
        isPacked = 8,
        isAlignedHigh = 16,
        isNonInterleaved = 32,
    };
    static constexpr FourCharCode linearPCM = 0x6C70636D; // 'lpcm'

    double sampleRate = 0;
    std::uint32_t formatFlags = 0;
    std::uint32_t bytesPerFrame = 0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 0;
    FourCharCode formatID = linearPCM;
    std::uint32_t bytesPerPacket = 0;
    std::uint32_t framesPerPacket = 1;
    std::uint32_t reserved = 0;

    // The description of a sound-server stream: always interleaved; 8-bit
    // unsigned samples carry no sample-type flag, A-law and mu-law their own
    // format identifiers, so the layout refuses them.
    static AudioStreamBasicDescription fromPulse(const PulseStreamFormat& stream);

    // One line for the logs; the sample rate is grouped in the user's locale.
    QString summary() const;

    friend bool operator==(const AudioStreamBasicDescription&, const AudioStreamBasicDescription&) = default;
};

// One supported frame-rate range of a video format, as frame durations.
// Equal by the two durations; isPreferred takes no part and is not stored.
// Ordered by the top rate: a < b when a's shortest duration is longer, so
// ranges with equal shortest durations are neither less nor greater.
struct FrameRateRange {
    MediaTime minDuration; // the shortest frame, the highest rate
    MediaTime maxDuration;
    std::optional<bool> isPreferred;

    double minFrameRate() const; // 1 / maxDuration, exact
    double maxFrameRate() const; // 1 / minDuration, exact
    // "30 fps", "29.97 fps", "1-60 fps"; a zero or invalid duration gives rate 0.
    QString label() const;
    // 1/24 s both ways.
    static FrameRateRange defaultRange();

    friend bool operator==(const FrameRateRange& a, const FrameRateRange& b) {
        return a.minDuration == b.minDuration && a.maxDuration == b.maxDuration;
    }
    friend bool operator<(const FrameRateRange& a, const FrameRateRange& b) { return a.minDuration > b.minDuration; }
    friend bool operator>(const FrameRateRange& a, const FrameRateRange& b) { return b < a; }
    friend bool operator<=(const FrameRateRange& a, const FrameRateRange& b) { return !(b < a); }
    friend bool operator>=(const FrameRateRange& a, const FrameRateRange& b) { return !(a < b); }
};
// The label of a rate range given by its two durations (shared with FrameRate).
QString frameRateLabel(const MediaTime& minDuration, const MediaTime& maxDuration);

// "minDuration" then "maxDuration".
void to_json(stored::Json& json, const FrameRateRange& range);
void from_json(const stored::Json& json, FrameRateRange& range);

enum class MediaType { video, audio, other };

// One format a capture device offers.
struct CaptureFormat {
    MediaType mediaType = MediaType::other;
    FourCharCode mediaSubtype = 0;
    VideoDimensions dimensions;
    std::vector<FrameRateRange> videoSupportedFrameRateRanges;
    std::optional<AudioStreamBasicDescription> audioStreamBasicDescription;

    // The format for the logs; empty for a format that is neither video nor audio.
    QString summary() const;
    // The duration moved into the format's frame-duration limits; unchanged
    // when it already fits or nothing sensible can be said.
    MediaTime fittedFrameDuration(MediaTime duration) const;
};

// A capture device and its formats, as discovered.
struct CaptureDevice {
    QString localizedName;
    QString uniqueID;
    std::vector<CaptureFormat> formats;

    // The device header followed by every format's summary.
    QString formatsDescription() const;
};

// Image orientations by their stored raw values.
enum class ImageOrientation {
    up = 1,
    upMirrored = 2,
    down = 3,
    downMirrored = 4,
    leftMirrored = 5,
    right = 6,
    rightMirrored = 7,
    left = 8,
};

// The orientation of applying `argument` after `receiver`.
ImageOrientation combined(ImageOrientation receiver, ImageOrientation argument);

// The live device a format is applied to.
class VideoCaptureDeviceControl {
public:
    virtual ~VideoCaptureDeviceControl() = default;
    // False with the device's error when it cannot be configured now (busy).
    virtual bool lockForConfiguration(std::error_code& error) = 0;
    virtual void setActiveFormat(const CaptureFormat& format) = 0;
    virtual void setActiveFrameDurations(MediaTime minimum, MediaTime maximum) = 0;
    virtual void unlockForConfiguration() = 0;
};

// Anything that can give its current video capture device.
class CurrentVideoCaptureDeviceProvider {
public:
    virtual ~CurrentVideoCaptureDeviceProvider() = default;
    virtual VideoCaptureDeviceControl* currentVideoCaptureDevice() = 0;

    // Makes the format active with the fitted frame duration. Throws
    // std::system_error with the device's error when it cannot be locked;
    // nothing has changed then. Does nothing without a current device.
    void applyFormat(const CaptureFormat& format, MediaTime frameDuration);
};

} // namespace kestrin

// Hashes the reduced fraction, so equal times hash alike.
template <>
struct std::hash<kestrin::MediaTime> {
    std::size_t operator()(const kestrin::MediaTime& t) const noexcept;
};
template <>
struct std::hash<kestrin::FrameRateRange> {
    std::size_t operator()(const kestrin::FrameRateRange& r) const noexcept {
        return std::hash<kestrin::MediaTime>{}(r.minDuration) * 31 + std::hash<kestrin::MediaTime>{}(r.maxDuration);
    }
};

template <>
struct std::hash<kestrin::VideoDimensions> {
    std::size_t operator()(const kestrin::VideoDimensions& d) const noexcept {
        const auto w = static_cast<std::uint64_t>(static_cast<std::uint32_t>(d.width));
        const auto h = static_cast<std::uint64_t>(static_cast<std::uint32_t>(d.height));
        return std::hash<std::uint64_t>{}((w << 32) | h);
    }
};
