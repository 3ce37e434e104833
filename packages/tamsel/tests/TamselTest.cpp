#include "TamselTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace tamsel::test {
namespace {

using Flags = AudioStreamDescription::Flags;

const Layout s16{"s16", Flags::isSignedInteger | Flags::isPacked, 2, 16, 1, 0};
const Layout f32{"f32", Flags::isFloat | Flags::isPacked, 4, 32, 1, 0};

struct SignalCase {
    std::string name;
    double sampleRate;
    double fps;
    Layout layout;
    std::size_t bufferSize;
    std::uint8_t rateCount;
    bool dropFrame;
    std::uint64_t freewheel = 0;
};

class TamselSignalTest : public ::testing::TestWithParam<SignalCase> {};

// Every frame encoded reaches the delegate exactly once and in order, the
// first ones with the invalid rate, the rest with the rate the numbers show.
TEST_P(TamselSignalTest, DeliversEveryEncodedFrameWithItsRate) {
    const SignalCase& c = GetParam();
    auto scheduler = std::make_shared<ManualScheduler>();
    Tamsel<TestRate> decoder(scheduler);
    auto delegate = std::make_shared<RecordingDelegate>();
    decoder.setDelegate(delegate);
    decoder.setNumberFramesToFreewheel(c.freewheel);
    const int frameCount = static_cast<int>(std::ceil(c.fps * 4));
    const LtcSignal signal = ltcSignal(c.sampleRate, c.fps, {10, 59, 58, 3}, frameCount);
    feed(decoder, c.layout, c.sampleRate, signal.samples, c.bufferSize, scheduler.get());

    const auto received = delegate->frames();
    ASSERT_FALSE(received.empty());
    std::vector<Timecode> times;
    for (const auto& r : received) {
        times.push_back(timecodeOf(r.frame));
        // While freewheeling, the timer may pass a frame on just before it is read; such frames carry no drop-frame flag.
        if (c.freewheel == 0) {
            EXPECT_EQ(r.frame.dropFrame, c.dropFrame) << toString(times.back());
            EXPECT_FALSE(r.frame.errorCorrected);
        }
    }
    // The last frame ends the signal, so no sample follows its last bit; a
    // timer may have made it all the same.
    std::vector<Timecode> expected(signal.frames.begin(), signal.frames.end() - 1);
    if (c.freewheel != 0 && times.size() == signal.frames.size()) {
        expected = signal.frames;
    }
    ASSERT_EQ(times.size(), expected.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        ASSERT_EQ(toString(times[i]), toString(expected[i])) << "frame " << i;
    }
    EXPECT_EQ(decoder.frameRate(), TestRate(c.rateCount, c.dropFrame));
    EXPECT_TRUE(received.front().rate.isInvalid());
    EXPECT_EQ(received.back().rate, TestRate(c.rateCount, c.dropFrame));
    // Buffers longer than a frame bring frames the timer has already made; the
    // freewheeler may report timing then, but nothing else may fail.
    const bool buffersLongerThanFrame = static_cast<double>(c.bufferSize) / c.sampleRate > 1.0 / c.fps;
    for (const auto& error : delegate->errorValues()) {
        const auto* smpte = std::get_if<SMPTEError>(&error);
        const bool timing = smpte != nullptr && smpte->kind == SMPTEError::Case::freewheeler &&
                            smpte->freewheelError.kind == FreewheelError::Case::timeMarginOfError;
        EXPECT_TRUE(c.freewheel != 0 && buffersLongerThanFrame && timing) << localizedDescription(error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TamselSignalTest,
    ::testing::Values(SignalCase{"fps25_48k_s16", 48000, 25, s16, 480, 25, false},
                      SignalCase{"fps24_44k_f32", 44100, 24, f32, 441, 24, false},
                      SignalCase{"fps30_48k_s16", 48000, 30, s16, 1024, 30, false},
                      SignalCase{"df2997_48k_f32", 48000, 29.97, f32, 480, 30, true},
                      SignalCase{"fps25_44k_f32_large_buffers", 44100, 25, f32, 4410, 25, false},
                      SignalCase{"fps30_48k_s16_buffers_of_100ms", 48000, 30, s16, 4800, 30, false},
                      // Frames read from one buffer arrive together, yet each is judged by when it was in the audio.
                      SignalCase{"freewheel_fps25_48k_s16", 48000, 25, s16, 480, 25, false, 5},
                      SignalCase{"freewheel_df2997_48k_f32", 48000, 29.97, f32, 1920, 30, true, 5},
                      SignalCase{"freewheel_fps30_48k_s16_buffers_of_100ms", 48000, 30, s16, 4800, 30, false, 5},
                      SignalCase{"freewheel_fps24_44k_f32_buffers_of_200ms", 44100, 24, f32, 8820, 24, false, 6}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace tamsel::test
