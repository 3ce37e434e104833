#include "platform/SyntheticCamera.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrin {
namespace {

struct ProbeCase {
    const char* graph;
    SyntheticCameraDescription expected;
};

TEST(SyntheticCameraTest, ProbeReadsSizeLayoutAndRateOfTheGraph) {
    const ProbeCase cases[] = {
        {"testsrc2=size=1920x1080:rate=30000/1001", {1920, 1080, SyntheticPixelFormat::i420, 30000, 1001}},
        {"testsrc2=size=320x240:rate=25,format=nv12", {320, 240, SyntheticPixelFormat::nv12, 25, 1}},
        {"testsrc2=size=64x48:rate=60,format=bgra", {64, 48, SyntheticPixelFormat::bgra, 60, 1}},
        // Layouts the capture side has no buffer for are converted.
        {"testsrc2=size=64x48:rate=50,format=uyvy422", {64, 48, SyntheticPixelFormat::nv12, 50, 1}},
        // 4:2:0 cannot hold an odd size.
        {"color=c=red:size=63x47:rate=24,format=rgb24", {63, 47, SyntheticPixelFormat::bgra, 24, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.graph);
        const auto probed = SyntheticCamera::probe(c.graph);
        ASSERT_TRUE(std::holds_alternative<SyntheticCameraDescription>(probed)) << std::get<std::string>(probed);
        EXPECT_EQ(std::get<SyntheticCameraDescription>(probed), c.expected);
    }
}

TEST(SyntheticCameraTest, GraphsThatMakeNoVideoAreRefused) {
    for (const char* graph : {"nosuchfilter=1", "sine=frequency=440", ""}) {
        SCOPED_TRACE(graph);
        EXPECT_TRUE(std::holds_alternative<std::string>(SyntheticCamera::probe(graph)));
        SyntheticCamera camera(graph);
        EXPECT_TRUE(camera.start([](const SyntheticCameraFrame&) {}).has_value());
        EXPECT_FALSE(camera.isRunning());
    }
}

bool filterLibraryIsMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/libavfilter.so") != std::string::npos) return true;
    }
    return false;
}

// A program that never runs a graph keeps the filter library (and all it
// links) out. Checked in a process of its own: the threadsafe style runs the
// test program again for this test alone, so no earlier graph has loaded it.
TEST(SyntheticCameraTest, TheFilterLibraryIsLoadedWithTheFirstGraphOnly) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            const int mappedAtStart = filterLibraryIsMapped() ? 1 : 0;
            const auto probed = SyntheticCamera::probe("testsrc2=size=64x48:rate=25");
            const int notProbed = std::holds_alternative<SyntheticCameraDescription>(probed) ? 0 : 2;
            const int notMappedAfter = filterLibraryIsMapped() ? 0 : 4;
            std::_Exit(mappedAtStart | notProbed | notMappedAfter);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SyntheticCameraTest, TheVariableNamesTheGraphAndWithoutItThereIsNone) {
    const QByteArray saved = qgetenv(SyntheticCamera::environmentVariable);
    const bool wasSet = qEnvironmentVariableIsSet(SyntheticCamera::environmentVariable);
    qunsetenv(SyntheticCamera::environmentVariable);
    EXPECT_FALSE(SyntheticCamera::graphFromEnvironment().has_value());
    qputenv(SyntheticCamera::environmentVariable, "");
    EXPECT_FALSE(SyntheticCamera::graphFromEnvironment().has_value());
    qputenv(SyntheticCamera::environmentVariable, "testsrc2=size=64x48:rate=30");
    EXPECT_EQ(SyntheticCamera::graphFromEnvironment(), std::optional<std::string>("testsrc2=size=64x48:rate=30"));
    if (wasSet)
        qputenv(SyntheticCamera::environmentVariable, saved);
    else
        qunsetenv(SyntheticCamera::environmentVariable);
}

struct Delivered {
    std::int64_t hostTime;
    std::int64_t sequence;
    std::int64_t received;
    int planeCount;
    std::int64_t lastPlaneBytes;
};

// Collects frames until `count` arrived, then stops the camera.
std::vector<Delivered> capture(SyntheticCamera& camera, std::size_t count, std::int64_t* startTime = nullptr) {
    std::mutex lock;
    std::condition_variable done;
    std::vector<Delivered> frames;
    if (startTime)
        *startTime = SyntheticCamera::hostTimeNanoseconds();
    const auto error = camera.start([&](const SyntheticCameraFrame& frame) {
        const auto& last = frame.planes[frame.planeCount - 1];
        // Touch the last byte of the last plane: the views must cover the picture.
        volatile std::uint8_t tail = last.data[(last.rows - 1) * last.stride + last.rowBytes - 1];
        (void)tail;
        std::lock_guard guard(lock);
        frames.push_back({frame.hostTimeNanoseconds, frame.sequence, SyntheticCamera::hostTimeNanoseconds(),
                          frame.planeCount, last.rowBytes * last.rows});
        if (frames.size() >= count)
            done.notify_all();
    });
    EXPECT_FALSE(error.has_value()) << error.value_or("");
    {
        std::unique_lock guard(lock);
        done.wait_for(guard, std::chrono::seconds(10), [&] { return frames.size() >= count; });
    }
    camera.stop();
    std::lock_guard guard(lock);
    return frames;
}

TEST(SyntheticCameraTest, PacedFramesCarryHostTimesAtTheGraphsRate) {
    SyntheticCamera camera("testsrc2=size=320x240:rate=30000/1001");
    std::int64_t started = 0;
    const auto frames = capture(camera, 12, &started);
    ASSERT_GE(frames.size(), 12u);
    const std::int64_t period = 1001000000000LL / 30000; // 33366666 ns
    EXPECT_GE(frames[0].hostTime, started);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].sequence, static_cast<std::int64_t>(i));
        EXPECT_EQ(frames[i].planeCount, 3);
        EXPECT_EQ(frames[i].lastPlaneBytes, 160 * 120);
        // Paced: never handed over before its time.
        EXPECT_GE(frames[i].received, frames[i].hostTime);
        if (i > 0) {
            EXPECT_NEAR(frames[i].hostTime - frames[i - 1].hostTime, period, 2);
        }
    }
    // Twelve frames take eleven periods of wall time, not a burst.
    EXPECT_GE(frames.back().received - frames.front().received, 10 * period);
    EXPECT_FALSE(camera.isRunning());
}

// A paced picture is made when it is due, not a frame early beside the one
// still held downstream: the graph keeps every picture it ever made, so a
// consumer that lets each go within the frame keeps it at one picture.
TEST(SyntheticCameraTest, APacedPictureIsMadeWhenDueSoTheLastOneLetGoIsDrawnAgain) {
    SyntheticCamera camera("testsrc2=size=64x48:rate=10,format=nv12");
    std::mutex lock;
    std::condition_variable changed;
    std::vector<const std::uint8_t*> pictures;
    std::shared_ptr<const void> held;
    bool finished = false;
    // Lets each picture go 10 ms after it came, well within its 100 ms.
    std::thread releaser([&] {
        std::unique_lock guard(lock);
        while (!finished) {
            if (!held) {
                changed.wait(guard);
                continue;
            }
            guard.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            guard.lock();
            held.reset();
        }
    });
    const auto error = camera.start([&](const SyntheticCameraFrame& frame) {
        std::lock_guard guard(lock);
        pictures.push_back(frame.planes[0].data);
        held = frame.storage;
        changed.notify_all();
    });
    ASSERT_FALSE(error.has_value()) << error.value_or("");
    {
        std::unique_lock guard(lock);
        changed.wait_for(guard, std::chrono::seconds(10), [&] { return pictures.size() >= 12; });
    }
    camera.stop();
    {
        std::lock_guard guard(lock);
        finished = true;
        held.reset();
    }
    changed.notify_all();
    releaser.join();
    ASSERT_GE(pictures.size(), 12u);
    int again = 0;
    for (std::size_t i = 1; i < pictures.size(); ++i) again += pictures[i] == pictures[i - 1] ? 1 : 0;
    // Made a frame early, each picture would be the other of two, never the last again.
    EXPECT_GE(again, static_cast<int>(pictures.size()) - 4);
}

TEST(SyntheticCameraTest, UnpacedFramesKeepTheRateInTheirTimesButArriveAtOnce) {
    SyntheticCamera camera("testsrc2=size=64x48:rate=10,format=nv12", false);
    const auto frames = capture(camera, 20);
    ASSERT_GE(frames.size(), 20u);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].hostTime - frames[i - 1].hostTime, 100000000);
    // Twenty frames at 10 fps would take two seconds when paced.
    EXPECT_LT(frames[19].received - frames[0].received, 1000000000);
}

// A picture the graph makes in the camera's layout is handed over shared,
// and stays whole after the handler and later frames; a converted one is
// valid only while the handler runs. A shared picture is writable only
// while no other frame holds its memory: a repeated frame's is not.
TEST(SyntheticCameraTest, AGraphsOwnPictureStaysValidPastTheHandlerAndAConvertedOneIsNotShared) {
    struct Case {
        const char* graph;
        bool shared;
        bool everyWritable;
    };
    const Case cases[] = {
        {"testsrc2=size=64x48:rate=30,format=nv12", true, true},
        {"testsrc2=size=64x48:rate=30,format=yuv420p", true, true},
        {"testsrc2=size=64x48:rate=10,format=nv12,fps=30", true, false},
        {"testsrc2=size=64x48:rate=30,format=rgb24", false, false},
    };
    // The picture's rows without the padding between them.
    const auto rowsOf = [](const SyntheticCameraFrame::Plane& plane) {
        std::vector<std::uint8_t> rows;
        for (std::int64_t row = 0; row < plane.rows; ++row)
            rows.insert(rows.end(), plane.data + row * plane.stride, plane.data + row * plane.stride + plane.rowBytes);
        return rows;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.graph);
        struct Kept {
            std::shared_ptr<const void> storage;
            bool writable;
            std::vector<SyntheticCameraFrame::Plane> planes;
            std::vector<std::vector<std::uint8_t>> copies;
        };
        std::mutex lock;
        std::condition_variable done;
        std::vector<Kept> kept;
        SyntheticCamera camera(c.graph, false);
        const auto error = camera.start([&](const SyntheticCameraFrame& frame) {
            Kept k{frame.storage, frame.writable, {}, {}};
            for (int p = 0; p < frame.planeCount; ++p) {
                k.planes.push_back(frame.planes[p]);
                k.copies.push_back(rowsOf(frame.planes[p]));
            }
            std::lock_guard guard(lock);
            kept.push_back(std::move(k));
            done.notify_all();
        });
        ASSERT_FALSE(error.has_value()) << error.value_or("");
        {
            std::unique_lock guard(lock);
            done.wait_for(guard, std::chrono::seconds(10), [&] { return kept.size() >= 40; });
        }
        camera.stop();
        ASSERT_GE(kept.size(), 40u);
        const auto writable = std::count_if(kept.begin(), kept.end(), [](const Kept& k) { return k.writable; });
        if (c.everyWritable) {
            EXPECT_EQ(writable, static_cast<std::ptrdiff_t>(kept.size()));
        } else if (c.shared) {
            // Of each picture shown three times, the first two are held by the
            // graph for the repeats that follow.
            EXPECT_LE(writable, static_cast<std::ptrdiff_t>(kept.size() / 3 + 1));
        }
        for (const auto& k : kept) {
            EXPECT_EQ(k.storage != nullptr, c.shared);
            if (!k.storage) {
                EXPECT_FALSE(k.writable);
                continue;
            }
            for (std::size_t p = 0; p < k.planes.size(); ++p) EXPECT_EQ(rowsOf(k.planes[p]), k.copies[p]) << "plane " << p;
        }
    }
}

// The camera's pictures are the graph's, byte for byte: the first frames of
// each of its own layouts equal what the ffmpeg program reads of the same
// graph through its lavfi device, packed alike.
TEST(SyntheticCameraTest, PicturesEqualTheGraphsAsTheFfmpegProgramReadsThem) {
    struct Case {
        const char* graph;
        const char* layout;
    };
    const Case cases[] = {
        {"testsrc2=size=64x48:rate=30", "yuv420p"},
        {"testsrc2=size=66x50:rate=30,format=nv12", "nv12"},
        {"testsrc2=size=64x48:rate=30,format=bgra", "bgra"},
    };
    constexpr std::size_t frames = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.graph);
        const auto expected = test::runProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", c.graph, "-frames:v",
                                                std::to_string(frames), "-f", "rawvideo", "-pix_fmt", c.layout, "-"});
        ASSERT_EQ(expected.exitCode, 0);
        std::mutex lock;
        std::condition_variable done;
        std::string packed;
        std::size_t seen = 0;
        SyntheticCamera camera(c.graph, false);
        const auto error = camera.start([&](const SyntheticCameraFrame& frame) {
            std::lock_guard guard(lock);
            if (seen++ >= frames) return;
            for (int p = 0; p < frame.planeCount; ++p) {
                const auto& plane = frame.planes[p];
                for (std::int64_t row = 0; row < plane.rows; ++row)
                    packed.append(reinterpret_cast<const char*>(plane.data + row * plane.stride),
                                  static_cast<std::size_t>(plane.rowBytes));
            }
            done.notify_all();
        });
        ASSERT_FALSE(error.has_value()) << error.value_or("");
        {
            std::unique_lock guard(lock);
            done.wait_for(guard, std::chrono::seconds(10), [&] { return seen >= frames; });
        }
        camera.stop();
        ASSERT_FALSE(packed.empty());
        EXPECT_EQ(packed.size(), expected.output.size());
        EXPECT_TRUE(packed == expected.output);
    }
}

TEST(SyntheticCameraTest, AGraphThatEndsReportsItsEndOnceAndStopAfterwardsIsHarmless) {
    SyntheticCamera camera("testsrc2=size=64x48:rate=100:duration=0.05", false);
    std::mutex lock;
    std::condition_variable ended;
    int frames = 0;
    int ends = 0;
    std::optional<std::string> endError = "not called";
    ASSERT_FALSE(camera
                     .start([&](const SyntheticCameraFrame&) { std::lock_guard guard(lock); ++frames; },
                            [&](std::optional<std::string> error) {
                                std::lock_guard guard(lock);
                                ++ends;
                                endError = error;
                                ended.notify_all();
                            })
                     .has_value());
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(ended.wait_for(guard, std::chrono::seconds(10), [&] { return ends > 0; }));
    }
    camera.stop();
    camera.stop();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(endError, std::nullopt);
    EXPECT_EQ(frames, 5);
}

TEST(SyntheticCameraTest, StopEndsAPacedWaitAtOnceWithoutTheEndHandler) {
    // One frame a minute: stop must not wait for the next.
    SyntheticCamera camera("testsrc2=size=64x48:rate=1/60");
    bool ended = false;
    std::atomic<int> frames{0};
    ASSERT_FALSE(camera.start([&](const SyntheticCameraFrame&) { ++frames; },
                              [&](std::optional<std::string>) { ended = true; })
                     .has_value());
    while (frames.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto before = std::chrono::steady_clock::now();
    camera.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_FALSE(ended);
    EXPECT_EQ(frames.load(), 1);
}

} // namespace
} // namespace kestrin
