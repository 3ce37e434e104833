#include "models/capture/CaptureFormat.h"

#include <QLocale>

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace kestrin {

double MediaTime::seconds() const {
    if (timescale <= 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return static_cast<double>(value) / static_cast<double>(timescale);
}

MediaTime MediaTime::fromSeconds(double seconds, std::int32_t preferredTimescale) {
    if (!std::isfinite(seconds) || preferredTimescale <= 0) {
        return {};
    }
    const double scaled = std::round(seconds * preferredTimescale);
    if (!(std::fabs(scaled) < 9.2e18)) {
        return {};
    }
    return {static_cast<std::int64_t>(scaled), preferredTimescale};
}

QString fourCharCodeText(FourCharCode code) {
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<char>((code >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E) {
            return QString::fromStdString(fmt::format("0x{:08x}", code));
        }
        text += QLatin1Char(c);
    }
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

const std::vector<FourCharCode>& preferredVideoSubtypes() {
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
    QString text = locale.toString(value, 'f', 6);
    const QString point = locale.decimalPoint();
    const QString zero = locale.zeroDigit();
    while (text.endsWith(zero) && text.contains(point)) {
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

double FrameRateRange::minFrameRate() const {
    return 1.0 / maxFrameDuration.seconds();
}

double FrameRateRange::maxFrameRate() const {
    return 1.0 / minFrameDuration.seconds();
}

QString CaptureFormat::summary() const {
    std::string rates;
    for (const auto& range : videoSupportedFrameRateRanges) {
        if (!rates.empty()) {
            rates += ", ";
        }
        const double low = range.minFrameRate();
        const double high = range.maxFrameRate();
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

MediaTime CaptureFormat::fittedFrameDuration(MediaTime duration) const {
    const double seconds = duration.seconds();
    if (!std::isfinite(seconds) || seconds <= 0 || videoSupportedFrameRateRanges.empty()) {
        return duration;
    }
    double shortest = std::numeric_limits<double>::max();
    double longest = 0;
    for (const auto& range : videoSupportedFrameRateRanges) {
        const double minimum = range.minFrameDuration.seconds();
        const double maximum = range.maxFrameDuration.seconds();
        // Invalid durations (NaN) take no part in either search.
        if (minimum < shortest) {
            shortest = minimum;
        }
        if (maximum > longest) {
            longest = maximum;
        }
    }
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
    static constexpr int table[8][8] = {
        {1, 2, 3, 4, 5, 6, 7, 8}, {2, 1, 4, 3, 6, 5, 8, 7}, {3, 4, 1, 2, 7, 8, 5, 6}, {4, 3, 2, 1, 8, 7, 6, 5},
        {5, 8, 7, 6, 1, 4, 3, 2}, {6, 7, 8, 5, 2, 3, 4, 1}, {7, 6, 5, 8, 3, 2, 1, 4}, {8, 5, 6, 7, 4, 1, 2, 3},
    };
    const int row = static_cast<int>(receiver);
    const int column = static_cast<int>(argument);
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
        throw std::system_error(error ? error : std::make_error_code(std::errc::device_or_resource_busy));
    }
    device->setActiveFormat(format);
    const MediaTime fitted = format.fittedFrameDuration(frameDuration);
    device->setActiveFrameDurations(fitted, fitted);
    device->unlockForConfiguration();
}

} // namespace kestrin
