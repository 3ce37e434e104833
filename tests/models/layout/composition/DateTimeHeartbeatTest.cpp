#include "models/layout/composition/DateTimeHeartbeat.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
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

} // namespace
} // namespace kestrin
