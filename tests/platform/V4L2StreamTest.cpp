/*
 * Drives the capture stream with a fake device: tests queue buffers with serve(), the stream
 * passes them to handlers on its own thread, and Seen copies what arrives so that the test thread
 * can wait for it and compare. The fake also counts mappings, stream switches and releases, which
 * shows whether each start is fully undone. Its ownership passes to the stream, so tests keep a
 * plain pointer that is good only while the stream lives. The last test uses the real device file
 * on a FIFO instead.
 */
#include "platform/V4L2Stream.h"
#include "support/FakeV4L2Stream.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace v4l2_stream_test {
namespace {

using namespace std::chrono_literals;
using test::FakeV4L2Stream;

// Reads the monotonic clock, so that its values can be compared with the host times the stream
// gives to frames.
std::int64_t now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// What the handlers saw, copied out while the buffer was valid.
struct Seen {
    struct Frame {
        std::vector<std::uint8_t> bytes;
        std::uint32_t bytesPerLine;
        std::int64_t host;
        std::int64_t duration;
        std::uint32_t sequence;
    };
    // Guards frames and ends, which the handlers fill on another thread. Hold it for any read made
    // while the stream may still run.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Frame> frames;
    std::vector<int> ends;

    // The bytes are copied because the buffer goes back to the driver once the handler returns.
    // The handler keeps a pointer to this object, which must outlive the deliveries.
    V4L2Stream::FrameHandler onFrame() {
        return [this](const V4L2StreamFrame& f) {
            std::lock_guard guard(lock);
            frames.push_back({{f.data, f.data + f.bytesUsed}, f.bytesPerLine, f.hostTimeNanoseconds,
                              f.durationNanoseconds, f.sequence});
            changed.notify_all();
        };
    }
    V4L2Stream::EndHandler onEnd() {
        return [this](int error) {
            std::lock_guard guard(lock);
            ends.push_back(error);
            changed.notify_all();
        };
    }
    // Waits for at least count frames and, if asked, for an end as well. False means that five
    // seconds passed first, so a lost frame fails the test instead of hanging it.
    bool waitFor(std::size_t count, bool end = false) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 5s, [&] { return frames.size() >= count && (!end || !ends.empty()); });
    }
};

// YUYV takes two bytes per pixel, so a 4x2 picture has 8 bytes per line and 16 in all, the buffer
// size given to the fake. 1001/30000 of a second is 33,366,666 ns with the fraction dropped.
const V4L2StreamFormat yuyv{V4L2_PIX_FMT_YUYV, 4, 2, {1001, 30000}};

TEST(V4L2Stream, DeliversFramesThroughEveryBufferAndStopsCleanly) {
    auto owned = std::make_unique<FakeV4L2Stream>(16);
    // Taken before the move below, after which the unique_ptr is empty.
    auto* device = owned.get();
    V4L2Stream stream(std::move(owned));
    Seen seen;
    ASSERT_EQ(stream.start(yuyv, seen.onFrame(), seen.onEnd()), std::nullopt);
    const auto record = device->record();
    ASSERT_TRUE(record.format && record.interval);
    EXPECT_EQ(record.format->pixelformat, V4L2_PIX_FMT_YUYV);
    EXPECT_EQ(record.interval->numerator, 1001u);
    EXPECT_EQ(record.interval->denominator, 30000u);
    EXPECT_EQ(record.mapped, int(V4L2Stream::bufferCount));
    EXPECT_TRUE(stream.isRunning());

    // More frames than buffers: each is given back after its handler ran.
    const std::int64_t base = 5'000'000'000;
    for (std::uint8_t i = 0; i < 10; ++i)
        device->serve({std::vector<std::uint8_t>(16, i), base + i * 33'366'000}); // V4L2 stamps to the µs
    // A damaged buffer is skipped; one stamped on no known clock gets the dequeue time.
    device->serve({std::vector<std::uint8_t>(16, 0xEE), base, true, true});
    // Read before the buffer is queued, so that the dequeue time must lie between this and the
    // reading after the wait.
    const auto before = now();
    device->serve({std::vector<std::uint8_t>(16, 0xAA), 42, false});
    // A driver that claims more than the buffer holds is held to the buffer.
    device->serve({std::vector<std::uint8_t>(16, 0xBB), base + 11 * 33'366'666, true, false, 1'000'000});
    // Ten numbered frames, the one without a known clock and the oversized one. The damaged buffer
    // is not among the twelve.
    ASSERT_TRUE(seen.waitFor(12));
    const auto after = now();
    stream.stop();

    // Taken only after stop, since a handler still at work would need the same lock to finish.
    std::lock_guard guard(seen.lock);
    ASSERT_EQ(seen.frames.size(), 12u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(seen.frames[i].bytes, std::vector<std::uint8_t>(16, std::uint8_t(i)));
        EXPECT_EQ(seen.frames[i].host, base + std::int64_t(i) * 33'366'000); // the driver's capture time
        EXPECT_EQ(seen.frames[i].duration, 33'366'666);
        EXPECT_EQ(seen.frames[i].bytesPerLine, 8u);
    }
    EXPECT_EQ(seen.frames[10].bytes, std::vector<std::uint8_t>(16, 0xAA));
    // The stamp of 42 is gone, replaced by a time between the two clock readings.
    EXPECT_GE(seen.frames[10].host, before);
    EXPECT_LE(seen.frames[10].host, after);
    // The claimed 1,000,000 bytes are cut to the 16 that are mapped. Otherwise the copy in the
    // handler would read past the buffer.
    EXPECT_EQ(seen.frames[11].bytes.size(), 16u);
    EXPECT_TRUE(seen.ends.empty()); // stop is no failure

    const auto stopped = device->record();
    EXPECT_FALSE(stopped.streaming);
    EXPECT_EQ(stopped.streamOffs, 1);
    // Compared with each other and not with a fixed number, so that the check holds for whatever
    // count was granted.
    EXPECT_EQ(stopped.unmapped, stopped.mapped);
    EXPECT_EQ(stopped.releases, 1);
    EXPECT_FALSE(stream.isRunning());
}

TEST(V4L2Stream, KeepsTheDevicesRateWhenNoneIsAsked) {
    auto owned = std::make_unique<FakeV4L2Stream>(16);
    auto* device = owned.get();
    V4L2Stream stream(std::move(owned));
    Seen seen;
    // The empty interval means that no rate is asked for. The end handler may be left out as well.
    ASSERT_EQ(stream.start({V4L2_PIX_FMT_YUYV, 4, 2, {}}, seen.onFrame()), std::nullopt);
    EXPECT_FALSE(device->record().interval); // no S_PARM
    EXPECT_EQ(stream.timePerFrame(), (V4L2Fraction{1, 30}));
    device->serve({std::vector<std::uint8_t>(16, 1), 1000});
    ASSERT_TRUE(seen.waitFor(1));
    std::lock_guard guard(seen.lock);
    // The duration comes from the device's own 1/30: 1,000,000,000 / 30 with the fraction dropped.
    EXPECT_EQ(seen.frames[0].duration, 33'333'333);
}

TEST(V4L2Stream, LossMidStreamEndsItOnceAsNoDevice) {
    auto owned = std::make_unique<FakeV4L2Stream>(16);
    auto* device = owned.get();
    V4L2Stream stream(std::move(owned));
    Seen seen;
    ASSERT_EQ(stream.start(yuyv, seen.onFrame(), seen.onEnd()), std::nullopt);
    device->serve({std::vector<std::uint8_t>(16, 1), 1000});
    device->serve({std::vector<std::uint8_t>(16, 2), 2000});
    // Both frames must have arrived before the device goes, or the final count would depend on
    // timing.
    ASSERT_TRUE(seen.waitFor(2));
    device->unplug();
    ASSERT_TRUE(seen.waitFor(2, true));
    // The thread has ended by itself; stop still gives everything back.
    for (int i = 0; i < 100 && stream.isRunning(); ++i)
        std::this_thread::sleep_for(10ms);
    // The loop above allows about a second, because the end can be reported shortly before the
    // thread is really done.
    EXPECT_FALSE(stream.isRunning());
    stream.stop();
    std::lock_guard guard(seen.lock);
    // The later stop must not report a second end.
    EXPECT_EQ(seen.ends, std::vector<int>{ENODEV});
    EXPECT_EQ(seen.frames.size(), 2u);
    const auto record = device->record();
    EXPECT_EQ(record.unmapped, record.mapped);
    EXPECT_EQ(record.streamOffs, 1);
}

TEST(V4L2Stream, ARefusalLeavesNothingMappedOrStreaming) {
    using Faults = FakeV4L2Stream::Faults;
    // Each case sets one fault, from the format through to the stream start, so each step of
    // starting fails once. The last field is a piece of the message to look for, not always the
    // whole text.
    const struct {
        const char* name;
        FakeV4L2Stream::Faults faults;
        const char* says;
    } cases[] = {
        // The driver substitutes what it cannot do.
        {"substituted format", [] { Faults f; f.substitutePixelFormat = V4L2_PIX_FMT_YUYV; return f; }(), "the camera refuses the format MJPG 4x2 (it offers YUYV 4x2)"},
        {"format refused", [] { Faults f; f.setFormatError = EBUSY; return f; }(), "the camera refuses the format MJPG 4x2"},
        {"interval refused", [] { Faults f; f.setIntervalError = EINVAL; return f; }(), "frame interval"},
        {"no buffers", [] { Faults f; f.grantedBuffers = 0u; return f; }(), "no buffers"},
        {"mapping fails", [] { Faults f; f.mapError = ENOMEM; return f; }(), "cannot be mapped"},
        {"stream refused", [] { Faults f; f.streamOnError = ENOSPC; return f; }(), "does not start streaming"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<FakeV4L2Stream>(16, c.faults);
        auto* device = owned.get();
        V4L2Stream stream(std::move(owned));
        Seen seen;
        const auto error = stream.start({V4L2_PIX_FMT_MJPEG, 4, 2, {1, 30}}, seen.onFrame(), seen.onEnd());
        ASSERT_TRUE(error);
        EXPECT_NE(error->find(c.says), std::string::npos) << *error;
        EXPECT_FALSE(stream.isRunning());
        const auto record = device->record();
        EXPECT_FALSE(record.streaming);
        // Also holds where nothing was mapped. The case that counts most is the refused stream,
        // which fails after the mapping step and has to undo it.
        EXPECT_EQ(record.unmapped, record.mapped);
        EXPECT_EQ(record.streamOns, 0);
    }
}

TEST(V4L2Stream, RestartingSetsTheNewFormatAfterReleasingTheOld) {
    auto owned = std::make_unique<FakeV4L2Stream>(16);
    auto* device = owned.get();
    V4L2Stream stream(std::move(owned));
    Seen seen;
    ASSERT_EQ(stream.start(yuyv, seen.onFrame()), std::nullopt);
    // Started again without a stop in between, so start itself has to end the old stream and
    // release its buffers before the new format is set.
    ASSERT_EQ(stream.start({V4L2_PIX_FMT_NV12, 4, 2, {1, 25}}, seen.onFrame()), std::nullopt);
    const auto record = device->record();
    EXPECT_EQ(record.releases, 1);
    EXPECT_EQ(record.streamOns, 2);
    EXPECT_EQ(record.format->pixelformat, V4L2_PIX_FMT_NV12);
    // NV12 takes one and a half bytes per pixel, which makes 12 bytes for 4x2. The interval of
    // 1/25 gives the 40,000,000 ns below.
    device->serve({std::vector<std::uint8_t>(12, 7), 1000});
    ASSERT_TRUE(seen.waitFor(1));
    std::lock_guard guard(seen.lock);
    EXPECT_EQ(seen.frames[0].duration, 40'000'000);
}

// The real device file's wait, on a FIFO in place of a video node: a stop
// must wake a wait at once, and readiness must end it.
TEST(V4L2StreamingFile, WaitEndsOnWakeOnReadinessAndAfterTheTimeout) {
    EXPECT_EQ(std::get<int>(V4L2StreamingFile::open("/nonexistent/video0")), ENOENT);

    const std::string path = ::testing::TempDir() + "v4l2-stream-fifo";
    ::unlink(path.c_str());
    // mkfifo fails if the name exists, so a FIFO left by an earlier run is removed first.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    auto opened = V4L2StreamingFile::open(path);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<V4L2StreamingFile>>(opened));
    auto& file = *std::get<std::unique_ptr<V4L2StreamingFile>>(opened);

    // Nothing has been written and no one has called wake, so only the timeout can end this wait.
    EXPECT_EQ(file.wait(20), ETIMEDOUT);
    std::thread waker([&] {
        // The delay gives the main thread time to enter its wait, so that the wake meets a wait in
        // progress.
        std::this_thread::sleep_for(50ms);
        file.wake();
    });
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(file.wait(5000), EINTR);
    // Far below the 5000 ms timeout, so the wake and not the clock ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    waker.join();
    EXPECT_EQ(file.wait(20), ETIMEDOUT); // a wake is used up by the wait it ended

    // Opening a FIFO for writing without blocking works only while someone has it open for
    // reading. Here that is the file under test.
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "x", 1), 1);
    // The unread byte makes the file readable, which the wait reports as 0.
    EXPECT_EQ(file.wait(1000), 0);
    ::close(writer);
    // Not a video node: its ioctls and mapping are refused with the errno.
    v4l2_capability capability{};
    EXPECT_NE(file.call(VIDIOC_QUERYCAP, &capability), 0);
    EXPECT_TRUE(std::holds_alternative<int>(file.map(0, 4096)));
    ::unlink(path.c_str());
}

} // namespace
} // namespace v4l2_stream_test
} // namespace kestrin
