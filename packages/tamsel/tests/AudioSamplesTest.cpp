/*
 * Checks how audio formats are accepted or refused, how one channel is read as floats from
 * differently laid out buffers, and how the gate silences quiet samples. Most cases are rows of a
 * table, run in a loop under a SCOPED_TRACE that names the row in a failure. Formats and buffers
 * are built in memory by stream() and the shared support helpers, and errors are compared both as
 * values and as text.
 */
#include "TamselTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tamsel::test {
namespace {

using Flags = AudioStreamDescription::Flags;
using Case = AudioBufferError::Case;

// The sample rate is fixed, as these tests do not depend on it. For non-interleaved flags
// bytesPerFrame covers one channel's plane, otherwise all channels together.
AudioStreamDescription stream(std::uint32_t flags, std::uint32_t bytesPerFrame, std::uint32_t channels,
                              std::uint32_t bits, std::uint32_t formatID = AudioStreamDescription::linearPCM) {
    AudioStreamDescription description;
    description.sampleRate = 48000;
    description.formatID = formatID;
    description.formatFlags = flags;
    description.bytesPerFrame = bytesPerFrame;
    description.channelsPerFrame = channels;
    description.bitsPerChannel = bits;
    return description;
}

// One row: a description the constructor must refuse, with the exact error and wording expected.
struct RefusedFormat {
    const char* name;
    AudioStreamDescription description;
    AudioBufferError error;
    const char* text;
};

// Each row must fail for its own reason, so a change in the order of the constructor's checks can
// show up here as a different error.
TEST(AudioBufferFormatTest, RefusesWhatItCannotRead) {
    const RefusedFormat cases[] = {
        {"not linear PCM", stream(Flags::isFloat, 4, 1, 32, 0x61632D33), AudioBufferError::of(Case::notLinearPCM),
         "Audio buffer is not linear PCM"},
        {"unsigned integer", stream(Flags::isPacked, 1, 1, 8), AudioBufferError::of(Case::unsupportedSampleType),
         "Audio buffer samples are neither floating point nor signed integer"},
        {"no channels", stream(Flags::isSignedInteger, 2, 0, 16), AudioBufferError::of(Case::formatDescriptionNotAvailable),
         "Audio buffer format description not available"},
        {"no frame size", stream(Flags::isSignedInteger, 0, 1, 16), AudioBufferError::of(Case::frameSizeNotReported),
         "Audio buffer reports no frame size"},
        {"6 bytes for 4 channels", stream(Flags::isSignedInteger, 6, 4, 8), AudioBufferError::unalignedFrameSize(6, 4),
         "Audio buffer frame of 6 bytes does not divide into 4 channels"},
        {"double samples", stream(Flags::isFloat, 8, 1, 64), AudioBufferError::of(Case::unexpectedNumberOfBitsPerChannel),
         "Audio buffer has unexpected number of bits per channel"},
        {"16-bit float", stream(Flags::isFloat, 2, 1, 16), AudioBufferError::of(Case::unexpectedNumberOfBitsPerChannel),
         "Audio buffer has unexpected number of bits per channel"},
        {"more bits than bytes", stream(Flags::isSignedInteger, 2, 1, 24), AudioBufferError::of(Case::unexpectedNumberOfBitsPerChannel),
         "Audio buffer has unexpected number of bits per channel"},
        {"no bits", stream(Flags::isSignedInteger, 2, 1, 0), AudioBufferError::of(Case::unexpectedNumberOfBitsPerChannel),
         "Audio buffer has unexpected number of bits per channel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            AudioBufferFormat format(c.description);
            // Reached only when nothing was thrown. Without the failure below, an accepted format
            // would let the row pass unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const AudioBufferError& error) {
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(error.localizedDescription(), c.text);
        }
    }
}

TEST(AudioBufferFormatTest, ReadsTheLayoutFromTheFlags) {
    // With planar audio the 4 bytes of a frame belong to one channel, so they are not divided by
    // the 2 channels.
    AudioBufferFormat planar(stream(Flags::isFloat | Flags::isNonInterleaved | Flags::isBigEndian, 4, 2, 32));
    EXPECT_FALSE(planar.isInterleaved);
    EXPECT_EQ(planar.bytesPerSample, 4);
    EXPECT_TRUE(planar.isFloat);
    EXPECT_TRUE(planar.isBigEndian);
    // Interleaved, 8 bytes over 2 channels leave 4 per sample, although only 24 of those 32 bits
    // carry audio.
    AudioBufferFormat interleaved(stream(Flags::isSignedInteger | Flags::isAlignedHigh, 8, 2, 24));
    EXPECT_TRUE(interleaved.isInterleaved);
    EXPECT_EQ(interleaved.bytesPerSample, 4);
    EXPECT_TRUE(interleaved.isAlignedHigh);
    EXPECT_FALSE(interleaved.isFloat);
}

// Every layout a source may deliver gives the same Float values on the channel read.
TEST(ChannelSamplesTest, ReadsOneChannelOfEveryLayout) {
    // These fractions are exact even in 8 bits (0.75 is 96 of 128), so no layout loses anything by
    // rounding. -1.0 covers the lowest integer; +1.0 is left out because signed integers stop just
    // short of it.
    const std::vector<float> values{0.0f, 0.5f, -0.5f, 0.25f, -1.0f, 0.75f};
    // The numbers in a row are bytes per sample, bits, channel count and the channel to read,
    // counted from 0.
    const Layout layouts[] = {
        {"s16 mono", Flags::isSignedInteger | Flags::isPacked, 2, 16, 1, 0},
        {"s16 stereo, channel 1", Flags::isSignedInteger | Flags::isPacked, 2, 16, 2, 1},
        {"s16 big-endian", Flags::isSignedInteger | Flags::isBigEndian, 2, 16, 1, 0},
        {"s8", Flags::isSignedInteger, 1, 8, 1, 0},
        {"s24 packed in 3 bytes", Flags::isSignedInteger | Flags::isPacked, 3, 24, 2, 0},
        {"s24 in 4 bytes aligned low", Flags::isSignedInteger, 4, 24, 1, 0},
        {"s24 in 4 bytes aligned high", Flags::isSignedInteger | Flags::isAlignedHigh, 4, 24, 1, 0},
        {"s32 four channels, channel 3", Flags::isSignedInteger, 4, 32, 4, 3},
        {"f32 interleaved stereo, channel 1", Flags::isFloat | Flags::isPacked, 4, 32, 2, 1},
        {"f32 planar stereo, channel 1", Flags::isFloat | Flags::isNonInterleaved, 4, 32, 2, 1},
        {"f32 big-endian planar", Flags::isFloat | Flags::isNonInterleaved | Flags::isBigEndian, 4, 32, 3, 2},
        {"s16 planar, channel 0", Flags::isSignedInteger | Flags::isNonInterleaved, 2, 16, 2, 0},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const auto bytes = encode(layout, values);
        const auto samples = channelSamples(static_cast<int>(layout.channel), sampleBuffer(describe(layout, 48000), bytes));
        // Must stop the test on a mismatch, since the loop below indexes both vectors by the
        // length of values.
        ASSERT_EQ(samples.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_FLOAT_EQ(samples[i], values[i]) << i;
        }
    }
}

TEST(ChannelSamplesTest, ScalesIntegersAgainstTheirFullRange) {
    // Two little-endian samples: 0x8000 is -32768 and 0x7FFF is 32767. Both are divided by 32768,
    // so the lowest gives exactly -1 and the highest stays just below 1.
    const std::vector<std::vector<std::byte>> bytes{{std::byte{0x00}, std::byte{0x80}, std::byte{0xFF}, std::byte{0x7F}}};
    AudioSampleBuffer buffer = sampleBuffer(stream(Flags::isSignedInteger, 2, 1, 16), bytes);
    const auto samples = channelSamples(0, buffer);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0], -1.0f);
    EXPECT_EQ(samples[1], 32767.0f / 32768.0f);
}

// Channels are numbered from 0 in the call and from 1 in the text, which is why index 2 is
// reported as channel 3 and -1 as channel 0.
TEST(ChannelSamplesTest, ReportsWhatKeepsAChannelFromBeingRead) {
    // One whole frame of 16-bit stereo, so the rows built on it as such do not fail for lack of
    // data.
    const std::vector<std::vector<std::byte>> four{std::vector<std::byte>(4)};
    struct Refused {
        const char* name;
        AudioSampleBuffer buffer;
        int channel;
        AudioBufferError error;
        const char* text;
    };
    AudioSampleBuffer noFormat;
    AudioSampleBuffer failed = sampleBuffer(stream(Flags::isSignedInteger, 4, 2, 16), four);
    // The status alone must cause the error, as the format and the bytes are good.
    failed.bufferListStatus = -50;
    // The format promises two planes but one is supplied. The error then counts the planes
    // present, hence "1 channels".
    AudioSampleBuffer onePlane = sampleBuffer(stream(Flags::isFloat | Flags::isNonInterleaved, 4, 2, 32), four);
    const Refused cases[] = {
        {"no format", noFormat, 0, AudioBufferError::of(Case::formatDescriptionNotAvailable),
         "Audio buffer format description not available"},
        {"third channel of two", sampleBuffer(stream(Flags::isSignedInteger, 4, 2, 16), four), 2,
         AudioBufferError::channelOutOfRange(2, 2), "Audio channel 3 is not available in an audio buffer of 2 channels"},
        {"negative channel", sampleBuffer(stream(Flags::isSignedInteger, 4, 2, 16), four), -1,
         AudioBufferError::channelOutOfRange(-1, 2), "Audio channel 0 is not available in an audio buffer of 2 channels"},
        {"source failure", failed, 0, AudioBufferError::getAudioBufferListOSStatus(-50),
         "Unexpected OSStatus getting audio buffer list: -50"},
        {"planar channel without its buffer", onePlane, 1, AudioBufferError::channelOutOfRange(1, 1),
         "Audio channel 2 is not available in an audio buffer of 1 channels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            channelSamples(c.channel, c.buffer);
            ADD_FAILURE() << "read";
        } catch (const AudioBufferError& error) {
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(error.localizedDescription(), c.text);
        }
    }
}

// Too little data is not an error: 3 bytes of a 4-byte frame, or no buffers at all, give an empty
// result without throwing.
TEST(ChannelSamplesTest, GivesNothingForBuffersWithoutAWholeFrame) {
    const std::vector<std::vector<std::byte>> three{std::vector<std::byte>(3)};
    EXPECT_TRUE(channelSamples(0, sampleBuffer(stream(Flags::isSignedInteger, 4, 2, 16), three)).empty());
    EXPECT_TRUE(channelSamples(0, sampleBuffer(stream(Flags::isSignedInteger, 4, 2, 16), {})).empty());
    // A trailing part frame is left out.
    const std::vector<std::vector<std::byte>> five{std::vector<std::byte>(5)};
    // Five bytes hold one frame of 4 and one byte over; channel 1 is read from the second half of
    // that frame.
    EXPECT_EQ(channelSamples(1, sampleBuffer(stream(Flags::isSignedInteger, 4, 2, 16), five)).size(), 1u);
}

TEST(AudioGateTest, SilencesEverythingFarBelowThePeakSeenSoFar) {
    AudioGate gate(-60);
    // -60 dB is a factor of 0.001, so a peak of 0.5 puts the threshold at 0.0005: 0.0004 and
    // 0.00049 are silenced, while -0.0006 passes with its sign kept.
    EXPECT_EQ(gate.gate({0.5f, 0.0004f, -0.0006f, -0.00049f}), (std::vector<float>{0.5f, 0.0f, -0.0006f, 0.0f}));
    // A quieter signal later is measured against the old peak.
    EXPECT_EQ(gate.gate({0.0004f, 0.001f}), (std::vector<float>{0.0f, 0.001f}));
    // The second call's own peak of 0.001 has not replaced the earlier one.
    EXPECT_EQ(gate.maximumAbsoluteObservedAmplitude(), 0.5f);
    EXPECT_TRUE(gate.gate({}).empty());

    AudioGate open(0);
    // At 0 dB the threshold is the peak itself. A sample equal to it passes, and the peak goes by
    // magnitude, so -0.8 sets it and 0.79 is silenced.
    EXPECT_EQ(open.gate({-0.8f, 0.79f, 0.8f, 0.1f}), (std::vector<float>{-0.8f, 0.0f, 0.8f, 0.0f}));
}

// An infinity taken as the peak would raise the threshold to infinity and silence all that
// follows. Infinities and NaN must come out as 0 and leave the peak alone.
TEST(AudioGateTest, BrokenSamplesNeitherPassNorShutTheGate) {
    AudioGate gate(-60);
    const float inf = std::numeric_limits<float>::infinity();
    // The infinity stands ahead of 0.5 so that the good sample is tested after the broken ones.
    const auto gated = gate.gate({inf, std::numeric_limits<float>::quiet_NaN(), 0.5f, -inf});
    EXPECT_EQ(gated, (std::vector<float>{0.0f, 0.0f, 0.5f, 0.0f}));
    EXPECT_EQ(gate.maximumAbsoluteObservedAmplitude(), 0.5f);
}

} // namespace
} // namespace tamsel::test
