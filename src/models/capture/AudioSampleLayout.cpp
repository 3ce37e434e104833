/*
 * Turns a linear PCM description into offsets, shifts and scales, then uses them to read, write
 * and measure samples. make either rejects a description with a LayoutError or fills in a layout;
 * the reading and writing methods check nothing again, so the layout must come from make first.
 * channelPeakLevels leads from a delivered buffer to meter levels: it makes a layout, settles the
 * gains, has scanPeaks add up squares per channel and converts the sums to decibels.
 */
#include "models/capture/AudioSampleLayout.h"

#include <QLocale>

#include <bit>
#include <cmath>
#include <cstring>

namespace kestrin {

using LayoutError = AudioSampleLayout::LayoutError;
using ASBD = AudioStreamBasicDescription;

QString LayoutError::message() const {
    const QString a = QString::number(first);
    const QString b = QString::number(second);
    switch (kind) {
    case Kind::notLinearPCM: return QStringLiteral("not linear PCM (format identifier ") + a + QStringLiteral(")");
    case Kind::unalignedFrameSize:
        return QStringLiteral("a ") + a + QStringLiteral(" byte frame does not divide into ") + b + QStringLiteral(" channels");
    case Kind::unsupportedContainer: return b + QStringLiteral(" bits in a ") + a + QStringLiteral(" byte container");
    case Kind::unsupportedFloatWidth: return a + QStringLiteral("-bit floating point");
    case Kind::audioBufferListUnavailable:
        return QStringLiteral("the buffer list could not be read (") + a + QStringLiteral(")");
    case Kind::channelMapMismatch: return a + QStringLiteral(" mapped positions for ") + b + QStringLiteral(" channels");
    case Kind::mappedChannelNotDelivered:
        // The index counts from zero, so 2 is shown as channel 3.
        return QStringLiteral("channel ") + QString::number(first + 1) + QStringLiteral(" is mapped but only ") + b +
               QStringLiteral(" channels were delivered");
    case Kind::unsupportedChannelArrangement: return a + QStringLiteral(" buffers of ") + b + QStringLiteral(" channels");
    case Kind::formatDescriptionUnavailable: return QStringLiteral("no format description");
    case Kind::unsupportedSampleType: return QStringLiteral("samples are neither floating point nor signed integer");
    case Kind::noChannels: return QStringLiteral("no channels");
    case Kind::frameSizeNotReported: return QStringLiteral("no frame size reported");
    }
    return {};
}

AudioSampleLayout::Signature::Signature(const ASBD& d)
    : sampleRate(d.sampleRate), formatID(d.formatID), formatFlags(d.formatFlags), bytesPerFrame(d.bytesPerFrame),
      channelsPerFrame(d.channelsPerFrame), bitsPerChannel(d.bitsPerChannel) {}

// Rebuilds a description and asks make, so the answer cannot drift from the real check. make reads
// no field other than those copied here, and the sample rate plays no part in the result.
bool AudioSampleLayout::Signature::isSupported() const {
    ASBD d;
    d.sampleRate = sampleRate;
    d.formatID = formatID;
    d.formatFlags = formatFlags;
    d.bytesPerFrame = bytesPerFrame;
    d.channelsPerFrame = channelsPerFrame;
    d.bitsPerChannel = bitsPerChannel;
    return std::holds_alternative<AudioSampleLayout>(make(d));
}

QString AudioSampleLayout::Signature::summary() const {
    auto word = [this](std::uint32_t flag, const char* set, const char* unset) {
        return QLatin1String((formatFlags & flag) ? set : unset);
    };
    // No grouping and a fraction only where the rate has one, whatever the user's locale.
    QString rate = QLocale::c().toString(sampleRate, 'f', 6);
    // Trims "44100.500000" to "44100.5" and "48000.000000" to "48000". The loop ends once the
    // point is gone, which keeps the zeros of the whole number.
    while (rate.contains(QLatin1Char('.')) && (rate.endsWith(QLatin1Char('0')) || rate.endsWith(QLatin1Char('.')))) {
        rate.chop(1);
    }
    return QString::number(channelsPerFrame) + QStringLiteral(" ch, ") + rate + QStringLiteral(" Hz, ") +
           QString::number(bitsPerChannel) + QStringLiteral("-bit ") + word(ASBD::isFloat, "float", "integer") +
           QStringLiteral(" in ") + QString::number(bytesPerFrame) + QStringLiteral(" bytes per frame (") +
           word(ASBD::isPacked, "packed", "unpacked") + QStringLiteral(", ") +
           word(ASBD::isAlignedHigh, "high-aligned", "low-aligned") + QStringLiteral(", ") +
           word(ASBD::isBigEndian, "big-endian", "little-endian") + QStringLiteral(", ") +
           word(ASBD::isNonInterleaved, "non-interleaved", "interleaved") + QStringLiteral(")");
}

// Later steps need the order of these checks: zero channels and a zero frame size are refused
// before the division, and the width is held to 1 to 32 bits before the shifts.
std::variant<AudioSampleLayout, LayoutError> AudioSampleLayout::make(const ASBD& d) {
    using K = LayoutError::Kind;
    if (d.formatID != ASBD::linearPCM) {
        return LayoutError{K::notLinearPCM, d.formatID, 0};
    }
    const bool isFloat = d.formatFlags & ASBD::isFloat;
    if (!isFloat && !(d.formatFlags & ASBD::isSignedInteger)) {
        return LayoutError{K::unsupportedSampleType};
    }
    if (d.channelsPerFrame == 0) {
        return LayoutError{K::noChannels};
    }
    if (d.bytesPerFrame == 0) {
        return LayoutError{K::frameSizeNotReported};
    }
    const bool interleaved = !(d.formatFlags & ASBD::isNonInterleaved);
    // Without interleaving, bytesPerFrame covers one channel in its own buffer. Stereo 32-bit
    // float gives 8 / 2 = 4 container bytes interleaved and 4 / 1 = 4 otherwise.
    const std::int64_t perBuffer = interleaved ? d.channelsPerFrame : 1;
    if (d.bytesPerFrame % perBuffer != 0) {
        return LayoutError{K::unalignedFrameSize, d.bytesPerFrame, perBuffer};
    }
    const std::int64_t container = d.bytesPerFrame / perBuffer;
    const std::int64_t bits = d.bitsPerChannel;
    // A container is either 4 bytes or the fewest bytes that hold the bits, and packed samples
    // must fill it. So 24 bits pass in 3 bytes or, unpacked, in 4, while 16 bits in 3 bytes fail
    // because (16 + 7) / 8 is 2.
    const bool fits = bits != 0 && perBuffer <= d.bytesPerFrame && container <= 4 && container * 8 >= bits &&
                      (container == 4 || container == (bits + 7) / 8) &&
                      (!(d.formatFlags & ASBD::isPacked) || container * 8 == bits);
    if (!fits) {
        return LayoutError{K::unsupportedContainer, container, bits};
    }
    // Past this check a float sample fills exactly 4 bytes, which the bit cast in readSample and
    // the 4-byte copy in scanPeaks depend on.
    if (isFloat && bits != 32) {
        return LayoutError{K::unsupportedFloatWidth, bits, 0};
    }
    AudioSampleLayout layout;
    layout.channels = d.channelsPerFrame;
    layout.interleaved = interleaved;
    layout.channelsPerBuffer = perBuffer;
    layout.containerBytes = container;
    layout.bytesPerFrame = d.bytesPerFrame;
    layout.validBits = bits;
    layout.isFloat = isFloat;
    layout.alignedHigh = d.formatFlags & ASBD::isAlignedHigh;
    layout.bigEndian = d.formatFlags & ASBD::isBigEndian;
    // Limits in 64 bits: 2^31 does not fit a 32-bit integer.
    const std::int64_t half = std::int64_t{1} << (bits - 1);
    layout.fullScale = static_cast<float>(half);
    layout.maximumInteger = static_cast<std::int32_t>(half - 1);
    layout.minimumInteger = static_cast<std::int32_t>(-half);
    layout.maximumIntegerAsFloat = static_cast<float>(layout.maximumInteger);
    layout.minimumIntegerAsFloat = static_cast<float>(layout.minimumInteger);
    const std::int64_t containerBits = container * 8;
    // For 24 bits in 4 bytes, low alignment gives shifts of 8, 8 and 0: up to drop the padding,
    // down to restore the value, none on writing. High alignment gives 0, 8 and 8, as the sample
    // already reaches the top bit.
    layout.shiftToTop = static_cast<std::int32_t>(32 - (layout.alignedHigh ? containerBits : bits));
    layout.shiftToValue = static_cast<std::int32_t>(32 - bits);
    layout.shiftWithinContainer = static_cast<std::int32_t>(layout.alignedHigh ? containerBits - bits : 0);
    // The shift is done in 64 bits because validBits can be 32, which would be undefined for a
    // 32-bit one.
    layout.validBitsMask = static_cast<std::uint32_t>((std::uint64_t{1} << bits) - 1);
    return layout;
}

namespace {

// Takes the most significant byte first in either order, so the result does not depend on the
// host: little-endian bytes 34 12 give 0x1234. The pattern has room for at most 4 bytes.
std::uint32_t readPattern(const std::byte* p, std::int64_t bytes, bool bigEndian) {
    std::uint32_t pattern = 0;
    for (std::int64_t i = 0; i < bytes; ++i) {
        const auto byte = static_cast<std::uint32_t>(p[bigEndian ? i : bytes - 1 - i]);
        pattern = (pattern << 8) | byte;
    }
    return pattern;
}

void writePattern(std::byte* p, std::int64_t bytes, bool bigEndian, std::uint32_t pattern) {
    for (std::int64_t i = 0; i < bytes; ++i) {
        const auto byte = static_cast<std::byte>((pattern >> (8 * i)) & 0xFF);
        p[bigEndian ? bytes - 1 - i : i] = byte;
    }
}

} // namespace

float AudioSampleLayout::readSample(const std::byte* sample) const {
    const std::uint32_t pattern = readPattern(sample, containerBytes, bigEndian);
    if (isFloat) {
        return std::bit_cast<float>(pattern);
    }
    // Moving the sign bit to bit 31 first lets the signed right shift extend the sign, and the two
    // shifts discard padding on either side. For 16 bits, 0x8000 becomes 0x80000000, then -32768,
    // then -1.0.
    const auto top = static_cast<std::int32_t>(pattern << shiftToTop);
    return static_cast<float>(top >> shiftToValue) / fullScale;
}

// The value is masked, not clamped, so a caller must keep it between minimumInteger and
// maximumInteger or it wraps. Writing -1 as 24 bits high-aligned in 4 bytes gives the pattern
// 0xFFFFFF00, with zero padding.
void AudioSampleLayout::writeInteger(std::byte* sample, std::int32_t value) const {
    const std::uint32_t pattern = (static_cast<std::uint32_t>(value) & validBitsMask) << shiftWithinContainer;
    writePattern(sample, containerBytes, bigEndian, pattern);
}

namespace {

// Sum of squares of one channel.
template <typename Read>
double sumOfSquares(const std::byte* first, std::int64_t frames, std::int64_t stride, Read read) {
    double sum = 0;
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        const double value = read(first + frame * stride);
        sum += value * value;
    }
    return sum;
}

} // namespace

std::vector<double> AudioSampleLayout::scanPeaks(const AudioBufferList& list, std::int64_t frameCount,
                                                 const std::vector<float>& gains) const {
    std::vector<double> sums(static_cast<std::size_t>(channels), 0.0);
    for (std::size_t b = 0; b < list.size(); ++b) {
        const auto& buffer = list[b];
        if (!buffer.data || buffer.dataByteSize == 0) {
            continue;
        }
        // Each buffer is one channel here, and those past the channel count have no slot in sums.
        if (!interleaved && static_cast<std::int64_t>(b) >= channels) {
            continue;
        }
        // Counts only whole frames that are present: 4100 bytes at 8 per frame give at most 512,
        // and the last 4 bytes are not read.
        const std::int64_t frames = std::min<std::int64_t>(frameCount, buffer.dataByteSize / bytesPerFrame);
        for (std::int64_t h = 0; h < channelsPerBuffer; ++h) {
            const std::int64_t channel = interleaved ? h : static_cast<std::int64_t>(b);
            const double gain = static_cast<std::size_t>(channel) < gains.size() ? gains[static_cast<std::size_t>(channel)] : 1.0;
            const std::byte* first = buffer.data + h * containerBytes;
            double sum = 0;
            // Little-endian full-width samples read straight from memory.
            if (!bigEndian && isFloat) {
                sum = sumOfSquares(first, frames, bytesPerFrame, [](const std::byte* p) {
                    float v;
                    std::memcpy(&v, p, 4);
                    return static_cast<double>(v);
                });
            } else if (!bigEndian && containerBytes == 2 && validBits == 16) {
                const double scale = 1.0 / 32768.0;
                sum = sumOfSquares(first, frames, bytesPerFrame, [scale](const std::byte* p) {
                    std::int16_t v;
                    std::memcpy(&v, p, 2);
                    return v * scale;
                });
            } else if (!bigEndian && containerBytes == 4 && validBits == 32) {
                // The product is a double, so a 32-bit sample keeps low bits that the float from
                // readSample would round off.
                const double scale = 1.0 / 2147483648.0;
                sum = sumOfSquares(first, frames, bytesPerFrame, [scale](const std::byte* p) {
                    std::int32_t v;
                    std::memcpy(&v, p, 4);
                    return v * scale;
                });
            } else {
                sum = sumOfSquares(first, frames, bytesPerFrame,
                                   [this](const std::byte* p) { return static_cast<double>(readSample(p)); });
            }
            // Scaling the sum by the squared gain equals scaling each sample first: a gain of 0.5
            // leaves a quarter. Adding rather than assigning lets several interleaved buffers
            // count towards the same channel.
            sums[static_cast<std::size_t>(channel)] += sum * gain * gain;
        }
    }
    return sums;
}

std::variant<std::vector<float>, LayoutError> AudioSampleLayout::channelPeakLevels(const AudioSampleBuffer& buffer,
                                                                                   const std::vector<float>& gains) {
    if (!buffer.format) {
        return LayoutError{LayoutError::Kind::formatDescriptionUnavailable};
    }
    auto made = make(*buffer.format);
    if (const auto* error = std::get_if<LayoutError>(&made)) {
        return *error;
    }
    const auto& layout = std::get<AudioSampleLayout>(made);
    const std::int64_t n = buffer.sampleCount;
    // This comes before the status check, so an empty buffer reads as silence even when its source
    // reported a failure. It also keeps zero out of the division below.
    if (n <= 0) {
        return std::vector<float>(static_cast<std::size_t>(layout.channels), silenceLevel);
    }
    std::vector<float> channelGains(static_cast<std::size_t>(layout.channels), 1.0f);
    for (std::size_t i = 0; i < channelGains.size() && i < gains.size(); ++i) {
        if (std::isfinite(gains[i])) {
            channelGains[i] = gains[i];
        }
    }
    if (buffer.bufferListStatus != 0) {
        return LayoutError{LayoutError::Kind::audioBufferListUnavailable, buffer.bufferListStatus};
    }
    const auto sums = layout.scanPeaks(buffer.bufferList(), n, channelGains);
    std::vector<float> levels;
    levels.reserve(sums.size());
    for (const double sum : sums) {
        // Divides by the declared sample count, not the frames found, so a steady signal with half
        // its frames missing reads about 3 dB lower. Squares are power, hence the factor 10 and
        // not 20: a constant 0.5 has a mean of 0.25 and gives about -6 dB.
        const double power = sum / static_cast<double>(n);
        // Silence, and a mean that is not a number or infinite, read as minus infinity.
        levels.push_back(power > 0 && std::isfinite(power) ? static_cast<float>(10.0 * std::log10(power))
                                                           : silenceLevel);
    }
    return levels;
}

} // namespace kestrin
