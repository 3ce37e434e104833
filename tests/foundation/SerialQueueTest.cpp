#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace kestrin;
using namespace std::chrono_literals;

TEST(SerialQueue, RunsWorkInSubmissionOrderOneAtATime) {
    for (auto kind : {SerialQueue::Kind::shared, SerialQueue::Kind::ownThread}) {
        auto queue = SerialQueue::make("test.order", kind);
        std::vector<int> seen;
        std::atomic<int> running{0};
        std::atomic<bool> overlapped{false};
        for (int i = 0; i < 2000; ++i) {
            queue->async([&, i] {
                if (running.fetch_add(1) != 0) overlapped = true;
                seen.push_back(i);
                running.fetch_sub(1);
            });
        }
        queue->sync([] {});
        ASSERT_EQ(seen.size(), 2000u);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(seen[i], i);
        EXPECT_FALSE(overlapped.load());
    }
}

TEST(SerialQueue, WorkSeesItsQueueLabel) {
    auto queue = SerialQueue::make("app.kestrinhq.Kestrin.TestQueue");
    test::QueueProbe probe;
    bool current = false;
    queue->sync([&] {
        probe.record();
        current = queue->isCurrent();
    });
    EXPECT_EQ(probe.queueLabel(), "app.kestrinhq.Kestrin.TestQueue");
    EXPECT_TRUE(current);
    EXPECT_FALSE(queue->isCurrent());
    EXPECT_EQ(SerialQueue::currentLabel(), nullptr);
}

TEST(SerialQueue, SyncFromTheQueueRunsInlineInsteadOfDeadlocking) {
    auto queue = SerialQueue::make("test.reentrant");
    int depth = 0;
    queue->sync([&] {
        queue->sync([&] { depth = 2; });
    });
    EXPECT_EQ(depth, 2);
}

TEST(SerialQueue, SyncPassesExceptionsToTheCaller) {
    auto queue = SerialQueue::make("test.throw");
    EXPECT_THROW(queue->sync([] { throw std::runtime_error("x"); }), std::runtime_error);
    int after = 0;
    queue->sync([&] { after = 1; });
    EXPECT_EQ(after, 1);
}

TEST(SerialQueue, NamedQueuesAreOnePerLabel) {
    auto a = SerialQueue::named("test.named.a");
    EXPECT_EQ(a, SerialQueue::named("test.named.a"));
    EXPECT_NE(a, SerialQueue::named("test.named.b"));
}

TEST(SerialQueue, AsyncAfterRunsLaterAndCancelledItemsNever) {
    auto queue = SerialQueue::make("test.after");
    std::atomic<int> fired{0};
    std::atomic<int> cancelledFired{0};
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> elapsedMs{-1};
    queue->asyncAfter(50ms, [&] {
        elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        fired++;
    });
    auto item = queue->asyncAfter(30ms, [&] { cancelledFired++; });
    item->cancel();
    ASSERT_TRUE(test::spinUntil([&] { return fired.load() == 1; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_GE(elapsedMs.load(), 50);
    EXPECT_EQ(cancelledFired.load(), 0);
    EXPECT_TRUE(item->isCancelled());
}

TEST(SerialQueue, RepeatingTimerFiresOnItsQueueUntilCancelled) {
    auto queue = SerialQueue::make("test.repeat");
    std::atomic<int> ticks{0};
    std::atomic<bool> wrongQueue{false};
    auto timer = queue->scheduleRepeating(5ms, [&] {
        if (!queue->isCurrent()) wrongQueue = true;
        ticks++;
    });
    ASSERT_TRUE(test::spinUntil([&] { return ticks.load() >= 3; }));
    timer->cancel();
    queue->sync([] {});
    const int afterCancel = ticks.load();
    std::this_thread::sleep_for(30ms);
    EXPECT_LE(ticks.load(), afterCancel + 1);
    EXPECT_FALSE(wrongQueue.load());
}

TEST(SerialQueue, DroppingTheTimerHandleStopsIt) {
    auto queue = SerialQueue::make("test.repeat.drop");
    std::atomic<int> ticks{0};
    {
        auto timer = queue->scheduleRepeating(5ms, [&] { ticks++; });
        ASSERT_TRUE(test::spinUntil([&] { return ticks.load() >= 1; }));
    }
    queue->sync([] {});
    const int after = ticks.load();
    std::this_thread::sleep_for(30ms);
    EXPECT_LE(ticks.load(), after + 1);
}

TEST(SerialQueue, ManyThreadsPostingKeepEachThreadsOrder) {
    auto queue = SerialQueue::make("test.mpsc");
    constexpr int threads = 8, perThread = 1000;
    std::vector<int> last(threads, -1);
    std::atomic<bool> outOfOrder{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                queue->async([&, t, i] {
                    if (last[t] != i - 1) outOfOrder = true;
                    last[t] = i;
                });
            }
        });
    }
    for (auto& p : posters) p.join();
    queue->sync([] {});
    EXPECT_FALSE(outOfOrder.load());
    for (int t = 0; t < threads; ++t) EXPECT_EQ(last[t], perThread - 1);
}

TEST(MainQueue, PostedWorkRunsLaterOnTheMainThreadEvenFromIt) {
    ASSERT_TRUE(isMainThread());
    test::QueueProbe probe;
    postToMain([&] { probe.record(); });
    EXPECT_FALSE(probe.ran());
    ASSERT_TRUE(test::spinUntil([&] { return probe.ran(); }));
    EXPECT_TRUE(probe.ranOnMain());

    test::QueueProbe fromQueue;
    auto queue = SerialQueue::make("test.tomain");
    queue->async([&] { postToMain([&] { fromQueue.record(); }); });
    ASSERT_TRUE(test::spinUntil([&] { return fromQueue.ran(); }));
    EXPECT_TRUE(fromQueue.ranOnMain());
    EXPECT_EQ(fromQueue.queueLabel(), "");
}

TEST(SerialQueue, LastReferenceDroppedByItsOwnWorkEndsTheQueueSafely) {
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> ran{false};
        auto queue = SerialQueue::make("test.selfdrop", SerialQueue::Kind::ownThread);
        auto* raw = queue.get();
        // The posted work holds the queue; dropping ours leaves the work with the last reference.
        raw->async([&ran] { ran = true; });
        queue.reset();
        ASSERT_TRUE(test::spinUntil([&] { return ran.load(); }));
    }
    // A pool destroyed under its own thread's feet crashes, or trips the
    // sanitizers, in the moments after the work returns.
    std::this_thread::sleep_for(20ms);
}
