/*
 * Turns delivered audio buffers into the recorded ones: the mapped channels, in map order, each
 * scaled by its gain. makeFormatDescription derives the recorded format from the source and the
 * map; render takes such a format and, once anything has to change, refuses one whose channel
 * count differs from the map's length. It then resolves one gain per recorded position and has
 * applyGain copy or scale channel by channel. passesThrough and notices rest on the same identity
 * test as render, so they agree on what counts as an unchanged channel order.
 */
#include "models/capture/AudioChannelRendering.h"

#include "foundation/LocalizedStringResource.h"

#include <cmath>
#include <cstring>

namespace kestrin {

using LayoutError = AudioSampleLayout::LayoutError;
using Kind = LayoutError::Kind;
using ASBD = AudioStreamBasicDescription;

// The signature is kept in both cases, so an unsupported format can still be told from another
// one.
AudioFormatSupport AudioFormatSupport::of(const ASBD& description) {
    const AudioSampleLayout::Signature signature(description);
    return {signature.isSupported() ? Case::supported : Case::unsupported, signature};
}

QString RecordingAudioChannelAdvisory::text() const {
    // Kind is the advisory's own nested enum here; inside this class it hides the file's alias for
    // the layout error kinds.
    switch (kind) {
    case Kind::multipleIssues: return localized("SETTINGS_RECORDING_AUDIO_MULTIPLE_ISSUES_WARNING");
    case Kind::codecIncompatible: return localized("SETTINGS_RECORDING_AUDIO_FORMAT_CODEC_INCOMPATIBLE_WARNING");
    case Kind::aacBandLimited: return localized("SETTINGS_RECORDING_AUDIO_CHANNEL_AAC_BAND_LIMITED_ADVISORY");
    case Kind::unsupportedChannelCount: {
        LocalizedStringResource resource;
        resource.key = "SETTINGS_RECORDING_AUDIO_CHANNEL_UNSUPPORTED_ADVISORY";
        resource.defaultValue = QStringLiteral("%1$@%2$lld");
        // The order must match the placeholders: the first is the codec name, the second the limit
        // as a 64-bit integer.
        resource.arguments = {codecName, limit};
        return resource.resolved();
    }
    }
    return {};
}

void AudioChannelRendering::setGain(std::int64_t index, float gain) {
    if (index >= 0 && static_cast<std::size_t>(index) < gains.size()) {
        gains[static_cast<std::size_t>(index)] = gain;
    }
    ++generation;
}

namespace {
// Resolves gains from source order to recorded order. Gains 0.5, 1, 2 with positions 2, 0, 5 give
// 2, 0.5, 1: the last index has no gain and falls back to unit gain, as a NaN or infinite gain
// does. Scaling code thus receives finite gains only.
std::vector<float> gainsByPosition(const std::vector<float>& gains, const AudioChannelMap& map) {
    std::vector<float> result;
    result.reserve(map.positions.size());
    for (const int source : map.positions) {
        const bool valid = source >= 0 && static_cast<std::size_t>(source) < gains.size() &&
                           std::isfinite(gains[static_cast<std::size_t>(source)]);
        result.push_back(valid ? gains[static_cast<std::size_t>(source)] : 1.0f);
    }
    return result;
}

// The length counts too: positions 0, 1 are the identity for two channels but not for four, where
// two would be dropped.
bool isIdentity(const AudioChannelMap& map, std::int64_t count) {
    if (static_cast<std::int64_t>(map.positions.size()) != count) {
        return false;
    }
    for (std::size_t p = 0; p < map.positions.size(); ++p) {
        if (map.positions[p] != static_cast<int>(p)) {
            return false;
        }
    }
    return true;
}
} // namespace

std::vector<float> AudioChannelRendering::positionGains() const { return gainsByPosition(gains, map); }

bool AudioChannelRendering::passesThrough(std::int64_t deliveredChannels) const {
    if (!isIdentity(map, deliveredChannels)) {
        return false;
    }
    for (const float gain : positionGains()) {
        if (gain != 1.0f) {
            return false;
        }
    }
    return true;
}

std::vector<AudioRenderingNotice> AudioChannelRendering::notices(const AudioChannelRendering& rendering,
                                                                 const AudioFormatSupport& support,
                                                                 std::int64_t channelLimit) {
    std::vector<AudioRenderingNotice> found;
    // Tested before the early return below, because too many channels is a finding even when the
    // samples are recorded untouched.
    if (channelLimit < static_cast<std::int64_t>(rendering.map.positions.size())) {
        found.push_back({AudioRenderingNotice::Kind::tooManyAudioChannels, channelLimit});
    }
    const bool unitGains = std::all_of(rendering.gains.begin(), rendering.gains.end(), [](float g) { return g == 1.0f; });
    if (isIdentity(rendering.map, rendering.channelCount) && unitGains) {
        return found;
    }
    // An unreadable format matters only when samples must be moved or scaled, so an identity map
    // at unit gains has already returned. An unknown format gives no notice.
    if (support.value == AudioFormatSupport::Case::unsupported) {
        found.push_back({AudioRenderingNotice::Kind::unreadableAudioFormat});
    }
    return found;
}

std::variant<ASBD, LayoutError> AudioChannelRendering::makeFormatDescription(const std::optional<ASBD>& source,
                                                                            const AudioChannelMap& map) {
    if (!source) {
        return LayoutError{Kind::formatDescriptionUnavailable};
    }
    const auto entries = static_cast<std::int64_t>(map.positions.size());
    if (entries == 0) {
        return LayoutError{Kind::noChannels};
    }
    // With an equal count the source description also fits a reordered map, since nothing in it
    // depends on which channel sits where. This return precedes the layout check, so it works for
    // formats the layout code rejects.
    if (entries == source->channelsPerFrame) {
        return *source;
    }
    auto made = AudioSampleLayout::make(*source);
    if (const auto* error = std::get_if<LayoutError>(&made)) {
        return *error;
    }
    const auto& layout = std::get<AudioSampleLayout>(made);
    ASBD recorded = *source;
    recorded.channelsPerFrame = static_cast<std::uint32_t>(entries);
    // An interleaved frame holds all channels, so its size follows the map: two 16-bit channels
    // picked from eight give 2 * 2 = 4 bytes per frame and per packet. Otherwise each buffer holds
    // one channel and the source's sizes still apply.
    if (layout.interleaved) {
        const std::int64_t bytes = entries * layout.containerBytes;
        if (bytes > UINT32_MAX) {
            return LayoutError{Kind::channelMapMismatch, entries, source->channelsPerFrame};
        }
        recorded.bytesPerFrame = static_cast<std::uint32_t>(bytes);
        recorded.bytesPerPacket = static_cast<std::uint32_t>(bytes);
    }
    return recorded;
}

namespace {

// Whether one channel can be scaled straight from memory: little-endian,
// full-width samples of at least two bytes, aligned unless three bytes wide.
bool directPath(const AudioSampleLayout& l, const std::byte* src, const std::byte* dst) {
    // Integers narrower than their container, single-byte samples and big-endian data take the
    // general path in applyGain.
    if (l.bigEndian || l.containerBytes < 2 || !(l.isFloat || l.validBits == l.containerBytes * 8)) {
        return false;
    }
    // Three-byte samples are assembled byte by byte, so alignment does not matter for them.
    if (l.containerBytes == 3) {
        return true;
    }
    const auto size = static_cast<std::uintptr_t>(l.containerBytes);
    return reinterpret_cast<std::uintptr_t>(src) % size == 0 && reinterpret_cast<std::uintptr_t>(dst) % size == 0;
}

// Infinities and NaN become 1 or -1 by their sign bit, so one bad sample cannot carry a non-finite
// value through the multiplication.
float finiteOrClipped(float value) { return std::isfinite(value) ? value : std::copysign(1.0f, value); }

std::int32_t readDirectInteger(const std::byte* p, std::int64_t bytes) {
    switch (bytes) {
    case 2: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3: {
        const auto u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                       (static_cast<std::uint32_t>(p[2]) << 16);
        // Shifting up and back extends the sign from bit 23: bytes FF FF FF form 0x00FFFFFF,
        // become 0xFFFFFF00 and end as -1.
        return static_cast<std::int32_t>(u << 8) >> 8;
    }
    default: {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

void writeDirectInteger(std::byte* p, std::int64_t bytes, std::int32_t value) {
    switch (bytes) {
    case 2: {
        const auto v = static_cast<std::int16_t>(value);
        std::memcpy(p, &v, 2);
        return;
    }
    case 3:
        p[0] = static_cast<std::byte>(value & 0xFF);
        p[1] = static_cast<std::byte>((value >> 8) & 0xFF);
        p[2] = static_cast<std::byte>((value >> 16) & 0xFF);
        return;
    default: std::memcpy(p, &value, 4); return;
    }
}

// Copies or scales frames samples of one channel, src and dst strides in bytes.
void applyGain(const AudioSampleLayout& l, const std::byte* src, std::int64_t srcStride, std::byte* dst,
               std::int64_t dstStride, std::int64_t frames, float gain) {
    const std::int64_t bytes = l.containerBytes;
    // Unit gain copies bytes as they are, so no sample is rounded, clipped or replaced, and any
    // container size works.
    if (gain == 1.0f) {
        for (std::int64_t f = 0; f < frames; ++f) {
            std::memcpy(dst + f * dstStride, src + f * srcStride, static_cast<std::size_t>(bytes));
        }
        return;
    }
    if (directPath(l, src, dst)) {
        if (l.isFloat) {
            for (std::int64_t f = 0; f < frames; ++f) {
                float v;
                std::memcpy(&v, src + f * srcStride, 4);
                // Float results are not clamped, so a gain above 1 may leave values beyond full
                // scale.
                v = finiteOrClipped(v) * gain;
                std::memcpy(dst + f * dstStride, &v, 4);
            }
            return;
        }
        const float low = l.minimumIntegerAsFloat;
        // The largest float below 2^31 for 32-bit samples; the rest convert exactly.
        const float high = bytes == 4 ? 2147483520.0f : l.maximumIntegerAsFloat;
        for (std::int64_t f = 0; f < frames; ++f) {
            // Scales in integer units, without going through the normalized range. For 16 bits,
            // 1001 at gain 0.5 is 500.5 and is stored as 500, since the cast truncates toward
            // zero; 30000 at gain 2 is 60000 and is held at the maximum.
            const float scaled = static_cast<float>(readDirectInteger(src + f * srcStride, bytes)) * gain;
            std::int32_t out;
            // A float cannot hold 2147483647; the nearest one is 2^31, which does not fit the
            // integer. Results from there up take the exact integer maximum, and the clamp handles
            // the others before the cast.
            if (bytes == 4 && scaled >= 2147483648.0f) {
                out = l.maximumInteger;
            } else {
                out = static_cast<std::int32_t>(std::clamp(scaled, low, high));
            }
            writeDirectInteger(dst + f * dstStride, bytes, out);
        }
        return;
    }
    for (std::int64_t f = 0; f < frames; ++f) {
        const std::byte* in = src + f * srcStride;
        std::byte* out = dst + f * dstStride;
        if (l.isFloat) {
            // Written back in the layout's byte order through the integer writer's pattern path.
            const float v = finiteOrClipped(l.readSample(in)) * gain;
            const auto pattern = std::bit_cast<std::uint32_t>(v);
            for (std::int64_t i = 0; i < bytes; ++i) {
                // Byte i of the pattern counts from the least significant, so big-endian output
                // fills the sample from its last byte backwards.
                out[l.bigEndian ? bytes - 1 - i : i] = static_cast<std::byte>((pattern >> (8 * i)) & 0xFF);
            }
            continue;
        }
        // Multiplying by fullScale brings the sample back to integer units. The limits are
        // compared as floats before the cast, because converting an out-of-range float to an
        // integer is undefined.
        const float product = l.readSample(in) * gain * l.fullScale;
        std::int32_t value;
        if (product >= l.maximumIntegerAsFloat) {
            value = l.maximumInteger;
        } else if (product <= l.minimumIntegerAsFloat) {
            value = l.minimumInteger;
        } else {
            value = static_cast<std::int32_t>(product);
        }
        l.writeInteger(out, value);
    }
}

} // namespace

std::variant<AudioSampleBufferRef, LayoutError> AudioChannelRendering::render(const AudioSampleBufferRef& buffer,
                                                                             const std::vector<float>& gains,
                                                                             const std::optional<ASBD>& recordedFormat,
                                                                             const AudioChannelMap& map) {
    if (!buffer || !buffer->format) {
        return LayoutError{Kind::formatDescriptionUnavailable};
    }
    const auto& source = *buffer->format;
    const auto entries = static_cast<std::int64_t>(map.positions.size());
    if (entries == 0) {
        return LayoutError{Kind::noChannels};
    }
    // Every index is checked before any buffer is touched, as the copying below uses them for
    // pointer offsets and list positions without another test.
    for (const int channel : map.positions) {
        if (channel < 0 || channel >= static_cast<std::int64_t>(source.channelsPerFrame)) {
            return LayoutError{Kind::mappedChannelNotDelivered, channel, source.channelsPerFrame};
        }
    }
    const auto positionGains = gainsByPosition(gains, map);
    // Nothing to change, so the same buffer is handed on without a copy. This comes before the
    // layout is built, so a format that cannot be scaled still passes when no scaling is asked
    // for.
    if (isIdentity(map, source.channelsPerFrame) &&
        std::all_of(positionGains.begin(), positionGains.end(), [](float g) { return g == 1.0f; })) {
        return buffer;
    }
    auto made = AudioSampleLayout::make(source);
    if (const auto* error = std::get_if<LayoutError>(&made)) {
        return *error;
    }
    const auto& layout = std::get<AudioSampleLayout>(made);
    // The output is laid out for one channel per map entry, so a format naming another count would
    // misdescribe the data.
    if (!recordedFormat || recordedFormat->channelsPerFrame != entries) {
        return LayoutError{Kind::channelMapMismatch, entries, recordedFormat ? recordedFormat->channelsPerFrame : 0};
    }
    auto output = std::make_shared<AudioSampleBuffer>();
    output->format = recordedFormat;
    // An empty buffer is answered with the recorded format and no data, before its buffer list is
    // looked at.
    if (buffer->sampleCount < 1) {
        return AudioSampleBufferRef(output);
    }
    if (buffer->bufferListStatus != 0) {
        return LayoutError{Kind::audioBufferListUnavailable, buffer->bufferListStatus};
    }
    const auto list = buffer->bufferList();
    std::int64_t frames = buffer->sampleCount;
    for (const auto& b : list) {
        // The shortest buffer sets the length, so no read runs past its data. With a sample count
        // of 512 and 1920 bytes at 4 bytes per frame, 480 frames are rendered.
        frames = std::min<std::int64_t>(frames, b.dataByteSize / layout.bytesPerFrame);
    }
    const auto count = static_cast<std::int64_t>(list.size());
    if (layout.interleaved) {
        // The count is tested first, so an empty list fails before its first element is read.
        if (count != 1 || layout.channelsPerBuffer != layout.channels || !list[0].data) {
            return LayoutError{Kind::unsupportedChannelArrangement, count, layout.channelsPerBuffer};
        }
    } else {
        // Without interleaving, each source channel needs its own one-channel buffer, because the
        // map's indices pick buffers directly.
        if (count != layout.channels ||
            std::any_of(list.begin(), list.end(), [](const AudioBuffer& b) { return b.numberChannels != 1; })) {
            return LayoutError{Kind::unsupportedChannelArrangement, count, layout.channelsPerBuffer};
        }
        if (std::any_of(list.begin(), list.end(), [](const AudioBuffer& b) { return !b.data; })) {
            return LayoutError{Kind::unsupportedChannelArrangement, count, 1};
        }
    }
    const std::int64_t container = layout.containerBytes;
    if (layout.interleaved) {
        const std::int64_t outFrame = container * entries;
        output->buffers.emplace_back(static_cast<std::size_t>(outFrame * frames));
        output->channelsPerBuffer = {static_cast<std::uint32_t>(entries)};
        auto* dst = output->buffers[0].data();
        for (std::int64_t p = 0; p < entries; ++p) {
            // Each pass fills one recorded channel across all frames. For four 16-bit channels and
            // map 3, 1, the source stride is 8 bytes and the output stride 4: position 0 reads
            // from byte 6 and writes at 0, position 1 reads from byte 2 and writes at 2.
            applyGain(layout, list[0].data + map.positions[static_cast<std::size_t>(p)] * container, layout.bytesPerFrame,
                      dst + p * container, outFrame, frames, positionGains[static_cast<std::size_t>(p)]);
        }
        output->sampleSizes = {static_cast<std::size_t>(recordedFormat->bytesPerFrame)};
    } else {
        for (std::int64_t p = 0; p < entries; ++p) {
            // Planes are taken in map order, each copied into a buffer of its own, so a channel
            // mapped twice gives two independent copies.
            const auto& plane = list[static_cast<std::size_t>(map.positions[static_cast<std::size_t>(p)])];
            output->buffers.emplace_back(static_cast<std::size_t>(layout.bytesPerFrame * frames));
            output->channelsPerBuffer.push_back(1);
            applyGain(layout, plane.data, layout.bytesPerFrame, output->buffers.back().data(), layout.bytesPerFrame, frames,
                      positionGains[static_cast<std::size_t>(p)]);
        }
    }
    // The rendered count, which may be below the source's sample count after the limit above.
    output->sampleCount = frames;
    output->timing = buffer->timing;
    return AudioSampleBufferRef(output);
}

} // namespace kestrin
