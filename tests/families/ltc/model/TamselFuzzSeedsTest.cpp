// The timecode decoder's fuzz target's seed: its ten layout bytes (48 kHz,
// 8-bit signed mono, channel 0, a gate of -40 dB, two frames of freewheel,
// buffers of 1,009 bytes) and a second of 25 fps LTC from libltc's encoder,
// which the decoder reads as timecode, so that a run starts inside frames.
#include "support/FuzzSeeds.h"
#include "LTCTestSupport.h"
#include "TestPaths.h"

#include "tamsel/Tamsel.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

struct Rate {
    std::uint8_t count = 25;
    bool drop = false;
    Rate() = default;
    Rate(std::uint8_t framesPerSecond, bool dropFrame) : count(framesPerSecond), drop(dropFrame) {}
    std::uint8_t rateCode() const { return count; }
    double framesPerSecond() const { return count == 0 ? 1.0 : count; }
    bool isInvalid() const { return count != 24 && count != 25 && count != 30; }
};

// Time stands still: no freewheeled frame ticks, only those read from the signal.
struct StillClock final : tamsel::FreewheelScheduler {
    TimePoint now() const override { return TimePoint(std::chrono::hours(1)); }
    double referenceDateSeconds(TimePoint time) const override {
        return std::chrono::duration<double>(time.time_since_epoch()).count();
    }
    void sync(const std::function<void()>& work) override { work(); }
    TimerId startTimer(TimePoint, std::chrono::nanoseconds, std::function<void()>) override { return ++timers; }
    void cancelTimer(TimerId) override {}
    TimerId timers = 0;
};

struct Frames final : tamsel::TamselDelegate<Rate> {
    int received = 0;
    void receiveTimecode(const tamsel::LinearTimecodeFrame&, const Rate&) override { ++received; }
    void receiveDecodeError(const tamsel::TamselError&) override {}
};

TEST(TamselFuzzSeeds, IsASecondOfTimecodeTheDecoderReads) {
    std::string seed{char(5), char(0), char(0x0C), char(1), char(1), char(8), char(1), char(40), char(2), char(63)};
    for (const double sample : test::encodedTimecode(25, LTC_TV_625_50, 1, 10))
        seed.push_back(static_cast<char>(static_cast<std::int8_t>(std::lround(sample * 127))));

    tamsel::AudioStreamDescription format;
    format.sampleRate = 48000;
    format.formatID = tamsel::AudioStreamDescription::linearPCM;
    format.formatFlags = 0x0C;
    format.channelsPerFrame = 1;
    format.bytesPerFrame = 1;
    format.bitsPerChannel = 8;
    auto clock = std::make_shared<StillClock>();
    auto frames = std::make_shared<Frames>();
    tamsel::Tamsel<Rate> decoder(clock);
    decoder.setDelegate(frames);
    decoder.setAudioChannel(0);
    decoder.setGateValueInDecibels(-40);
    const auto* samples = reinterpret_cast<const std::byte*>(seed.data()) + 10;
    const std::size_t size = seed.size() - 10;
    for (std::size_t at = 0; at < size; at += 1009) {
        tamsel::AudioSampleBuffer buffer;
        buffer.format = format;
        buffer.buffers.emplace_back(samples + at, std::min<std::size_t>(1009, size - at));
        decoder.processSampleBuffer(buffer);
    }
    EXPECT_GE(frames->received, 20);
    test::expectFuzzSeed(KESTRIN_FUZZ_CORPUS_DIR, "tamsel_samples", "ltc-25fps-8bit-mono.bin", seed);
}

} // namespace
} // namespace kestrin
