#include "EnglishLocale.h"

#include "models/capture/AudioPreview.h"
#include "models/capture/AudioSampleLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace audio_sample_layout_test {
namespace {

using ASBD = AudioStreamBasicDescription;
using Kind = AudioSampleLayout::LayoutError::Kind;
using LayoutError = AudioSampleLayout::LayoutError;

ASBD description(std::uint32_t flags, std::uint32_t bytesPerFrame, std::uint32_t channels, std::uint32_t bits,
                 double rate = 48000) {
    ASBD d;
    d.sampleRate = rate;
    d.formatFlags = flags;
    d.bytesPerFrame = bytesPerFrame;
    d.channelsPerFrame = channels;
    d.bitsPerChannel = bits;
    return d;
}

AudioSampleLayout layoutOf(const ASBD& d) {
    auto made = AudioSampleLayout::make(d);
    if (auto* error = std::get_if<LayoutError>(&made)) {
        ADD_FAILURE() << error->message().toStdString();
        return {};
    }
    return std::get<AudioSampleLayout>(made);
}

TEST(AudioSampleLayout, FieldsOfAcceptedLayouts) {
    constexpr auto S = ASBD::isSignedInteger;
    const struct {
        ASBD d;
        std::int64_t container, perBuffer;
        float fullScale;
        std::int32_t maximum, minimum, shiftToTop, shiftToValue, shiftWithin;
        std::uint32_t mask;
    } cases[] = {
        {description(S | ASBD::isPacked, 4, 2, 16), 2, 2, 32768, 32767, -32768, 16, 16, 0, 0xFFFF},
        {description(S | ASBD::isAlignedHigh, 8, 2, 24), 4, 2, 8388608, 8388607, -8388608, 0, 8, 8, 0xFFFFFF},
        {description(S, 8, 2, 24), 4, 2, 8388608, 8388607, -8388608, 8, 8, 0, 0xFFFFFF},
        {description(S | ASBD::isPacked, 3, 1, 24), 3, 1, 8388608, 8388607, -8388608, 8, 8, 0, 0xFFFFFF},
        {description(S | ASBD::isPacked, 8, 2, 32), 4, 2, 2147483648.0f, INT32_MAX, INT32_MIN, 0, 0, 0, 0xFFFFFFFF},
        {description(S | ASBD::isNonInterleaved, 4, 8, 32), 4, 1, 2147483648.0f, INT32_MAX, INT32_MIN, 0, 0, 0, 0xFFFFFFFF},
        {description(ASBD::isFloat | ASBD::isPacked, 8, 2, 32), 4, 2, 2147483648.0f, INT32_MAX, INT32_MIN, 0, 0, 0, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        const auto l = layoutOf(c.d);
        SCOPED_TRACE(AudioSampleLayout::Signature(c.d).summary().toStdString());
        EXPECT_EQ(l.containerBytes, c.container);
        EXPECT_EQ(l.channelsPerBuffer, c.perBuffer);
        EXPECT_EQ(l.interleaved, c.perBuffer != 1 || c.d.channelsPerFrame == 1);
        EXPECT_EQ(l.fullScale, c.fullScale);
        EXPECT_EQ(l.maximumInteger, c.maximum);
        EXPECT_EQ(l.minimumInteger, c.minimum);
        EXPECT_EQ(l.shiftToTop, c.shiftToTop);
        EXPECT_EQ(l.shiftToValue, c.shiftToValue);
        EXPECT_EQ(l.shiftWithinContainer, c.shiftWithin);
        EXPECT_EQ(l.validBitsMask, c.mask);
    }
    EXPECT_EQ(layoutOf(description(S, 8, 2, 32)).maximumIntegerAsFloat, 2147483648.0f);
}

TEST(AudioSampleLayout, RefusedLayoutsAndTheirTexts) {
    constexpr auto S = ASBD::isSignedInteger;
    auto alaw = description(0, 1, 1, 8);
    alaw.formatID = 0x616C6177;
    const struct {
        ASBD d;
        LayoutError error;
        const char* text;
    } cases[] = {
        {alaw, {Kind::notLinearPCM, 0x616C6177}, "not linear PCM (format identifier 1634492791)"},
        {description(ASBD::isPacked, 1, 1, 8), {Kind::unsupportedSampleType}, "samples are neither floating point nor signed integer"},
        {description(S, 4, 0, 16), {Kind::noChannels}, "no channels"},
        {description(S, 0, 2, 16), {Kind::frameSizeNotReported}, "no frame size reported"},
        {description(S, 6, 4, 16), {Kind::unalignedFrameSize, 6, 4}, "a 6 byte frame does not divide into 4 channels"},
        {description(S | ASBD::isPacked, 4, 1, 24), {Kind::unsupportedContainer, 4, 24}, "24 bits in a 4 byte container"},
        {description(ASBD::isFloat, 2, 1, 16), {Kind::unsupportedFloatWidth, 16}, "16-bit floating point"},
        {description(ASBD::isFloat, 8, 1, 64), {Kind::unsupportedContainer, 8, 64}, "64 bits in a 8 byte container"},
        {description(S, 2, 1, 24), {Kind::unsupportedContainer, 2, 24}, "24 bits in a 2 byte container"},
        {description(S, 3, 1, 16), {Kind::unsupportedContainer, 3, 16}, "16 bits in a 3 byte container"},
        {description(S, 2, 1, 0), {Kind::unsupportedContainer, 2, 0}, "0 bits in a 2 byte container"},
    };
    for (const auto& c : cases) {
        const auto made = AudioSampleLayout::make(c.d);
        ASSERT_TRUE(std::holds_alternative<LayoutError>(made)) << c.text;
        EXPECT_EQ(std::get<LayoutError>(made), c.error) << c.text;
        EXPECT_EQ(std::get<LayoutError>(made).message(), QString::fromUtf8(c.text));
        EXPECT_FALSE(AudioSampleLayout::Signature(c.d).isSupported());
    }
    // A 4-byte container may hold any width; a narrower one only the smallest that fits.
    EXPECT_TRUE(AudioSampleLayout::Signature(description(S, 4, 1, 16)).isSupported());

    const struct {
        LayoutError error;
        const char* text;
    } others[] = {
        {{Kind::audioBufferListUnavailable, -12737}, "the buffer list could not be read (-12737)"},
        {{Kind::channelMapMismatch, 2, 3}, "2 mapped positions for 3 channels"},
        {{Kind::mappedChannelNotDelivered, 2, 2}, "channel 3 is mapped but only 2 channels were delivered"},
        {{Kind::unsupportedChannelArrangement, 2, 1}, "2 buffers of 1 channels"},
        {{Kind::formatDescriptionUnavailable}, "no format description"},
    };
    for (const auto& c : others) {
        EXPECT_EQ(c.error.message(), QString::fromUtf8(c.text));
    }
}

TEST(PulseSampleFormats, MapToLayoutsOrTheirRefusals) {
    using F = PulseSampleFormat;
    const struct {
        F format;
        std::int64_t container, bits;
        bool isFloat, bigEndian;
        std::optional<Kind> refused;
    } cases[] = {
        {F::s16le, 2, 16, false, false, {}},     {F::s16be, 2, 16, false, true, {}},
        {F::s24le, 3, 24, false, false, {}},     {F::s24be, 3, 24, false, true, {}},
        {F::s24_32le, 4, 24, false, false, {}},  {F::s24_32be, 4, 24, false, true, {}},
        {F::s32le, 4, 32, false, false, {}},     {F::s32be, 4, 32, false, true, {}},
        {F::float32le, 4, 32, true, false, {}},  {F::float32be, 4, 32, true, true, {}},
        {F::u8, 0, 0, false, false, Kind::unsupportedSampleType},
        {F::alaw, 0, 0, false, false, Kind::notLinearPCM},
        {F::ulaw, 0, 0, false, false, Kind::notLinearPCM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(pulseSampleFormatName(c.format)));
        const auto d = ASBD::fromPulse({c.format, 44100, 6});
        EXPECT_EQ(d.sampleRate, 44100);
        EXPECT_EQ(d.channelsPerFrame, 6u);
        EXPECT_FALSE(d.formatFlags & ASBD::isNonInterleaved);
        const auto made = AudioSampleLayout::make(d);
        if (c.refused) {
            ASSERT_TRUE(std::holds_alternative<LayoutError>(made));
            EXPECT_EQ(std::get<LayoutError>(made).kind, *c.refused);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<AudioSampleLayout>(made));
        const auto& l = std::get<AudioSampleLayout>(made);
        EXPECT_EQ(l.containerBytes, c.container);
        EXPECT_EQ(l.validBits, c.bits);
        EXPECT_EQ(l.isFloat, c.isFloat);
        EXPECT_EQ(l.bigEndian, c.bigEndian);
        EXPECT_FALSE(l.alignedHigh);
        EXPECT_EQ(l.bytesPerFrame, 6 * c.container);
    }
}

TEST(AudioSampleLayout, ReadsAndWritesEveryByteOrderAndAlignment) {
    constexpr auto S = ASBD::isSignedInteger;
    const struct {
        ASBD d;
        std::vector<std::uint8_t> bytes;
        float value;
        std::int32_t integer;
    } cases[] = {
        {description(S | ASBD::isPacked, 2, 1, 16), {0x00, 0x80}, -1.0f, -32768},
        {description(S | ASBD::isPacked | ASBD::isBigEndian, 2, 1, 16), {0x40, 0x00}, 0.5f, 16384},
        {description(S | ASBD::isPacked, 3, 1, 24), {0x00, 0x00, 0xC0}, -0.5f, -4194304},
        {description(S | ASBD::isPacked | ASBD::isBigEndian, 3, 1, 24), {0x40, 0x00, 0x00}, 0.5f, 4194304},
        {description(S, 4, 1, 24), {0x00, 0x00, 0xC0, 0x00}, -0.5f, -4194304},           // low-aligned, top byte unused
        {description(S | ASBD::isAlignedHigh, 4, 1, 24), {0x00, 0x00, 0x00, 0xC0}, -0.5f, -4194304},
        {description(S | ASBD::isBigEndian, 4, 1, 24), {0x00, 0x40, 0x00, 0x00}, 0.5f, 4194304},
        {description(S | ASBD::isPacked, 4, 1, 32), {0x00, 0x00, 0x00, 0x40}, 0.5f, 1073741824},
    };
    for (const auto& c : cases) {
        const auto l = layoutOf(c.d);
        EXPECT_EQ(l.readSample(reinterpret_cast<const std::byte*>(c.bytes.data())), c.value);
        std::vector<std::byte> written(c.bytes.size());
        l.writeInteger(written.data(), c.integer);
        EXPECT_EQ(std::memcmp(written.data(), c.bytes.data(), c.bytes.size()), 0) << c.value;
    }
    float half = 0.5f;
    std::uint8_t bigHalf[4];
    const auto pattern = std::bit_cast<std::uint32_t>(half);
    for (int i = 0; i < 4; ++i) {
        bigHalf[i] = static_cast<std::uint8_t>(pattern >> (24 - 8 * i));
    }
    EXPECT_EQ(layoutOf(description(ASBD::isFloat | ASBD::isBigEndian, 4, 1, 32)).readSample(reinterpret_cast<const std::byte*>(bigHalf)), 0.5f);
}

// A buffer of interleaved 16-bit samples.
AudioSampleBuffer s16(std::uint32_t channels, const std::vector<std::int16_t>& samples) {
    AudioSampleBuffer buffer;
    buffer.format = description(ASBD::isSignedInteger | ASBD::isPacked, 2 * channels, channels, 16);
    buffer.sampleCount = static_cast<std::int64_t>(samples.size() / channels);
    buffer.buffers.emplace_back(samples.size() * 2);
    std::memcpy(buffer.buffers[0].data(), samples.data(), samples.size() * 2);
    buffer.channelsPerBuffer = {channels};
    return buffer;
}

constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

std::vector<float> levels(const AudioSampleBuffer& buffer, const std::vector<float>& gains = {}) {
    auto result = AudioSampleLayout::channelPeakLevels(buffer, gains);
    if (auto* error = std::get_if<LayoutError>(&result)) {
        ADD_FAILURE() << error->message().toStdString();
        return {};
    }
    return std::get<std::vector<float>>(result);
}

TEST(ChannelLevels, SquareWaveSilenceAndGains) {
    std::vector<std::int16_t> samples;
    for (int frame = 0; frame < 480; ++frame) {
        const std::int16_t square = (frame / 24) % 2 ? 32767 : -32768;
        samples.insert(samples.end(), {square, 0, square});
    }
    const auto buffer = s16(3, samples);
    auto full = levels(buffer);
    ASSERT_EQ(full.size(), 3u);
    EXPECT_NEAR(full[0], 0.0, 0.01);
    EXPECT_EQ(full[1], minusInfinity);
    auto halved = levels(buffer, {1.0f, 1.0f, 0.5f});
    EXPECT_NEAR(halved[2], -6.02, 0.01);
    EXPECT_NEAR(halved[0] - halved[2], 6.0206, 0.001);
    // A gain list shorter than the channels leaves the rest at 1.0; non-finite gains count as 1.0.
    EXPECT_NEAR(levels(buffer, {0.5f})[2], full[2], 1e-6);
    EXPECT_NEAR(levels(buffer, {std::numeric_limits<float>::quiet_NaN()})[0], full[0], 1e-6);

    auto empty = buffer;
    empty.sampleCount = 0;
    EXPECT_EQ(levels(empty), std::vector<float>(3, minusInfinity));
}

TEST(ChannelLevels, AChannelWhoseMeanIsNotFiniteReadsMinusInfinity) {
    AudioSampleBuffer buffer;
    buffer.format = description(ASBD::isFloat | ASBD::isPacked, 8, 2, 32);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> samples{nan, 0.25f, -inf, 0.25f, inf, 0.25f, 1.0f, 0.25f};
    buffer.sampleCount = 4;
    buffer.buffers.emplace_back(samples.size() * 4);
    std::memcpy(buffer.buffers[0].data(), samples.data(), samples.size() * 4);
    buffer.channelsPerBuffer = {2};
    const auto measured = levels(buffer);
    EXPECT_EQ(measured[0], minusInfinity) << "not full scale";
    EXPECT_NEAR(measured[1], 20 * std::log10(0.25), 1e-4);
    // The meters' store starts empty, below any level.
    EXPECT_EQ(AudioLevelsStore().channel(0).current, minusInfinity);
    EXPECT_EQ(AudioChannelReport().level, minusInfinity);
}

TEST(ChannelLevels, PlanesByteOrderAndErrors) {
    // Two planes of big-endian 24-bit samples: half scale on plane 0, a quarter on plane 1.
    AudioSampleBuffer planar;
    planar.format = description(ASBD::isSignedInteger | ASBD::isPacked | ASBD::isBigEndian | ASBD::isNonInterleaved, 3, 2, 24);
    planar.sampleCount = 2;
    planar.buffers = {std::vector<std::byte>{std::byte{0x40}, std::byte{0}, std::byte{0}, std::byte{0xC0}, std::byte{0}, std::byte{0}},
                      std::vector<std::byte>{std::byte{0x20}, std::byte{0}, std::byte{0}, std::byte{0x20}, std::byte{0}, std::byte{0}}};
    planar.channelsPerBuffer = {1, 1};
    auto measured = levels(planar);
    EXPECT_NEAR(measured[0], -6.0206, 1e-3);
    EXPECT_NEAR(measured[1], -12.0412, 1e-3);
    // A missing plane measures silence; the frame count never passes a short buffer.
    planar.buffers[1].clear();
    planar.sampleCount = 100;
    measured = levels(planar);
    EXPECT_EQ(measured[1], minusInfinity);
    EXPECT_NEAR(measured[0], -6.0206 - 10 * std::log10(50.0), 1e-3);

    AudioSampleBuffer noFormat;
    EXPECT_EQ(std::get<LayoutError>(AudioSampleLayout::channelPeakLevels(noFormat, {})).kind,
              Kind::formatDescriptionUnavailable);
    auto unreadable = s16(1, {1, 2});
    unreadable.bufferListStatus = -12731;
    EXPECT_EQ(std::get<LayoutError>(AudioSampleLayout::channelPeakLevels(unreadable, {})),
              (LayoutError{Kind::audioBufferListUnavailable, -12731}));
}

using SignatureSummary = test::EnglishLocale;

TEST_F(SignatureSummary, InTheCLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const AudioSampleLayout::Signature floatStereo(description(ASBD::isFloat | ASBD::isPacked, 8, 2, 32));
    EXPECT_EQ(floatStereo.summary(),
              QStringLiteral("2 ch, 48000 Hz, 32-bit float in 8 bytes per frame (packed, low-aligned, little-endian, interleaved)"));
    const AudioSampleLayout::Signature odd(description(ASBD::isSignedInteger | ASBD::isAlignedHigh | ASBD::isBigEndian |
                                                       ASBD::isNonInterleaved, 4, 8, 24, 22050.5));
    EXPECT_EQ(odd.summary(),
              QStringLiteral("8 ch, 22050.5 Hz, 24-bit integer in 4 bytes per frame (unpacked, high-aligned, big-endian, non-interleaved)"));
    EXPECT_TRUE(odd.isSupported());
}

} // namespace
} // namespace audio_sample_layout_test
} // namespace kestrin
