/*
 * Runs the PulseAudio client against a test sound server whose pipe sources play whatever the
 * tests write into them. A test starts a record stream, feeds a tone of known level and length,
 * waits until as many bytes have come back, and then checks levels and capture times. The data
 * arrives on another thread, so handlers and tests share their results under a mutex and a
 * condition variable. Other tests cover the list of sources, one that comes and goes, and a server
 * that cannot be reached.
 */
#include "platform/PulseAudioSources.h"

#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace kestrin {
namespace {

using test::TestSoundServer;

// Every test gets its own connection. If the sound server is missing or refuses, the assertions in
// SetUp fail and the body does not run.
class PulseAudioSourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(TestSoundServer::directory().empty()) << "the test sound server is not running";
        const auto error = server.connect();
        ASSERT_FALSE(error.has_value()) << *error;
    }
    PulseAudioServer server;
};

TEST_F(PulseAudioSourcesTest, ListsThePipeSourcesWithTheirFormats) {
    struct Expected {
        const char* name;
        PulseSampleFormat format;
        std::uint32_t rate;
        int channels;
    };
    const Expected expected[] = {
        {"kestrin_44k_2ch", PulseSampleFormat::s16le, 44100, 2},
        {"kestrin_48k_1ch", PulseSampleFormat::s16le, 48000, 1},
        {"kestrin_96k_8ch", PulseSampleFormat::s32le, 96000, 8},
    };
    const auto sources = server.sources();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const auto found = std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.name == e.name; });
        ASSERT_NE(found, sources.end());
        EXPECT_EQ(found->format.format, e.format);
        EXPECT_EQ(found->format.rate, e.rate);
        EXPECT_EQ(found->format.channels, e.channels);
        EXPECT_FALSE(found->isMonitor);
        // Looking a source up by name must lead to the same entry as the full list, which the
        // index proves.
        EXPECT_EQ(server.source(e.name)->index, found->index);
    }
    const auto monitor = server.source("kestrin_null.monitor");
    ASSERT_TRUE(monitor.has_value());
    EXPECT_TRUE(monitor->isMonitor);
    EXPECT_FALSE(server.source("no_such_source").has_value());
}

// What a record stream delivered. The handler adds to it on another thread while the test waits,
// so the fields are touched only with the lock held.
struct Received {
    std::mutex lock;
    std::condition_variable more;
    std::vector<std::uint8_t> bytes;
    std::vector<std::pair<std::int64_t, std::size_t>> buffers; // host time, bytes
    std::optional<std::string> ended;

    // Returns false if the bytes have not come within ten seconds. The condition is tested before
    // the first wait, so data that is already there is not missed.
    bool waitForBytes(std::size_t count) {
        std::unique_lock guard(lock);
        return more.wait_for(guard, std::chrono::seconds(10), [&] { return bytes.size() >= count; });
    }
};

// The handler keeps a reference, so the Received must outlive the stream. The tests declare it
// before the stream, which is therefore destroyed first.
PulseAudioServer::DataHandler into(Received& received) {
    return [&received](const void* data, std::size_t bytes, std::int64_t time) {
        std::lock_guard guard(received.lock);
        const auto* begin = static_cast<const std::uint8_t*>(data);
        received.bytes.insert(received.bytes.end(), begin, begin + bytes);
        received.buffers.emplace_back(time, bytes);
        received.more.notify_all();
    };
}

// The largest magnitude of each channel's samples, skipping silence before the tone.
template <typename Sample>
std::vector<std::int64_t> peaks(const std::vector<std::uint8_t>& bytes, int channels) {
    // Magnitudes are kept in 64 bits because the most negative sample has no positive counterpart
    // in its own type: for 32 bits it is 2147483648.
    std::vector<std::int64_t> peak(std::size_t(channels), 0);
    // The division drops an incomplete frame at the end.
    const std::size_t frames = bytes.size() / sizeof(Sample) / std::size_t(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            Sample s;
            // Samples are interleaved: with 8 channels, channel 3 of frame 2 is sample 2 * 8 + 3 =
            // 19. They are copied out because a byte buffer need not be aligned for Sample.
            std::memcpy(&s, bytes.data() + (f * std::size_t(channels) + std::size_t(c)) * sizeof(Sample), sizeof s);
            peak[std::size_t(c)] = std::max<std::int64_t>(peak[std::size_t(c)], std::abs(std::int64_t(s)));
        }
    }
    return peak;
}

TEST_F(PulseAudioSourcesTest, AToneWrittenIntoTheSourceArrivesAtItsLevelWithRisingTimes) {
    Received received;
    auto recorded = server.record("kestrin_48k_1ch", std::nullopt, into(received), {});
    // record returns either the stream or a text that says what went wrong, which is printed here
    // on failure.
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<PulseRecordStream>>(recorded)) << std::get<std::string>(recorded);
    auto stream = std::move(std::get<std::unique_ptr<PulseRecordStream>>(recorded));
    EXPECT_EQ(stream->format().rate, 48000u);

    const std::int64_t before = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
    const auto tone = TestSoundServer::tone(2, 1, 48000, 0.25, {0.5});
    ASSERT_TRUE(TestSoundServer::feed("kestrin_48k_1ch", tone));
    ASSERT_TRUE(received.waitForBytes(tone.size()));
    // Stopped before the lock is taken, so the test does not hold the handler's mutex while the
    // stream shuts down.
    stream->stop();

    std::lock_guard guard(received.lock);
    const auto peak = peaks<std::int16_t>(received.bytes, 1);
    // An amplitude of 0.5 is half of the 16-bit full scale, about 16384; the margin of 3 allows
    // for rounding.
    EXPECT_NEAR(peak[0], 16384, 3);
    for (std::size_t i = 0; i < received.buffers.size(); ++i) {
        EXPECT_GT(received.buffers[i].first, before - 1000000000);
        if (i > 0) {
            const auto previous = received.buffers[i - 1];
            // Two bytes make a mono frame, so a buffer of 960 bytes holds 480 frames and lasts
            // 10,000,000 ns at 48000 Hz. The next buffer may start later than this end but not
            // before it, apart from 1 ns of rounding.
            const std::int64_t previousEnd = previous.first + std::int64_t(previous.second / 2) * 1000000000 / 48000;
            EXPECT_GE(received.buffers[i].first, previousEnd - 1) << i;
        }
    }
}

// A source that hands its sound over in blocks (a network source, another
// sound server): the server passes each block on in pieces, read one at a
// time. The block is still timed from the capture of its first frame, a
// block's length before it was written, and the times run on with the count.
TEST_F(PulseAudioSourcesTest, ABlockHandedOverAtOnceIsTimedFromItsFirstFrame) {
    test::OwnPipeSource source("kestrin_blocks", "s16le", 48000, 1);
    ASSERT_TRUE(source.loaded());
    for (const auto block : {std::chrono::milliseconds(10), std::chrono::milliseconds(100),
                             std::chrono::milliseconds(250)}) {
        SCOPED_TRACE(block.count());
        // A new Received and a new stream for each length make buffer 0 the start of this round's
        // first block.
        Received received;
        auto recorded = server.record(source.name(), std::nullopt, into(received), {});
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<PulseRecordStream>>(recorded))
            << std::get<std::string>(recorded);
        auto stream = std::move(std::get<std::unique_ptr<PulseRecordStream>>(recorded));
        const auto tone = TestSoundServer::tone(2, 1, 48000, std::chrono::duration<double>(block).count(), {0.5});
        const int blocks = 4;
        // Written on a clock of the test's own: a write held up is made up by the next.
        const auto first = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point firstWritten;
        for (int k = 0; k < blocks; ++k) {
            std::this_thread::sleep_until(first + k * block);
            ASSERT_TRUE(TestSoundServer::feed(source.name(), tone));
            // The first write happened somewhere between first and this moment, and the two give
            // the bounds for the capture time below.
            if (k == 0) firstWritten = std::chrono::steady_clock::now();
        }
        ASSERT_TRUE(received.waitForBytes(tone.size() * blocks));
        stream->stop();

        std::lock_guard guard(received.lock);
        ASSERT_FALSE(received.buffers.empty());
        // The block's last frame was captured while it was written.
        const auto aBlockBefore = [&](std::chrono::steady_clock::time_point t) {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch() - block).count();
        };
        // For a block of 100 ms, the first time may lie no earlier than 101 ms before first and no
        // later than 80 ms before firstWritten. A time taken on arrival instead of at capture
        // would be past the upper bound.
        EXPECT_GE(received.buffers[0].first, aBlockBefore(first) - 1000000);
        EXPECT_LE(received.buffers[0].first, aBlockBefore(firstWritten) + 20000000);
        for (std::size_t i = 1; i < received.buffers.size(); ++i) {
            const auto previous = received.buffers[i - 1];
            const std::int64_t previousEnd = previous.first + std::int64_t(previous.second / 2) * 1000000000 / 48000;
            // Stricter than a mere order: each buffer must start where the last one ended, within
            // 1 ns, so a gap between blocks fails as well as an overlap.
            EXPECT_NEAR(received.buffers[i].first, previousEnd, 1) << i;
        }
    }
}

// Every channel has an amplitude of its own. Neighbours differ by 0.1 and the tolerance is 0.0001,
// so two swapped channels cannot pass.
TEST_F(PulseAudioSourcesTest, EightChannelsKeepTheirOrder) {
    Received received;
    auto recorded = server.record("kestrin_96k_8ch", std::nullopt, into(received), {});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<PulseRecordStream>>(recorded)) << std::get<std::string>(recorded);
    auto stream = std::move(std::get<std::unique_ptr<PulseRecordStream>>(recorded));
    const std::vector<double> amplitudes = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
    const auto tone = TestSoundServer::tone(4, 8, 96000, 0.1, amplitudes);
    ASSERT_TRUE(TestSoundServer::feed("kestrin_96k_8ch", tone));
    ASSERT_TRUE(received.waitForBytes(tone.size()));
    // Ends the stream by destroying it, where the other tests call stop.
    stream.reset();

    std::lock_guard guard(received.lock);
    const auto peak = peaks<std::int32_t>(received.bytes, 8);
    for (int c = 0; c < 8; ++c)
        EXPECT_NEAR(double(peak[std::size_t(c)]) / 2147483647.0, amplitudes[std::size_t(c)], 1e-4) << c;
}

TEST_F(PulseAudioSourcesTest, ASourceThatArrivesAndLeavesIsReportedAndEndsItsStream) {
    // The process id keeps the name apart from that of another test run on the same server.
    const std::string name = "kestrin_hotplug_" + std::to_string(::getpid());
    // One mutex and one condition serve both handlers below, so the test can wait for a change of
    // sources and the end of the stream together.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<PulseSourceChange, std::string>> changes;
    // Installed before the source is loaded, or its arrival could be missed. Changes of other
    // sources wake the waiting test but are not recorded.
    server.setSourceHandler([&](PulseSourceChange change, const PulseSourceInfo& source) {
        std::lock_guard guard(lock);
        if (source.name == name)
            changes.emplace_back(change, source.name);
        changed.notify_all();
    });
    const auto module = TestSoundServer::loadPipeSource(name, "s16le", 44100, 2);
    ASSERT_TRUE(module.has_value());
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return !changes.empty(); }));
        EXPECT_EQ(changes.front().first, PulseSourceChange::added);
    }

    std::optional<std::string> ended;
    // Counted because the end must be reported once, which the reason alone would not show.
    int endCount = 0;
    auto recorded = server.record(name, std::nullopt, [](const void*, std::size_t, std::int64_t) {},
                                  [&](const std::string& reason) {
                                      std::lock_guard guard(lock);
                                      ended = reason;
                                      ++endCount;
                                      changed.notify_all();
                                  });
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<PulseRecordStream>>(recorded)) << std::get<std::string>(recorded);
    ASSERT_TRUE(TestSoundServer::unloadModule(*module));
    {
        std::unique_lock guard(lock);
        // The removal and the stream's end are reported separately, so the wait covers both and
        // assumes no order between them.
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] {
            return ended.has_value() && changes.size() >= 2;
        }));
        EXPECT_EQ(changes.back(), std::make_pair(PulseSourceChange::removed, name));
        EXPECT_EQ(endCount, 1);
    }
    // Stopping a stream that has already ended must still be allowed.
    std::get<std::unique_ptr<PulseRecordStream>>(recorded)->stop();
    EXPECT_FALSE(server.source(name).has_value());
    // Recording from a source that is gone gives the error text, not a stream.
    EXPECT_TRUE(std::holds_alternative<std::string>(server.record(name, std::nullopt, {}, {})));
}

TEST(PulseAudioServerTest, AnUnreachableServerIsAnErrorNotAHang) {
    const char* saved = std::getenv("PULSE_SERVER");
    // Copied now, because the setenv below may invalidate the pointer that getenv returned.
    const std::string keep = saved ? saved : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/kestrin/native", 1);
    PulseAudioServer server;
    // connect returns an error text on failure and nothing on success, so a value is expected
    // here.
    EXPECT_TRUE(server.connect().has_value());
    EXPECT_FALSE(server.isConnected());
    EXPECT_TRUE(server.sources().empty());
    // Puts the environment back for later tests in this process. A variable that was not set is
    // removed, since an empty one is not the same as none.
    if (saved)
        setenv("PULSE_SERVER", keep.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
}

} // namespace
} // namespace kestrin
