#include "TamselTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <ostream>
#include <set>
#include <thread>

namespace tamsel::test {
namespace {

using Flags = AudioStreamDescription::Flags;

const Layout s16{"s16", Flags::isSignedInteger | Flags::isPacked, 2, 16, 1, 0};
const Layout f32{"f32", Flags::isFloat | Flags::isPacked, 4, 32, 1, 0};
const Layout s24HighStereo{"s24 high, channel 2 of 2", Flags::isSignedInteger | Flags::isAlignedHigh, 4, 24, 2, 1};
const Layout s24LowBigEndian{"s24 low big-endian", Flags::isSignedInteger | Flags::isBigEndian, 4, 24, 1, 0};
const Layout f32Planar{"f32 planar, channel 2 of 3", Flags::isFloat | Flags::isNonInterleaved, 4, 32, 3, 1};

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

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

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
    decoder.setAudioChannel(static_cast<int>(c.layout.channel));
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
    // The first frame is held back until the second vouches for it. The
    // last frame ends the signal, so no sample follows its last bit; a timer
    // may have made it all the same.
    std::vector<Timecode> expected(signal.frames.begin() + 1, signal.frames.end() - 1);
    if (c.freewheel != 0 && times.size() == signal.frames.size() - 1) {
        expected.assign(signal.frames.begin() + 1, signal.frames.end());
    }
    ASSERT_EQ(times.size(), expected.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        ASSERT_EQ(toString(times[i]), toString(expected[i])) << "frame " << i;
    }
    EXPECT_EQ(decoder.frameRate(), TestRate(c.rateCount, c.dropFrame));
    EXPECT_TRUE(received.front().rate.isInvalid());
    EXPECT_EQ(received.back().rate, TestRate(c.rateCount, c.dropFrame));
    // Buffers longer than a frame bring frames the timer has already made and
    // frames dated before the ones it made; the freewheeler may report their
    // timing then, but nothing else may fail.
    const bool buffersLongerThanFrame = static_cast<double>(c.bufferSize) / c.sampleRate > 1.0 / c.fps;
    for (const auto& error : delegate->errorValues()) {
        const auto* smpte = std::get_if<SMPTEError>(&error);
        const bool timing = smpte != nullptr && smpte->kind == SMPTEError::Case::freewheeler &&
                            (smpte->freewheelError.kind == FreewheelError::Case::timeMarginOfError ||
                             smpte->freewheelError.kind == FreewheelError::Case::valueMarginOfError);
        EXPECT_TRUE(c.freewheel != 0 && buffersLongerThanFrame && timing) << delegate->log();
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
                      SignalCase{"fps25_96k_s24_high_stereo", 96000, 25, s24HighStereo, 960, 25, false},
                      SignalCase{"fps30_48k_s24_low_big_endian", 48000, 30, s24LowBigEndian, 512, 30, false},
                      SignalCase{"df2997_44k_f32_planar", 44100, 29.97, f32Planar, 441, 30, true},
                      // Buffers of a few bits each: the cell is kept from earlier backlogs.
                      SignalCase{"df2997_48k_s16_buffers_of_64", 48000, 29.97, s16, 64, 30, true},
                      SignalCase{"fps25_48k_s16_buffers_of_100", 48000, 25, s16, 100, 25, false},
                      SignalCase{"df2997_44k_f32_buffers_of_200", 44100, 29.97, f32, 200, 30, true},
                      // Frames read from one buffer arrive together, yet each is judged by when it was in the audio.
                      SignalCase{"freewheel_fps25_48k_s16", 48000, 25, s16, 480, 25, false, 5},
                      SignalCase{"freewheel_df2997_48k_f32", 48000, 29.97, f32, 1920, 30, true, 5},
                      SignalCase{"freewheel_fps30_48k_s16_buffers_of_100ms", 48000, 30, s16, 4800, 30, false, 5},
                      SignalCase{"freewheel_fps24_44k_f32_buffers_of_200ms", 44100, 24, f32, 8820, 24, false, 6}),
    [](const auto& info) { return info.param.name; });

class TamselTest : public ::testing::Test {
protected:
    void SetUp() override {
        decoder.setDelegate(delegate);
    }
    std::vector<Timecode> times() const {
        std::vector<Timecode> result;
        for (const auto& r : delegate->frames()) {
            result.push_back(timecodeOf(r.frame));
        }
        return result;
    }

    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    Tamsel<TestRate> decoder{clock};
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// Consecutive timecodes at a whole rate.
bool isRunOfFrames(const std::vector<Timecode>& times, int fps) {
    for (std::size_t i = 1; i < times.size(); ++i) {
        Timecode expected = times[i - 1];
        if (++expected.frame == fps) {
            expected.frame = 0;
            if (++expected.seconds == 60) {
                expected.seconds = 0;
                ++expected.minutes;
            }
        }
        if (!(times[i] == expected)) {
            ADD_FAILURE() << toString(times[i - 1]) << " then " << toString(times[i]);
            return false;
        }
    }
    return true;
}

TEST_F(TamselTest, FreewheelsThroughADropout) {
    // Enough made-up frames for the dead line and the frame it damages on either side.
    decoder.setNumberFramesToFreewheel(8);
    LtcSignal signal = ltcSignal(48000, 25, {1, 0, 0, 0}, 100);
    // The line goes dead for three frames in the middle of frame 50.
    std::fill(signal.samples.begin() + 50 * 1920 + 700, signal.samples.begin() + 53 * 1920 + 700, 0.0f);
    feed(decoder, s16, 48000, signal.samples, 480, clock.get());
    const auto received = times();
    // Every position once and in order, the lost ones made up.
    EXPECT_TRUE(isRunOfFrames(received, 25)) << delegate->log();
    EXPECT_EQ(received.front(), (Timecode{1, 0, 0, 1}));
    EXPECT_EQ(received.back(), (Timecode{1, 0, 3, 23}));
    std::set<Timecode> corrected;
    for (const auto& r : delegate->frames()) {
        if (r.frame.errorCorrected) {
            corrected.insert(timecodeOf(r.frame));
        }
    }
    EXPECT_FALSE(corrected.empty()) << delegate->log();
    for (const auto& t : corrected) {
        EXPECT_TRUE(t.seconds == 2 && t.frame <= 6) << toString(t);
    }
}

TEST_F(TamselTest, FollowsAJumpOnceFreewheelingRunsOut) {
    decoder.setNumberFramesToFreewheel(5);
    LtcSignal signal = ltcSignal(48000, 30, {2, 10, 0, 0}, 60);
    append(signal, ltcSignal(48000, 30, {5, 0, 0, 0}, 45));
    feed(decoder, s16, 48000, signal.samples, 480, clock.get());
    const auto received = times();
    ASSERT_FALSE(received.empty());
    // Before the jump a run; five frames made up; then the new feed, in order.
    auto jump = std::find(received.begin(), received.end(), Timecode{5, 0, 0, 0});
    ASSERT_EQ(jump, received.end()) << "frames right after the jump are refused as too far ahead";
    auto resumed = std::find_if(received.begin(), received.end(), [](const Timecode& t) { return t.hours == 5; });
    ASSERT_NE(resumed, received.end());
    const std::vector<Timecode> before(received.begin(), resumed);
    const std::vector<Timecode> after(resumed, received.end());
    EXPECT_TRUE(isRunOfFrames(before, 30));
    EXPECT_TRUE(isRunOfFrames(after, 30));
    EXPECT_EQ(before.back(), (Timecode{2, 10, 2, 4})) << delegate->log();
    EXPECT_FALSE(after.back() < (Timecode{5, 0, 1, 13})) << toString(after.back());
    const auto errors = delegate->errors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Freewheeling: Restarted timecode with new feed"), errors.end())
        << delegate->log();
}

TEST_F(TamselTest, ReportsABadFrameOnceAndReadsOn) {
    // Before the signal, bits without a sync word, more than a frame of them;
    // then a frame with a second of 75, which starts past the first 80 bits of the backlog.
    std::vector<float> samples;
    float level = 0.5f;
    for (int bit = 0; bit < 120; ++bit) {
        level = -level;
        const bool one = bit % 4 == 1 || bit % 4 == 2;
        samples.insert(samples.end(), 10, level);
        if (one) {
            level = -level;
        }
        samples.insert(samples.end(), 10, level);
    }
    std::vector<Timecode> frames{{0, 0, 75, 0}};
    for (int n = 1; n < 40; ++n) {
        frames.push_back({0, 0, 1, n % 30});
    }
    const LtcSignal signal = ltcFrames(48000, 30, frames);
    samples.insert(samples.end(), signal.samples.begin(), signal.samples.end());
    feed(decoder, s16, 48000, samples, 480);
    const auto errors = delegate->errors();
    ASSERT_EQ(errors.size(), 1u) << delegate->log();
    EXPECT_EQ(errors[0].rfind("Linear timecode value out of bounds for seconds: ", 0), 0u) << errors[0];
    const auto received = times();
    ASSERT_FALSE(received.empty());
    // The first good frame starts the run and is vouched for by the next.
    EXPECT_EQ(received.front(), (Timecode{0, 0, 1, 2}));
}

TEST_F(TamselTest, AFrameThatBitErrorsChangedIsNeverDelivered) {
    // LTC carries no checksum: a misread digit still gives a frame in range.
    const struct {
        const char* what;
        Timecode misread; // in place of 01:00:00:10
    } cases[] = {
        {"a frame ahead", {1, 0, 0, 12}},  {"a frame behind", {1, 0, 0, 3}},  {"another second", {1, 0, 4, 10}},
        {"another minute", {1, 8, 0, 10}}, {"another hour", {3, 0, 0, 10}}, {"the frame after", {1, 0, 0, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tamsel<TestRate> local(clock);
        auto recorder = std::make_shared<RecordingDelegate>();
        local.setDelegate(recorder);
        std::vector<Timecode> frames;
        for (int n = 0; n < 40; ++n) frames.push_back({1, 0, n / 25, n % 25});
        frames[10] = c.misread;
        feed(local, s16, 48000, ltcFrames(48000, 25, frames).samples, 480);
        std::vector<Timecode> received;
        for (const auto& r : recorder->frames()) received.push_back(timecodeOf(r.frame));
        ASSERT_GE(received.size(), 30u);
        // Only true positions, in order, each once: the misread is not among them.
        for (std::size_t i = 0; i < received.size(); ++i) {
            const auto& t = received[i];
            EXPECT_TRUE(t.hours == 1 && t.minutes == 0 && t.seconds * 25 + t.frame < 40) << toString(t);
            if (i > 0) {
                EXPECT_LT(received[i - 1], t) << toString(t);
            }
        }
        EXPECT_EQ(received.back(), (Timecode{1, 0, 1, 13}));
    }
}

TEST_F(TamselTest, WithoutADelegateDecodesBitsButReadsNoFrames) {
    decoder.setDelegate({});
    const LtcSignal signal = ltcSignal(48000, 25, {0, 0, 0, 0}, 100);
    feed(decoder, s16, 48000, signal.samples, 480);
    const auto bits = decoder.bitsBuffer().size();
    EXPECT_GT(bits, 2000u);
    EXPECT_LE(bits, 4000u + 480u / 24u + 2u);
    EXPECT_TRUE(decoder.frameRate().isInvalid());
    decoder.setDelegate(delegate);
    feed(decoder, s16, 48000, ltcSignal(48000, 25, {0, 0, 4, 0}, 5).samples, 480);
    EXPECT_FALSE(delegate->frames().empty());
}

TEST_F(TamselTest, SilenceGivesNothingAndKeepsTheBacklogSmall) {
    const std::vector<float> silence(48000, 0.0f);
    feed(decoder, f32, 48000, silence, 4800);
    EXPECT_TRUE(delegate->frames().empty());
    EXPECT_TRUE(delegate->errors().empty());
    EXPECT_LE(decoder.rawValuesBuffer().size(), 4800u + 1u);
    // Gated to silence after a signal stopped: the backlog stays bounded as well.
    feed(decoder, f32, 48000, ltcSignal(48000, 25, {0, 0, 0, 0}, 30).samples, 4800);
    feed(decoder, f32, 48000, std::vector<float>(48000, 0.0001f), 4800);
    EXPECT_LE(decoder.rawValuesBuffer().size(), 4800u + 2000u);
}

// A backlog read to its last sample, then a buffer with no samples: nothing
// is left to decode, which is told even once a cell length is known.
TEST_F(TamselTest, AnEmptyBacklogIsTheEndOfTheBufferAlsoOnceTheCellIsKnown) {
    std::vector<float> samples;
    float level = 0.5f;
    for (const int run : {20, 10, 10, 20, 10, 10, 20, 1}) {
        samples.insert(samples.end(), static_cast<std::size_t>(run), level);
        level = -level;
    }
    feed(decoder, f32, 48000, samples, samples.size());
    ASSERT_TRUE(decoder.rawValuesBuffer().empty()) << decoder.rawValuesBuffer().size();
    ASSERT_EQ(decoder.bitsBuffer().size(), 5u);
    ASSERT_TRUE(delegate->errors().empty());
    const std::vector<std::vector<std::byte>> none{{}};
    decoder.processSampleBuffer(sampleBuffer(describe(f32, 48000), none));
    EXPECT_EQ(delegate->errors(),
              std::vector<std::string>{"Reached the end of the available audio buffer. No remaining bits to decode."});
}

TEST_F(TamselTest, ReportsAChannelTheStreamDoesNotHaveForEveryBuffer) {
    decoder.setAudioChannel(2);
    const Layout stereo{"s16 stereo", Flags::isSignedInteger, 2, 16, 2, 0};
    feed(decoder, stereo, 48000, ltcSignal(48000, 25, {0, 0, 0, 0}, 10).samples, 1920);
    const auto errors = delegate->errors();
    ASSERT_EQ(errors.size(), 10u);
    for (const auto& error : errors) {
        EXPECT_EQ(error, "Audio channel 3 is not available in an audio buffer of 2 channels");
    }
    EXPECT_TRUE(delegate->frames().empty());
}

TEST_F(TamselTest, AResetKeepsTheRateFoundBefore) {
    decoder.setNumberFramesToFreewheel(3);
    feed(decoder, s16, 48000, ltcSignal(48000, 25, {0, 0, 0, 0}, 60).samples, 480, clock.get());
    ASSERT_EQ(decoder.frameRate(), TestRate(25, false));
    ASSERT_TRUE(decoder.freewheeler().active());
    decoder.reset();
    EXPECT_FALSE(decoder.freewheeler().active());
    EXPECT_TRUE(decoder.rawValuesBuffer().empty());
    EXPECT_TRUE(decoder.bitsBuffer().empty());
    EXPECT_EQ(decoder.frameRate(), TestRate(25, false));
    EXPECT_EQ(decoder.numberFramesToFreewheel(), 3u);
    // The first frames after it already carry the rate, through the
    // freewheeler, which the first frame wakes again.
    const auto before = delegate->frames().size();
    feed(decoder, s16, 48000, ltcSignal(48000, 25, {3, 0, 0, 10}, 10).samples, 480, clock.get());
    const auto frames = delegate->frames();
    ASSERT_GT(frames.size(), before);
    for (std::size_t i = before; i < frames.size(); ++i) EXPECT_EQ(frames[i].rate, TestRate(25, false)) << i;
    EXPECT_TRUE(decoder.freewheeler().active());
}

// libltc reads the same frames from the same signal.
TEST_F(TamselTest, AgreesWithLibltc) {
    for (double fps : {24.0, 25.0, 29.97, 30.0}) {
        SCOPED_TRACE(fps);
        Tamsel<TestRate> local(clock);
        auto recorder = std::make_shared<RecordingDelegate>();
        local.setDelegate(recorder);
        const LtcSignal signal = ltcSignal(44100, fps, {9, 59, 59, 0}, 90);
        feed(local, f32, 44100, signal.samples, 441);
        std::vector<Timecode> ours;
        for (const auto& r : recorder->frames()) {
            ours.push_back(timecodeOf(r.frame));
        }
        auto theirs = libltcDecode(signal.samples, 44100, fps);
        ASSERT_FALSE(theirs.empty());
        // libltc may hold back the last frame or read the first late, and our
        // first frame waits for the next; compare what both read.
        ASSERT_FALSE(ours.empty());
        auto start = std::find(theirs.begin(), theirs.end(), ours.front());
        ASSERT_NE(start, theirs.end());
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(theirs.end() - start), ours.size());
        EXPECT_GE(n, 85u);
        EXPECT_TRUE(std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(n), start));
    }
}

} // namespace
} // namespace tamsel::test

namespace tamsel::test {
namespace {

// The process's freewheeler thread makes frames while the audio thread
// decodes and a third thread resets the decoder and swaps its delegate.
TEST(TamselThreadsTest, ResetsAndDelegateChangesRaceWithNeitherThread) {
    Tamsel<TestRate> decoder;
    auto first = std::make_shared<RecordingDelegate>();
    auto second = std::make_shared<RecordingDelegate>();
    decoder.setDelegate(first);
    decoder.setNumberFramesToFreewheel(5);
    const LtcSignal signal = ltcSignal(48000, 25, {0, 0, 0, 0}, 100);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        const Layout layout{"s16", AudioStreamDescription::isSignedInteger, 2, 16, 1, 0};
        for (int pass = 0; pass < 3; ++pass) {
            for (std::size_t start = 0; start < signal.samples.size(); start += 1920) {
                feed(decoder, layout, 48000,
                     std::vector<float>(signal.samples.begin() + static_cast<std::ptrdiff_t>(start),
                                        signal.samples.begin() + static_cast<std::ptrdiff_t>(std::min(signal.samples.size(), start + 1920))),
                     1920);
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            }
        }
        done = true;
    });
    int swaps = 0;
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(37));
        decoder.setDelegate(++swaps % 2 == 0 ? first : second);
        if (swaps % 5 == 0) {
            decoder.reset();
        }
        decoder.setNumberFramesToFreewheel(static_cast<std::uint64_t>(swaps % 6));
        decoder.setGateValueInDecibels(-40.0f - static_cast<float>(swaps % 20));
    }
    audio.join();
    EXPECT_GT(swaps, 5);
    EXPECT_FALSE(first->frames().empty());
    EXPECT_FALSE(second->frames().empty());
}

} // namespace
} // namespace tamsel::test
