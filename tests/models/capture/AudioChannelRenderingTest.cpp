/*
 * Checks how captured audio is turned into the recorded channels: selected, reordered and scaled
 * by a map and by gains. Most tests pack typed samples into a byte buffer, derive the recorded
 * format from the map, render, and unpack the result for comparison. The format must be made for
 * the same map that is rendered, since a differing channel count is an error. Failures come back
 * as a value in a variant, so the tests look at which alternative is held. The last tests cover
 * gain changes, notices and advisory texts, which need no samples.
 */
#include "models/capture/AudioChannelRendering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace kestrin {
namespace {

using ASBD = AudioStreamBasicDescription;
using LayoutError = AudioSampleLayout::LayoutError;
using Kind = LayoutError::Kind;

// `bytesPerFrame` covers all channels when they are interleaved, but a single channel when each
// has its own buffer. A packet is one frame, so both sizes are equal.
ASBD description(std::uint32_t flags, std::uint32_t bytesPerFrame, std::uint32_t channels, std::uint32_t bits) {
    ASBD d;
    d.sampleRate = 48000;
    d.formatFlags = flags;
    d.bytesPerFrame = bytesPerFrame;
    d.bytesPerPacket = bytesPerFrame;
    d.channelsPerFrame = channels;
    d.bitsPerChannel = bits;
    return d;
}

// Copies the memory as it stands, in the host's byte order. The 24-bit and big-endian tests
// therefore spell out their bytes instead.
template <typename T>
std::vector<std::byte> bytesOf(const std::vector<T>& values) {
    std::vector<std::byte> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// The number of values is rounded down, and the copy is sized by it, so leftover bytes that do not
// fill a value are ignored.
template <typename T>
std::vector<T> valuesOf(const std::vector<std::byte>& bytes) {
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

AudioSampleBufferRef interleaved(const ASBD& format, std::vector<std::byte> bytes) {
    auto buffer = std::make_shared<AudioSampleBuffer>();
    buffer->format = format;
    // Counts frames, not single samples: 12 bytes at 4 per frame are 3. It must be worked out
    // before the bytes are moved away below, and `bytesPerFrame` must not be zero.
    buffer->sampleCount = static_cast<std::int64_t>(bytes.size() / format.bytesPerFrame);
    buffer->buffers = {std::move(bytes)};
    buffer->channelsPerBuffer = {format.channelsPerFrame};
    // One timing entry with recognisable numbers, so a test can see that rendering carries it
    // over.
    buffer->timing = {{MediaTime{1, 48000}, MediaTime{4800, 48000}, MediaTime{}}};
    return buffer;
}

// Renders with the recorded format the engine would make for the map.
AudioSampleBufferRef rendered(const AudioSampleBufferRef& buffer, const std::vector<float>& gains, std::vector<int> map) {
    const AudioChannelMap channelMap{std::move(map)};
    auto format = AudioChannelRendering::makeFormatDescription(buffer->format, channelMap);
    if (auto* error = std::get_if<LayoutError>(&format)) {
        // `ADD_FAILURE` records the failure but does not leave the function, so the null return is
        // needed before the variant is read as a format.
        ADD_FAILURE() << error->message().toStdString();
        return nullptr;
    }
    auto result = AudioChannelRendering::render(buffer, gains, std::get<ASBD>(format), channelMap);
    if (auto* error = std::get_if<LayoutError>(&result)) {
        ADD_FAILURE() << error->message().toStdString();
        return nullptr;
    }
    return std::get<AudioSampleBufferRef>(result);
}

const ASBD s16Stereo = description(ASBD::isSignedInteger | ASBD::isPacked, 4, 2, 16);

TEST(ChannelRendering, PassThroughAndSwapAreExact) {
    // The extreme values are included because any scaling or rounding on the way would show there
    // first.
    const auto buffer = interleaved(s16Stereo, bytesOf<std::int16_t>({1, -2, 300, -400, 32767, -32768}));
    EXPECT_EQ(rendered(buffer, {1, 1}, {0, 1}), buffer); // the very same buffer
    // Output 0 takes source 1 and output 1 takes source 0, so each pair of samples changes places.
    const auto swapped = rendered(buffer, {1, 1}, {1, 0});
    ASSERT_TRUE(swapped);
    EXPECT_EQ(valuesOf<std::int16_t>(swapped->buffers[0]), (std::vector<std::int16_t>{-2, 1, -400, 300, -32768, 32767}));
    EXPECT_EQ(swapped->format, buffer->format); // same channel count: the source description
    EXPECT_EQ(swapped->sampleCount, 3);
    EXPECT_EQ(swapped->timing, buffer->timing);
    // One entry serves for all frames: two channels of 2 bytes make 4.
    EXPECT_EQ(swapped->sampleSizes, std::vector<std::size_t>{4});
}

// A fixture of four 16-bit channels: channel c of frame f holds (c + 1) * 1000 * (f - 2).
TEST(ChannelRendering, SelectsReordersAndScalesAgainstAFixture) {
    const ASBD quad = description(ASBD::isSignedInteger | ASBD::isPacked, 8, 4, 16);
    std::vector<std::int16_t> samples;
    for (int f = 0; f < 5; ++f) {
        for (int c = 0; c < 4; ++c) {
            // The largest magnitude is 4 * 1000 * 2 = 8000, so the fixture itself never leaves the
            // 16-bit range.
            samples.push_back(static_cast<std::int16_t>((c + 1) * 1000 * (f - 2)));
        }
    }
    // The gain 0.5 belongs to source channel 2, not to output 2. In frame 0 that channel holds
    // -6000 and gives -3000, followed by channel 0 with -2000.
    const auto out = rendered(interleaved(quad, bytesOf(samples)), {1, 1, 0.5f, 1}, {2, 0});
    ASSERT_TRUE(out);
    // Channel 2 at half volume first, then channel 0 unchanged.
    EXPECT_EQ(valuesOf<std::int16_t>(out->buffers[0]),
              (std::vector<std::int16_t>{-3000, -2000, -1500, -1000, 0, 0, 1500, 1000, 3000, 2000}));
    ASSERT_TRUE(out->format);
    EXPECT_EQ(out->format->channelsPerFrame, 2u);
    // The sample width stays at 2 bytes, so going from four channels to two halves the frame from
    // 8 bytes to 4.
    EXPECT_EQ(out->format->bytesPerFrame, 4u);
    EXPECT_EQ(out->format->bytesPerPacket, 4u);
    EXPECT_EQ(out->sampleSizes, std::vector<std::size_t>{4});
}

TEST(ChannelRendering, IntegerGainsClipAtFullScale) {
    const ASBD pair16 = description(ASBD::isSignedInteger | ASBD::isPacked, 4, 2, 16);
    // 20000 doubled is 40000 and clips to 32767; -40000 clips to -32768. The 7s lie in the
    // unmapped channel and must not appear.
    auto out = rendered(interleaved(pair16, bytesOf<std::int16_t>({20000, 7, -20000, 7})), {2, 1}, {0});
    EXPECT_EQ(valuesOf<std::int16_t>(out->buffers[0]), (std::vector<std::int16_t>{32767, -32768}));

    // 32-bit near full scale at volume 3 is the largest integer, never a wrapped value.
    const ASBD pair32 = description(ASBD::isSignedInteger | ASBD::isPacked, 8, 2, 32);
    // Three times 2147483000 does not fit 32 bits, so the limit has to be applied before
    // converting back. The 1000 shows that ordinary values are still scaled to exactly 3000.
    out = rendered(interleaved(pair32, bytesOf<std::int32_t>({2147483000, 0, -2147483000, 0, 1000, 0})), {3, 1}, {0});
    EXPECT_EQ(valuesOf<std::int32_t>(out->buffers[0]), (std::vector<std::int32_t>{INT32_MAX, INT32_MIN, 3000}));

    // Packed 24-bit little-endian: 0x400000 (half scale) doubled clips to 0x7FFFFF.
    const ASBD pair24 = description(ASBD::isSignedInteger | ASBD::isPacked, 6, 2, 24);
    // Three bytes per sample, lowest first. The second frame starts with 0xE00000, which is
    // -0x200000; doubled it is -0x400000, stored as 00 00 C0.
    const std::vector<std::uint8_t> in24{0x00, 0x00, 0x40, 0x01, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x01, 0x00, 0x00};
    std::vector<std::byte> raw(in24.size());
    std::memcpy(raw.data(), in24.data(), raw.size());
    out = rendered(interleaved(pair24, raw), {2, 1}, {0});
    const std::vector<std::uint8_t> expected24{0xFF, 0xFF, 0x7F, 0x00, 0x00, 0xC0};
    // The size is asserted first because `memcmp` reads that many bytes from the result.
    ASSERT_EQ(out->buffers[0].size(), expected24.size());
    EXPECT_EQ(std::memcmp(out->buffers[0].data(), expected24.data(), expected24.size()), 0);
}

TEST(ChannelRendering, SampleBySamplePathForOtherLayouts) {
    // 24 bits low in 32-bit words (PulseAudio s24-32le) and big-endian 16-bit take the per-sample path.
    const ASBD s2432 = description(ASBD::isSignedInteger, 8, 2, 24);
    // Half of 0x7FFFFF is 4194303.5, and the expected 0x3FFFFF shows that the fraction is dropped,
    // not rounded up.
    auto out = rendered(interleaved(s2432, bytesOf<std::int32_t>({0x200000, 1, -0x200000, 1, 0x7FFFFF, 1})), {0.5f, 1}, {0});
    // Negative values keep only their 24 valid bits: -0x100000 is 0xF00000 in the low bytes.
    EXPECT_EQ(valuesOf<std::int32_t>(out->buffers[0]),
              (std::vector<std::int32_t>{0x100000, 0x00F00000, 0x3FFFFF}));

    const ASBD be16 = description(ASBD::isSignedInteger | ASBD::isPacked | ASBD::isBigEndian, 4, 2, 16);
    const std::vector<std::uint8_t> in{0x40, 0x00, 0x12, 0x34, 0xC0, 0x00, 0x12, 0x34};
    std::vector<std::byte> raw(in.size());
    std::memcpy(raw.data(), in.data(), raw.size());
    // The bytes 40 00 are 16384 with the high byte first. Times 3 that is 49152, clipped to 7F FF;
    // C0 00 is -16384 and clips to 80 00.
    out = rendered(interleaved(be16, raw), {3, 1}, {0});
    const std::vector<std::uint8_t> expected{0x7F, 0xFF, 0x80, 0x00};
    EXPECT_EQ(std::memcmp(out->buffers[0].data(), expected.data(), expected.size()), 0);
}

TEST(ChannelRendering, FloatsAreScaledUnclippedAndNonFiniteSamplesClip) {
    const ASBD stereoFloat = description(ASBD::isFloat | ASBD::isPacked, 8, 2, 32);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Finite floats may pass 1.0, so 0.5 * 3 stays 1.5. Infinity is brought to full scale before
    // the gain: -1 * 3 = -3.
    const auto out = rendered(interleaved(stereoFloat, bytesOf<float>({0.5f, 0, -inf, 0, nan, 0})), {3, 1}, {0});
    const auto values = valuesOf<float>(out->buffers[0]);
    EXPECT_EQ(values[0], 1.5f);
    EXPECT_EQ(values[1], -3.0f);
    EXPECT_TRUE(std::isfinite(values[2]));
    // Only the magnitude is fixed for a NaN sample, so either sign passes.
    EXPECT_EQ(std::fabs(values[2]), 3.0f);
}

TEST(ChannelRendering, NonInterleavedPlanes) {
    // Three channels but 4 bytes per frame, because each plane holds a single float channel.
    const ASBD planar = description(ASBD::isFloat | ASBD::isPacked | ASBD::isNonInterleaved, 4, 3, 32);
    auto buffer = std::make_shared<AudioSampleBuffer>();
    buffer->format = planar;
    buffer->sampleCount = 2;
    buffer->buffers = {bytesOf<float>({1, 2}), bytesOf<float>({3, 4}), bytesOf<float>({5, 6})};
    buffer->channelsPerBuffer = {1, 1, 1};
    // Output 0 is plane 2 at gain 2, so 5 and 6 become 10 and 12; output 1 is plane 0 unchanged.
    const auto out = rendered(buffer, {1, 1, 2}, {2, 0});
    ASSERT_EQ(out->buffers.size(), 2u);
    EXPECT_EQ(valuesOf<float>(out->buffers[0]), (std::vector<float>{10, 12}));
    EXPECT_EQ(valuesOf<float>(out->buffers[1]), (std::vector<float>{1, 2}));
    EXPECT_EQ(out->format->bytesPerFrame, 4u); // each channel keeps its own buffer
    EXPECT_TRUE(out->sampleSizes.empty());

    // Copies the buffer itself, not just the pointer, so emptying a plane leaves `buffer` intact
    // for the next case.
    auto missing = std::make_shared<AudioSampleBuffer>(*buffer);
    missing->buffers[1].clear();
    const auto format = std::get<ASBD>(AudioChannelRendering::makeFormatDescription(planar, {{2, 0}}));
    // Plane 1 is not in the map, yet its absence is an error: all planes must be there. The
    // numbers are the buffers present and the channels in each.
    EXPECT_EQ(std::get<LayoutError>(AudioChannelRendering::render(missing, {1, 1, 2}, format, {{2, 0}})),
              (LayoutError{Kind::unsupportedChannelArrangement, 3, 1}));
    auto short_ = std::make_shared<AudioSampleBuffer>(*buffer);
    short_->buffers.pop_back();
    short_->channelsPerBuffer.pop_back();
    // Two planes cannot hold the three channels described. This is reported as an arrangement
    // error, although the map also names the plane that is gone.
    EXPECT_EQ(std::get<LayoutError>(AudioChannelRendering::render(short_, {1, 1, 2}, format, {{2, 0}})),
              (LayoutError{Kind::unsupportedChannelArrangement, 2, 1}));
}

TEST(ChannelRendering, Errors) {
    const auto stereo = interleaved(s16Stereo, bytesOf<std::int16_t>({1, 2}));
    // Each row gives the buffer, the recorded format, the map and the error expected. An empty map
    // yields `noChannels` even though its size also differs from the recorded two channels. A
    // mismatch carries the map's size and the recorded channel count, which is 0 when there is no
    // recorded format.
    const struct {
        AudioSampleBufferRef buffer;
        std::optional<ASBD> recorded;
        std::vector<int> map;
        LayoutError error;
    } cases[] = {
        {stereo, s16Stereo, {0, 2}, {Kind::mappedChannelNotDelivered, 2, 2}},
        {stereo, s16Stereo, {}, {Kind::noChannels}},
        {std::make_shared<AudioSampleBuffer>(), s16Stereo, {0}, {Kind::formatDescriptionUnavailable}},
        {stereo, s16Stereo, {1}, {Kind::channelMapMismatch, 1, 2}},
        {stereo, std::nullopt, {1}, {Kind::channelMapMismatch, 1, 0}},
    };
    for (const auto& c : cases) {
        const auto result = AudioChannelRendering::render(c.buffer, {1, 1}, c.recorded, {c.map});
        // Must stop the test here, since `std::get` throws when the variant holds a rendered
        // buffer.
        ASSERT_TRUE(std::holds_alternative<LayoutError>(result)) << c.error.message().toStdString();
        EXPECT_EQ(std::get<LayoutError>(result), c.error);
    }
    // The error stores the index from zero, but the message counts from one: index 2 reads as
    // channel 3.
    EXPECT_EQ(std::get<LayoutError>(AudioChannelRendering::render(stereo, {1, 1}, s16Stereo, {{0, 2}})).message(),
              QStringLiteral("channel 3 is mapped but only 2 channels were delivered"));
    // Two planes for an interleaved layout.
    auto twoBuffers = std::make_shared<AudioSampleBuffer>(*stereo);
    twoBuffers->buffers.push_back(twoBuffers->buffers[0]);
    twoBuffers->channelsPerBuffer.push_back(2);
    // Made for the one-entry map so that the channel counts agree, and the second buffer is the
    // only thing left to reject.
    const auto mono = std::get<ASBD>(AudioChannelRendering::makeFormatDescription(s16Stereo, {{1}}));
    EXPECT_EQ(std::get<LayoutError>(AudioChannelRendering::render(twoBuffers, {1, 1}, mono, {{1}})),
              (LayoutError{Kind::unsupportedChannelArrangement, 2, 2}));

    // An empty buffer renders to an empty one in the recorded format.
    auto empty = std::make_shared<AudioSampleBuffer>(*stereo);
    // Only the count is set to zero and the old bytes stay in place, so the count alone decides
    // that there is nothing to render.
    empty->sampleCount = 0;
    const auto out = std::get<AudioSampleBufferRef>(AudioChannelRendering::render(empty, {1, 1}, mono, {{1}}));
    EXPECT_EQ(out->sampleCount, 0);
    EXPECT_EQ(out->format, mono);
    EXPECT_TRUE(out->buffers.empty());
    EXPECT_TRUE(out->timing.empty());
}

TEST(ChannelRendering, FormatDescriptions) {
    // Two of eight 24-bit-in-4-byte channels: 8 bytes per frame and per packet.
    const ASBD eight = description(ASBD::isSignedInteger | ASBD::isAlignedHigh, 32, 8, 24);
    const auto two = std::get<ASBD>(AudioChannelRendering::makeFormatDescription(eight, {{3, 5}}));
    EXPECT_EQ(two.channelsPerFrame, 2u);
    EXPECT_EQ(two.bytesPerFrame, 8u);
    EXPECT_EQ(two.bytesPerPacket, 8u);
    EXPECT_EQ(two.bitsPerChannel, 24u);
    EXPECT_EQ(two.formatFlags, eight.formatFlags);
    // As many entries as channels: the source's own, even reordered.
    EXPECT_EQ(std::get<ASBD>(AudioChannelRendering::makeFormatDescription(s16Stereo, {{1, 0}})), s16Stereo);
    EXPECT_EQ(std::get<LayoutError>(AudioChannelRendering::makeFormatDescription(std::nullopt, {{0}})).kind,
              Kind::formatDescriptionUnavailable);
    EXPECT_EQ(std::get<LayoutError>(AudioChannelRendering::makeFormatDescription(s16Stereo, {})).kind, Kind::noChannels);
    // Eight-bit samples flagged neither as signed integers nor as floats, which is a type the
    // renderer does not take.
    auto u8 = description(ASBD::isPacked, 2, 2, 8);
    EXPECT_EQ(std::get<LayoutError>(AudioChannelRendering::makeFormatDescription(u8, {{0}})).kind,
              Kind::unsupportedSampleType);
}

TEST(ChannelRendering, GainsGenerationAndNotices) {
    // The last number is the generation, starting at 4, and there are two gains.
    AudioChannelRendering rendering{{{0, 1}}, {1, 1}, 2, 4};
    rendering.setGain(1, 0.5f);
    EXPECT_EQ(rendering.gains, (std::vector<float>{1, 0.5f}));
    EXPECT_EQ(rendering.generation, 5);
    // Index 7 lies outside the two gains, so they stay as they were, but the generation still
    // rises.
    rendering.setGain(7, 2);
    EXPECT_EQ(rendering.gains, (std::vector<float>{1, 0.5f}));
    EXPECT_EQ(rendering.generation, 6);

    using N = AudioRenderingNotice;
    const auto unsupported = AudioFormatSupport::of(description(ASBD::isPacked, 2, 2, 8));
    EXPECT_EQ(unsupported.value, AudioFormatSupport::Case::unsupported);
    const auto supported = AudioFormatSupport::of(s16Stereo);
    EXPECT_EQ(supported.value, AudioFormatSupport::Case::supported);

    // The gains use parentheses to get ten values of 1; braces would make a list of just two
    // numbers.
    AudioChannelRendering ten{{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, std::vector<float>(10, 1.0f), 10, 0};
    // Ten channels exceed the limit of 8, and this is the only notice although the format is
    // unsupported too.
    EXPECT_EQ(AudioChannelRendering::notices(ten, unsupported, 8), (std::vector<N>{{N::Kind::tooManyAudioChannels, 8}}));
    // Within the limit, `ten` gets no notice about the format: it maps each channel to itself at
    // gain 1. `rendering`, checked next, has a gain of 0.5 and does get one.
    EXPECT_TRUE(AudioChannelRendering::notices(ten, unsupported, 256).empty());
    EXPECT_EQ(AudioChannelRendering::notices(rendering, unsupported, 8), (std::vector<N>{{N::Kind::unreadableAudioFormat}}));
    EXPECT_TRUE(AudioChannelRendering::notices(rendering, supported, 8).empty());
    // A format support left at its default raises no notice.
    EXPECT_TRUE(AudioChannelRendering::notices(rendering, {}, 8).empty());
}

TEST(ChannelAdvisory, Texts) {
    using A = RecordingAudioChannelAdvisory;
    EXPECT_EQ((A{A::Kind::unsupportedChannelCount, QStringLiteral("AAC"), 8}).text(),
              QStringLiteral("AAC records at most 8 audio channels."));
    // These kinds need neither a codec name nor a limit, so both are left empty. Only the presence
    // of a text and its beginning are checked, which lets the wording change freely.
    for (const auto kind : {A::Kind::multipleIssues, A::Kind::codecIncompatible, A::Kind::aacBandLimited}) {
        const QString text = A{kind, {}, 0}.text();
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.startsWith(QStringLiteral("SETTINGS_"))) << text.toStdString();
    }
}

} // namespace
} // namespace kestrin
