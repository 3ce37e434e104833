// The session on the real layers: the synthetic camera and the test sound
// server's pipe sources.
#include "brellow/CaptureSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <numbers>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace brellow {
namespace {

// Directory that holds the pipe sources' FIFOs. An unset variable gives an empty string, and the
// tests assert on that first, so a run without the sound server fails instead of being skipped.
std::string pulseDir() {
    const char* dir = std::getenv("KESTRIN_TEST_PULSE_DIR");
    return dir ? dir : "";
}

// A 1 kHz tone in every channel, little-endian signed samples of the given width.
bool feedTone(const std::string& source, double amplitude, double seconds, int rate = 48000, int channels = 1,
              int bytesPerSample = 2) {
    std::vector<std::uint8_t> bytes;
    // 0.2 s at 48 kHz is 9600 frames, or 19200 bytes of mono 16-bit audio; 0.3 s at 96 kHz with 8
    // channels of 4 bytes is 28800 frames, or 921600 bytes.
    const int frames = int(rate * seconds);
    // Full scale has to match the width: an amplitude of 0.5 in 16 bits peaks at 0.5 * 32767 =
    // 16383.5, which lround takes to 16384. Widths other than 4 use the 16-bit scale.
    const double full = bytesPerSample == 4 ? 2147483647.0 : 32767.0;
    for (int f = 0; f < frames; ++f) {
        const auto v = static_cast<std::int32_t>(
            std::lround(std::sin(2 * std::numbers::pi * 1000 * f / double(rate)) * amplitude * full));
        for (int c = 0; c < channels; ++c) {
            // Shifting the unsigned value puts the low byte first and keeps the two's complement
            // pattern of negative samples.
            for (int b = 0; b < bytesPerSample; ++b)
                bytes.push_back(std::uint8_t((std::uint32_t(v) >> (8 * b)) & 0xff));
        }
    }
    // Without O_NONBLOCK, opening a FIFO for writing waits until a reader has it open, so this
    // call also waits for the sound server.
    const int fd = ::open((pulseDir() + "/" + source + ".fifo").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A blocking write larger than the pipe's buffer goes on as the reader drains it. A short
    // write counts as failure, because the tests rely on the tone's full length.
    const bool whole = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    return whole;
}

// What the delivery callbacks hand to the test thread. The callbacks append under lock and notify
// more; the test waits on more with a predicate over the vectors. It is declared before the
// session in both tests, so it outlives the callbacks' captures.
struct Collected {
    std::mutex lock;
    std::condition_variable more;
    std::vector<VideoSampleRef> video;
    std::vector<std::pair<AudioSampleRef, std::vector<CaptureAudioChannel>>> audio;
    // Combined with && in each callback, so a single delivery off the queue keeps it false for the
    // rest of the run.
    bool onDeliveryQueue = true;
    std::int64_t startedAt = 0;
};

// Reads the clock that the samples are stamped with, so its result can be compared directly with
// hostTimeNanoseconds.
std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Runs camera and microphone together, waits until enough has arrived, tears the session down and
// then examines the collected samples. The expected numbers follow from two inputs: the 640x360,
// 30 frames per second test picture and a half-scale tone.
TEST(CaptureSessionLiveTest, CameraAndMicrophoneDeliverOnTheGivenQueue) {
    ASSERT_FALSE(pulseDir().empty()) << "the test sound server is not running";
    // Set before the session exists, so the synthetic camera is described by the time it is
    // chosen. The size, rate and pixel format here decide the width, frame spacing and plane count
    // checked below.
    setenv(kestrin::SyntheticCamera::environmentVariable, "testsrc2=size=640x360:rate=30,format=nv12", 1);
    auto delivery = kestrin::SerialQueue::make("test.capture");
    Collected got;
    {
        // The inner scope destroys the session before the results are read, while the queue and
        // the collection outside it still exist.
        CaptureSession session;
        // The body returns the first failure it meets, which configure hands back; an empty result
        // means that both devices and both outputs were accepted.
        const auto error = session.configure([&](CaptureConfiguration& c) -> std::optional<CaptureFailure> {
            if (auto e = c.setVideoDevice({kestrin::SyntheticCamera::uniqueId, "", "", ""}))
                return e;
            if (auto e = c.setAudioDevice({"kestrin_48k_1ch", "", "", ""}))
                return e;
            if (auto e = c.setVideoOutput(
                    [&](VideoSampleRef s) {
                        std::lock_guard guard(got.lock);
                        got.onDeliveryQueue = got.onDeliveryQueue && delivery->isCurrent();
                        got.video.push_back(std::move(s));
                        got.more.notify_all();
                    },
                    delivery))
                return e;
            return c.setAudioOutput(
                [&](AudioSampleRef s, const std::vector<CaptureAudioChannel>& channels) {
                    std::lock_guard guard(got.lock);
                    got.onDeliveryQueue = got.onDeliveryQueue && delivery->isCurrent();
                    got.audio.emplace_back(std::move(s), channels);
                    got.more.notify_all();
                },
                delivery);
        });
        ASSERT_FALSE(error.has_value()) << captureErrorName(error->error) << " " << error->underlying;
        EXPECT_EQ(session.activeVideoFormat()->width, 640);
        // Half volume acts on the delivered samples; the meters read the input.
        ASSERT_FALSE(session.setAudioChannel(0, 0.5f, true));
        ASSERT_EQ(session.synchronizationClock(), SynchronizationClock::hostTime);
        got.startedAt = monotonicNanoseconds();
        session.start();
        ASSERT_TRUE(feedTone("kestrin_48k_1ch", 0.5, 0.2));
        {
            // Five frames give four intervals to measure. For audio a buffer alone is not enough,
            // as it may hold silence from before the tone, so the wait also needs a peak above -7
            // dB, just under the tone's -6.02. The lock is released before stop, so a callback
            // waiting for it can finish.
            std::unique_lock guard(got.lock);
            ASSERT_TRUE(got.more.wait_for(guard, std::chrono::seconds(10), [&] {
                return got.video.size() >= 5 && !got.audio.empty() &&
                       std::any_of(got.audio.begin(), got.audio.end(),
                                   [](const auto& a) { return a.second.at(0).peakHoldLevel > -7; });
            }));
        }
        session.stop();
    }
    const std::int64_t stoppedAt = monotonicNanoseconds();
    unsetenv(kestrin::SyntheticCamera::environmentVariable);
    std::lock_guard guard(got.lock);
    EXPECT_TRUE(got.onDeliveryQueue);
    // Every sample is stamped on the session's clock, the host's monotonic
    // one: within the run, allowing for the sound server's buffering.
    for (const auto& v : got.video) {
        EXPECT_GT(v->hostTimeNanoseconds, got.startedAt - 2'000'000'000);
        EXPECT_LE(v->hostTimeNanoseconds, stoppedAt);
    }
    for (const auto& a : got.audio) {
        EXPECT_GT(a.first->hostTimeNanoseconds, got.startedAt - 2'000'000'000);
        EXPECT_LE(a.first->hostTimeNanoseconds, stoppedAt);
    }
    // A thirtieth of a second is 33333333.3 ns, so rounded stamps lie 33333333 or 33333334 apart.
    for (std::size_t i = 1; i < got.video.size(); ++i)
        EXPECT_NEAR(got.video[i]->hostTimeNanoseconds - got.video[i - 1]->hostTimeNanoseconds, 33333333, 1);
    // NV12 has one plane of luma and one of interleaved chroma.
    EXPECT_EQ(got.video[0]->planes.size(), 2u);
    // A 0.5 tone peaks at about -6 dB.
    float loudest = -160;
    for (const auto& a : got.audio)
        loudest = std::max(loudest, a.second.at(0).peakHoldLevel);
    // 20 * log10(0.5) is -6.02: the meter shows the input level even though the delivered samples
    // were halved.
    EXPECT_NEAR(loudest, -6.02f, 0.1f);
    std::int64_t peak = 0;
    for (const auto& a : got.audio) {
        // Two bytes make a sample, low byte first; the bound keeps i + 1 inside the buffer.
        // Widening before abs lets -32768 have a positive counterpart.
        for (std::size_t i = 0; i + 1 < a.first->bytes.size(); i += 2) {
            const auto v = std::int16_t(a.first->bytes[i] | (a.first->bytes[i + 1] << 8));
            peak = std::max<std::int64_t>(peak, std::abs(std::int64_t(v)));
        }
    }
    // The tone's 16384 times the channel volume of 0.5.
    EXPECT_NEAR(peak, 8192, 4);
}

// Chooses half the source's rate and width, then proves from the samples themselves that the audio
// was resampled and not just described differently.
TEST(CaptureSessionLiveTest, AChosenFormatIsWhatTheServerDeliversTheSourceIn) {
    ASSERT_FALSE(pulseDir().empty()) << "the test sound server is not running";
    const std::uint32_t intFlags = AudioStreamDescription::isSignedInteger | AudioStreamDescription::isPacked;
    const CaptureAudioFormat own{96000, 32, 8, intFlags};
    const CaptureAudioFormat chosen{48000, 16, 8, intFlags};
    auto delivery = kestrin::SerialQueue::make("test.capture");
    Collected got;
    CaptureSession session;
    ASSERT_FALSE(session.configure([&](CaptureConfiguration& c) -> std::optional<CaptureFailure> {
        if (auto e = c.setAudioDevice({"kestrin_96k_8ch", "", "", ""}))
            return e;
        return c.setAudioOutput(
            [&](AudioSampleRef s, const std::vector<CaptureAudioChannel>& channels) {
                std::lock_guard guard(got.lock);
                got.audio.emplace_back(std::move(s), channels);
                got.more.notify_all();
            },
            delivery);
    }));
    EXPECT_EQ(session.activeAudioFormat(), own);
    ASSERT_FALSE(session.setAudioFormat(chosen));
    EXPECT_EQ(session.activeAudioFormat(), chosen);
    session.start();
    // The pipe takes the source's own format, 96 kHz and 32 bits, whatever format the session was
    // asked to deliver.
    ASSERT_TRUE(feedTone("kestrin_96k_8ch", 0.5, 0.3, 96000, 8, 4));
    // Channel 0 of every buffer, in order, until the tone has come through.
    std::vector<std::int16_t> first;
    {
        std::unique_lock guard(got.lock);
        // The tone, and a tenth of a second of it at least, so its period can be measured.
        ASSERT_TRUE(got.more.wait_for(guard, std::chrono::seconds(10), [&] {
            std::int64_t frames = 0;
            for (const auto& a : got.audio) frames += a.first->frameCount;
            return frames >= 4800 && std::any_of(got.audio.begin(), got.audio.end(), [](const auto& a) {
                       return a.second.at(0).peakHoldLevel > -7;
                   });
        }));
        for (const auto& [sample, channels] : got.audio) {
            EXPECT_EQ(sample->description.sampleRate, 48000);
            EXPECT_EQ(sample->description.bitsPerChannel, 16u);
            EXPECT_EQ(sample->description.channelsPerFrame, 8u);
            // Eight channels of two bytes make 16 bytes a frame. This is an assertion because the
            // loop below indexes by that stride, with channel 0 in the first two bytes.
            ASSERT_EQ(sample->bytes.size(), std::size_t(sample->frameCount) * 16);
            for (std::int64_t f = 0; f < sample->frameCount; ++f)
                first.push_back(std::int16_t(sample->bytes[f * 16] | (sample->bytes[f * 16 + 1] << 8)));
        }
    }
    session.stop();
    // Converted, not relabelled: the 1 kHz tone repeats every 48 frames at 48 kHz.
    std::vector<std::size_t> rises;
    // Counts upward zero crossings. Between neighbouring frames the tone moves by at most about
    // 16384 * sin(7.5°) = 2139, so a step from negative to 8192 or more is a break in the signal
    // and not a crossing.
    for (std::size_t i = 1; i < first.size(); ++i) {
        if (first[i - 1] < 0 && first[i] >= 0 && std::abs(first[i]) < 8192)
            rises.push_back(i);
    }
    ASSERT_GE(rises.size(), 10u);
    // The mean distance between crossings: 11 crossings spanning 480 frames give 480 / 10 = 48.
    // Samples still at 96 kHz would give 96.
    const double period = double(rises.back() - rises.front()) / double(rises.size() - 1);
    EXPECT_NEAR(period, 48.0, 0.5);
}

TEST(CaptureSessionLiveTest, SourcesArrivingAndLeavingBecomeEvents) {
    ASSERT_FALSE(pulseDir().empty()) << "the test sound server is not running";
    // Created before the source is loaded, so both the arrival and the departure happen while the
    // session exists.
    CaptureSession session;
    // The process id keeps the name apart from sources of other runs on the same server.
    const std::string name = "brellow_live_" + std::to_string(::getpid());
    // pactl prints the index of the loaded module; it goes into a file that the unload command
    // reads back.
    const std::string load = "pactl load-module module-pipe-source source_name=" + name + " file=" + pulseDir() +
                             "/" + name + ".fifo format=s16le rate=48000 channels=1 > " + pulseDir() + "/" + name +
                             ".module";
    ASSERT_EQ(std::system(load.c_str()), 0);
    ASSERT_EQ(std::system(("pactl unload-module $(cat " + pulseDir() + "/" + name + ".module)").c_str()), 0);
    std::vector<CaptureSessionEvent> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        // tryNext returns at once when nothing is queued, so the deadline is checked again on each
        // pass. Events of other devices are read and dropped.
        if (auto event = session.events()->tryNext()) {
            const auto* connected = std::get_if<CaptureSessionEvent::DeviceConnected>(&event->value);
            const auto* disconnected = std::get_if<CaptureSessionEvent::DeviceDisconnected>(&event->value);
            if ((connected && connected->device.uniqueID == name) ||
                (disconnected && disconnected->device.uniqueID == name))
                seen.push_back(*event);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Both events must be present before they are indexed; their order in the stream has to be
    // arrival, then departure.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<CaptureSessionEvent::DeviceConnected>(seen[0].value));
    EXPECT_TRUE(std::holds_alternative<CaptureSessionEvent::DeviceDisconnected>(seen[1].value));
}

} // namespace
} // namespace brellow
