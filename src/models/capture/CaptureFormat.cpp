/*
 * Implements the value types that describe capture formats: exact rational times, audio layouts,
 * frame-rate ranges and image orientations, with their log texts and stored JSON. Frame rates are
 * held as durations and turned into rates by MediaTime::reciprocal, so the shortest duration
 * yields the highest rate. Comparison, hashing and labels rest on the same exact fractions, while
 * fitting a duration to a format works in floating-point seconds. At the end of that path,
 * applyFormat locks the current device, activates a format and sets the fitted duration.
 */
#include "models/capture/CaptureFormat.h"

#include "foundation/Formatters.h"

#include <QLocale>

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

namespace kestrin {

double MediaTime::seconds() const {
    // NaN makes every ordered comparison false, which lets fittedFrameDuration pass over invalid
    // durations without a separate check.
    if (timescale <= 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return static_cast<double>(value) / static_cast<double>(timescale);
}

double MediaTime::reciprocal() const {
    // The test on value also keeps a zero duration from dividing by zero; such a time reads as
    // rate 0, not infinity.
    if (timescale <= 0 || value <= 0) {
        return 0;
    }
    return static_cast<double>(timescale) / static_cast<double>(value);
}

MediaTime MediaTime::fromSeconds(double seconds, std::int32_t preferredTimescale) {
    if (!std::isfinite(seconds) || preferredTimescale <= 0) {
        return {};
    }
    // Rounds to the nearest tick: 1/24 s in a timescale of 600 becomes 25/600, which is the same
    // time.
    const double scaled = std::round(seconds * preferredTimescale);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!(std::fabs(scaled) < 9223372036854775808.0)) {
        return {};
    }
    return {static_cast<std::int64_t>(scaled), preferredTimescale};
}

namespace {
__extension__ typedef __int128 Int128; // a GCC and Clang extension, wide enough for any product here

// a.value / a.timescale against b.value / b.timescale, cross-multiplied in 128 bits.
std::strong_ordering compareValid(const MediaTime& a, const MediaTime& b) {
    // A 64-bit value times a 32-bit timescale stays below 2^95, so neither product can overflow.
    // Cross-multiplying keeps the order because both timescales are positive here. For 1/24
    // against 1000000/24000000 both sides are 24000000, so they are equal.
    const Int128 left = static_cast<Int128>(a.value) * b.timescale;
    const Int128 right = static_cast<Int128>(b.value) * a.timescale;
    return left <=> right;
}
} // namespace

bool operator==(const MediaTime& a, const MediaTime& b) {
    if (a.isValid() != b.isValid()) {
        return false;
    }
    if (!a.isValid()) {
        // Invalid times have no quotient to compare, so the raw fields decide; 0/0 and 1/0 are
        // different.
        return a.value == b.value && a.timescale == b.timescale;
    }
    return compareValid(a, b) == 0;
}

std::strong_ordering operator<=>(const MediaTime& a, const MediaTime& b) {
    if (a.isValid() && b.isValid()) {
        return compareValid(a, b);
    }
    if (a.isValid() != b.isValid()) {
        return a.isValid() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    // Two invalid times order by timescale, then by value. The result is equal just when both
    // fields match, which agrees with operator== and keeps the order usable for sorted containers.
    if (const auto order = a.timescale <=> b.timescale; order != 0) {
        return order;
    }
    return a.value <=> b.value;
}

void to_json(stored::Json& json, const MediaTime& time) {
    json = stored::Json::object();
    json["value"] = time.value;
    json["timescale"] = time.timescale;
}

void from_json(const stored::Json& json, MediaTime& time) {
    stored::toObject(json, "time");
    // Both fields are read into a local first, so the caller's time is not left half updated if
    // reading the second one throws.
    MediaTime read;
    read.value = stored::toInteger(stored::require(json, "value"), "value", INT64_MIN, INT64_MAX);
    // Any 32-bit timescale: zero or below is a time that is not valid, which
    // every use of a time already allows for.
    read.timescale = static_cast<std::int32_t>(
        stored::toInteger(stored::require(json, "timescale"), "timescale", INT32_MIN, INT32_MAX));
    time = read;
}

QString fourCharCodeText(FourCharCode code) {
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<char>((code >> shift) & 0xFF);
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned they fail the second. One such byte discards the text gathered so far and
        // the whole code is shown in hexadecimal.
        if (c < 0x20 || c > 0x7E) {
            return QString::fromStdString(fmt::format("0x{:08x}", code));
        }
        text += QLatin1Char(c);
    }
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

const std::vector<FourCharCode>& preferredVideoSubtypes() {
    // Position is the ranking, so reordering the entries changes which subtype is preferred. The
    // list is built on first use and the returned reference stays valid until the program's static
    // objects are destroyed.
    static const std::vector<FourCharCode> subtypes = {
        fourCharCode("420v"), fourCharCode("420f"), fourCharCode("2vuy"), fourCharCode("v210"), fourCharCode("dmb1"),
    };
    return subtypes;
}

namespace {

// A rate as people read it: grouped in the user's locale, no trailing zeros.
QString groupedRate(double value) {
    const QLocale locale;
    if (!std::isfinite(value)) {
        return locale.toString(value);
    }
    // Six decimals are written and the surplus removed: in an English locale 48000 becomes
    // "48,000.000000", then "48,000." and finally "48,000". The loop stops at the decimal point,
    // so zeros of the whole part survive.
    QString text = locale.toString(value, 'f', 6);
    const QString point = locale.decimalPoint();
    const QString zero = locale.zeroDigit();
    while (text.endsWith(zero) && text.contains(point)) {
        // Chops by the length of the locale's zero, since some digits take two UTF-16 units.
        text.chop(zero.size());
    }
    if (text.endsWith(point)) {
        text.chop(point.size());
    }
    return text;
}

// A double as a plain number with at least one fraction digit (48000.0).
QString plainDouble(double value) {
    char buffer[64];
    // Writes the shortest text that reads back as the same double, independent of locale and
    // without a terminating null, so result.ptr marks the end. 48000 comes out as "48000" and gets
    // ".0" below; 44100.5 is left alone.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return QString::fromStdString(text);
}

} // namespace

QString AudioStreamBasicDescription::summary() const {
    auto word = [this](std::uint32_t flag, const char* set, const char* unset) {
        return QLatin1String((formatFlags & flag) ? set : unset);
    };
    return QString::number(channelsPerFrame) + QStringLiteral(" ch, ") + groupedRate(sampleRate) +
           QStringLiteral(" Hz, ") + QString::number(bitsPerChannel) + QStringLiteral("-bit ") +
           word(isFloat, "float", "integer") + QStringLiteral(" in ") + QString::number(bytesPerFrame) +
           QStringLiteral(" bytes per frame (") + word(isPacked, "packed", "unpacked") + QStringLiteral(", ") +
           word(isAlignedHigh, "high-aligned", "low-aligned") + QStringLiteral(", ") +
           word(isBigEndian, "big-endian", "little-endian") + QStringLiteral(", ") +
           word(isNonInterleaved, "non-interleaved", "interleaved") + QStringLiteral(")");
}

AudioStreamBasicDescription AudioStreamBasicDescription::fromPulse(const PulseStreamFormat& stream) {
    using F = PulseSampleFormat;
    struct Row {
        FourCharCode formatID;
        std::uint32_t flags;
        std::uint32_t containerBytes;
        std::uint32_t bits;
    };
    // Each sample format maps to its identifier, flags, bytes per stored sample and significant
    // bits. Storage and significant bits are separate columns because they differ for 24-bit
    // samples kept in 32-bit words.
    const Row row = [&]() -> Row {
        switch (stream.format) {
        case F::u8: return {linearPCM, isPacked, 1, 8};
        case F::alaw: return {0x616C6177, 0, 1, 8}; // 'alaw'
        case F::ulaw: return {0x756C6177, 0, 1, 8}; // 'ulaw'
        case F::s16le: return {linearPCM, isSignedInteger | isPacked, 2, 16};
        case F::s16be: return {linearPCM, isSignedInteger | isPacked | isBigEndian, 2, 16};
        case F::float32le: return {linearPCM, isFloat | isPacked, 4, 32};
        case F::float32be: return {linearPCM, isFloat | isPacked | isBigEndian, 4, 32};
        case F::s32le: return {linearPCM, isSignedInteger | isPacked, 4, 32};
        case F::s32be: return {linearPCM, isSignedInteger | isPacked | isBigEndian, 4, 32};
        case F::s24le: return {linearPCM, isSignedInteger | isPacked, 3, 24};
        case F::s24be: return {linearPCM, isSignedInteger | isPacked | isBigEndian, 3, 24};
        // 24 bits in the low bytes of 32-bit words.
        case F::s24_32le: return {linearPCM, isSignedInteger, 4, 24};
        case F::s24_32be: return {linearPCM, isSignedInteger | isBigEndian, 4, 24};
        }
        // Reached for a value that matches no case above; the identifier, flags and sizes then all
        // come out as 0.
        return {0, 0, 0, 0};
    }();
    AudioStreamBasicDescription description;
    description.sampleRate = stream.rate;
    description.formatID = row.formatID;
    description.formatFlags = row.flags;
    description.channelsPerFrame = stream.channels;
    description.bitsPerChannel = row.bits;
    // Counts container bytes, not significant bits: stereo s16le gives 2 * 2 = 4, stereo s24_32le
    // gives 4 * 2 = 8. A packet holds one frame, so both byte counts are equal.
    description.bytesPerFrame = row.containerBytes * stream.channels;
    description.bytesPerPacket = description.bytesPerFrame;
    description.framesPerPacket = 1;
    return description;
}

// Rate and duration are inverse, so the lowest rate comes from the longest duration.
double FrameRateRange::minFrameRate() const { return maxDuration.reciprocal(); }

double FrameRateRange::maxFrameRate() const { return minDuration.reciprocal(); }

QString frameRateLabel(const MediaTime& minDuration, const MediaTime& maxDuration) {
    auto text = [](double rate) {
        const QString formatted = Double::groupedUpToTwoDecimals(rate);
        return formatted.isEmpty() ? QStringLiteral("-") : formatted;
    };
    const QString low = text(maxDuration.reciprocal());
    // Compares the exact times, not the rounded texts, so 1/24 and 1000000/24000000 collapse to a
    // single rate. Durations of 1/60 and 1/1 give "1-60 fps", low rate first.
    if (minDuration == maxDuration) {
        return low + QStringLiteral(" fps");
    }
    return low + QLatin1Char('-') + text(minDuration.reciprocal()) + QStringLiteral(" fps");
}

QString FrameRateRange::label() const { return frameRateLabel(minDuration, maxDuration); }

FrameRateRange FrameRateRange::defaultRange() {
    return {MediaTime{1000000, 24000000}, MediaTime{1000000, 24000000}, std::nullopt};
}

void to_json(stored::Json& json, const FrameRateRange& range) {
    json = stored::Json::object();
    json["minDuration"] = range.minDuration;
    json["maxDuration"] = range.maxDuration;
}

void from_json(const stored::Json& json, FrameRateRange& range) {
    stored::toObject(json, "frameRateRange");
    // Starts with no isPreferred, so reading into an existing range clears that field as well as
    // replacing the durations.
    FrameRateRange read;
    read.minDuration = stored::require(json, "minDuration").get<MediaTime>();
    read.maxDuration = stored::require(json, "maxDuration").get<MediaTime>();
    range = read;
}

QString CaptureFormat::summary() const {
    std::string rates;
    for (const auto& range : videoSupportedFrameRateRanges) {
        if (!rates.empty()) {
            rates += ", ";
        }
        const double low = range.minFrameRate();
        const double high = range.maxFrameRate();
        // fmt formats these without the user's locale, unlike groupedRate, so the log text keeps a
        // plain decimal point. A range of 1/60 to 1/30 s reads "30.00-60.00".
        rates += low == high ? fmt::format("{:.2f}", low) : fmt::format("{:.2f}-{:.2f}", low, high);
    }
    switch (mediaType) {
    case MediaType::video:
        return QStringLiteral("Supported frame rate ranges: ") + QString::fromStdString(rates) +
               QStringLiteral("\nMax zoom factor: Unavailable on macOS\nMedia subtype: ") +
               fourCharCodeText(mediaSubtype) + QStringLiteral("\nDimensions: ") + QString::number(dimensions.width) +
               QLatin1Char('x') + QString::number(dimensions.height);
    case MediaType::audio: {
        const auto& asbd = audioStreamBasicDescription;
        // An audio format without a stream description still gets all its lines: channels
        // "Unknown", sample rate 0.0 and bit depth 0.
        return QStringLiteral("Media subtype: ") + fourCharCodeText(mediaSubtype) + QStringLiteral("\nChannels: ") +
               (asbd ? QString::number(asbd->channelsPerFrame) : QStringLiteral("Unknown")) +
               QStringLiteral("\nSample Rate: ") + plainDouble(asbd ? asbd->sampleRate : 0.0) +
               QStringLiteral("\nBit Depth: ") + QString::number(asbd ? asbd->bitsPerChannel : 0);
    }
    case MediaType::other:
        break;
    }
    return {};
}

// The limits are the shortest and longest durations over all ranges together. With one range of
// 1/60 to 1/30 s, a request of 1/24 s is too long and becomes 20/600, while 1/120 s is too short
// and becomes 10/600. A request inside the limits is returned with its own timescale untouched.
MediaTime CaptureFormat::fittedFrameDuration(MediaTime duration) const {
    const double seconds = duration.seconds();
    if (!std::isfinite(seconds) || seconds <= 0 || videoSupportedFrameRateRanges.empty()) {
        return duration;
    }
    double shortest = std::numeric_limits<double>::max();
    double longest = 0;
    for (const auto& range : videoSupportedFrameRateRanges) {
        const double minimum = range.minDuration.seconds();
        const double maximum = range.maxDuration.seconds();
        // Invalid durations (NaN) take no part in either search.
        if (minimum < shortest) {
            shortest = minimum;
        }
        if (maximum > longest) {
            longest = maximum;
        }
    }
    // If no range has a valid longest duration above zero, longest is still 0 and there is no
    // limit to fit to.
    if (!std::isfinite(shortest) || !(longest > 0)) {
        return duration;
    }
    if (seconds >= shortest && seconds <= longest) {
        return duration;
    }
    return MediaTime::fromSeconds(seconds > longest ? longest : shortest, 600);
}

QString CaptureDevice::formatsDescription() const {
    QString text = QStringLiteral("__________\n") + localizedName + QStringLiteral(" (") + uniqueID +
                   QStringLiteral(")\n__________\n");
    bool first = true;
    for (const auto& format : formats) {
        if (!first) {
            text += QStringLiteral("\n...\n");
        }
        text += format.summary();
        first = false;
    }
    return text;
}

ImageOrientation combined(ImageOrientation receiver, ImageOrientation argument) {
    // Rows are the receiver and columns the argument, both by raw value less one, so the enum's
    // numbers must not change without the table. The first row and column belong to up, which
    // alters nothing. Right after right is row 6, column 6, giving 3, down; right then left gives
    // 1, up.
    static constexpr int table[8][8] = {
        {1, 2, 3, 4, 5, 6, 7, 8}, {2, 1, 4, 3, 6, 5, 8, 7}, {3, 4, 1, 2, 7, 8, 5, 6}, {4, 3, 2, 1, 8, 7, 6, 5},
        {5, 8, 7, 6, 1, 4, 3, 2}, {6, 7, 8, 5, 2, 3, 4, 1}, {7, 6, 5, 8, 3, 2, 1, 4}, {8, 5, 6, 7, 4, 1, 2, 3},
    };
    const int row = static_cast<int>(receiver);
    const int column = static_cast<int>(argument);
    // Guards the table index against raw values outside 1 to 8. Up still acts as neutral and
    // yields the argument unchanged; otherwise the receiver is returned.
    if (row < 1 || row > 8 || column < 1 || column > 8) {
        return row == 1 ? argument : receiver;
    }
    return static_cast<ImageOrientation>(table[row - 1][column - 1]);
}

void CurrentVideoCaptureDeviceProvider::applyFormat(const CaptureFormat& format, MediaTime frameDuration) {
    auto* device = currentVideoCaptureDevice();
    if (!device) {
        return;
    }
    std::error_code error;
    if (!device->lockForConfiguration(error)) {
        // A device may refuse the lock without filling in an error; the exception then carries
        // device_or_resource_busy instead of a code that means success.
        throw std::system_error(error ? error : std::make_error_code(std::errc::device_or_resource_busy));
    }
    // The format goes first because the duration set next is fitted to this format's limits.
    // Passing the same duration as minimum and maximum asks for one fixed rate.
    device->setActiveFormat(format);
    const MediaTime fitted = format.fittedFrameDuration(frameDuration);
    device->setActiveFrameDurations(fitted, fitted);
    device->unlockForConfiguration();
}

} // namespace kestrin

std::size_t std::hash<kestrin::MediaTime>::operator()(const kestrin::MediaTime& t) const noexcept {
    if (!t.isValid()) {
        // Invalid times are equal by their raw fields, so those are hashed without reduction.
        return std::hash<std::int64_t>{}(t.value) ^ (static_cast<std::size_t>(t.timescale) << 1);
    }
    // On magnitudes, so that the most negative value cannot overflow.
    const std::uint64_t magnitude = t.value < 0 ? 0 - static_cast<std::uint64_t>(t.value) : static_cast<std::uint64_t>(t.value);
    // The timescale is above zero here, so the divisor is at least 1. 1000000/24000000 reduces by
    // 1000000 to 1/24 and hashes like it. A zero value has the timescale itself as divisor and
    // reduces to 0/1, so zero times of every valid timescale hash alike.
    const std::uint64_t divisor = std::gcd(magnitude, static_cast<std::uint64_t>(t.timescale));
    const std::uint64_t value = magnitude / divisor;
    const std::uint64_t scale = static_cast<std::uint64_t>(t.timescale) / divisor;
    // The magnitude has lost the sign, so negative times add 1 to hash apart from their positive
    // counterparts.
    return (std::hash<std::uint64_t>{}(value) * 1000003u ^ std::hash<std::uint64_t>{}(scale)) + (t.value < 0 ? 1 : 0);
}
