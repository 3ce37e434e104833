#include "models/layout/composition/DateTimeHeartbeat.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kestrin {
namespace {

using namespace kestrin::test;
using namespace std::chrono_literals;

// Records when each tick ran and whether it was current; each tick takes
// `work` before it reports back.
struct Recorder {
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> at;
    std::vector<bool> current;
    std::chrono::milliseconds work{0};

    DateTimeHeartbeat::Tick tick() {
        return [this](std::function<bool()> isCurrent, std::function<void()> done) {
            {
                std::lock_guard lock(mutex);
                at.push_back(std::chrono::steady_clock::now());
                current.push_back(isCurrent());
            }
            if (work.count()) std::this_thread::sleep_for(work);
            done();
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return at.size();
    }
};

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 2000ms) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(DateTimeHeartbeat, ATaskRunsOnlyWhileRunningAndEnabled) {
    auto heartbeat = DateTimeHeartbeat::make();
    Recorder recorder;
    heartbeat->setTick(recorder.tick());
    heartbeat->setEnabled(true);
    EXPECT_FALSE(heartbeat->hasCurrentTask()); // not running yet
    EXPECT_EQ(heartbeat->generation(), 0);
    heartbeat->start();
    heartbeat->start();
    EXPECT_TRUE(heartbeat->hasCurrentTask());
    EXPECT_EQ(heartbeat->generation(), 1); // one task for two starts
    EXPECT_TRUE(waitFor([&] { return recorder.count() >= 3; }));

    heartbeat->stop();
    heartbeat->start();
    EXPECT_EQ(heartbeat->generation(), 2);
    EXPECT_TRUE(waitFor([&] { return heartbeat->taskCount() == 1; })); // the old chain left
    heartbeat->setEnabled(false);
    EXPECT_FALSE(heartbeat->hasCurrentTask());
    EXPECT_TRUE(waitFor([&] { return heartbeat->taskCount() == 0; }));
    const auto ticked = recorder.count();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(recorder.count(), ticked);
    EXPECT_EQ(heartbeat->wakeCount(), ticked);
}

TEST(DateTimeHeartbeat, TicksLieOnTheGridAndASlowTickSkipsPassedPoints) {
    auto heartbeat = DateTimeHeartbeat::make();
    Recorder recorder;
    recorder.work = 25ms;
    heartbeat->setTick(recorder.tick());
    heartbeat->setEnabled(true);
    const auto started = std::chrono::steady_clock::now();
    heartbeat->start();
    ASSERT_TRUE(waitFor([&] { return recorder.count() >= 4; }));
    heartbeat->stop();
    std::lock_guard lock(recorder.mutex);
    // Each tick takes 25 ms, so the next grid point after it is 30 ms on:
    // ticks come at 10, 40, 70... never catching up on 20 and 30 (which
    // would put them 25 ms apart). A loaded machine only widens the gaps.
    for (std::size_t i = 1; i < recorder.at.size(); ++i) EXPECT_GE(recorder.at[i] - recorder.at[i - 1], 25ms) << i;
    const auto mean = (recorder.at.back() - recorder.at.front()) / double(recorder.at.size() - 1);
    EXPECT_GE(mean, 28ms);
    EXPECT_GE(recorder.at.front() - started, 9ms);
    for (bool current : recorder.current) EXPECT_TRUE(current);
}

TEST(DateTimeHeartbeat, ATickInFlightWhenTurnedOffIsNotCurrent) {
    auto heartbeat = DateTimeHeartbeat::make();
    std::atomic<int> calls{0};
    std::atomic<bool> currentAfterOff{true};
    std::atomic<bool> off{false};
    heartbeat->setTick([&](std::function<bool()> isCurrent, std::function<void()> done) {
        ++calls;
        // The owner's tick reaches the handler queue a little later.
        std::thread([&, isCurrent, done] {
            std::this_thread::sleep_for(20ms);
            if (off) currentAfterOff = isCurrent();
            done();
        }).detach();
    });
    heartbeat->setEnabled(true);
    heartbeat->start();
    ASSERT_TRUE(waitFor([&] { return calls >= 1; }));
    heartbeat->setEnabled(false);
    off = true;
    EXPECT_TRUE(waitFor([&] { return heartbeat->taskCount() == 0; }));
    EXPECT_FALSE(currentAfterOff);
    EXPECT_EQ(calls, 1);
}

TEST(FramePace, PredictsTheNextFrameOnlyWhileFramesComeSteadily) {
    using Clock = FramePace::Clock;
    const Clock::time_point t0 = Clock::now();
    const struct {
        const char* name;
        std::vector<std::chrono::milliseconds> arrivals; // after t0
        std::chrono::milliseconds asked;
        std::optional<std::chrono::milliseconds> due;
    } cases[] = {
        {"no frame yet", {}, 10ms, std::nullopt},
        {"one frame gives no period", {0ms}, 10ms, std::nullopt},
        {"steady 40 ms", {0ms, 40ms, 80ms}, 90ms, 120ms},
        {"steady, asked two frames on", {0ms, 40ms, 80ms}, 130ms, 160ms},
        {"a gap beyond the longest period", {0ms, 40ms, 340ms}, 350ms, std::nullopt},
        {"stopped", {0ms, 40ms, 80ms}, 80ms + 40ms + FramePace::longestPeriod + 1ms, std::nullopt},
    };
    for (const auto& c : cases) {
        FramePace pace;
        for (const auto arrival : c.arrivals) pace.noteFrame(t0 + arrival);
        const auto due = pace.nextFrame(t0 + c.asked);
        ASSERT_EQ(due.has_value(), c.due.has_value()) << c.name;
        if (due) {
            EXPECT_EQ(*due, t0 + *c.due) << c.name;
        }
    }
}

// With frames every 40 ms the clock wakes once per frame, not at each of
// the four 10 ms points between them.
TEST(DateTimeHeartbeat, WakesOnlyForTheFramesThatWillShowTheTicks) {
    auto heartbeat = DateTimeHeartbeat::make();
    auto pace = std::make_shared<FramePace>();
    const auto now = std::chrono::steady_clock::now();
    pace->noteFrame(now - 40ms);
    pace->noteFrame(now);
    heartbeat->setFramePace(pace);
    Recorder recorder;
    heartbeat->setTick(recorder.tick());
    heartbeat->setEnabled(true);
    heartbeat->start();
    // The frames stay due every 40 ms until 290 ms after the last one.
    std::this_thread::sleep_for(240ms);
    heartbeat->stop();
    const auto ticks = recorder.count();
    EXPECT_GE(ticks, 1u);
    EXPECT_LE(ticks, 7u); // six frames due in the window, and one at its edge; unpaced: 24
}

// Frames every 40 ms, each 2 ms after a grid point: a frame shows the tick of
// the last point before it, as with a tick at every point, not the one 12 ms
// before it that alone leaves the drawing its lead.
TEST(DateTimeHeartbeat, AFrameShowsTheTickOfTheLastGridPointBeforeIt) {
    auto heartbeat = DateTimeHeartbeat::make();
    auto pace = std::make_shared<FramePace>();
    Recorder recorder;
    heartbeat->setTick(recorder.tick());
    heartbeat->setEnabled(true);
    heartbeat->setFramePace(pace);
    const auto start = std::chrono::steady_clock::now();
    pace->noteFrame(start + 2ms - 80ms);
    pace->noteFrame(start + 2ms - 40ms);
    heartbeat->start(); // the grid begins about now
    std::this_thread::sleep_for(200ms);
    heartbeat->stop();
    std::lock_guard lock(recorder.mutex);
    for (int k = 1; k <= 4; ++k) {
        const auto frame = start + 2ms + k * 40ms;
        std::optional<std::chrono::steady_clock::time_point> shown;
        for (const auto at : recorder.at)
            if (at < frame) shown = at;
        ASSERT_TRUE(shown) << k;
        EXPECT_GT(*shown, frame - 10ms) << "frame " << k << " shows a tick "
                                        << std::chrono::duration<double, std::milli>(frame - *shown).count()
                                        << " ms before it";
    }
    // Still no tick at the points between the frames: at most two a frame.
    EXPECT_LE(recorder.at.size(), 11u);
}

} // namespace
} // namespace kestrin
