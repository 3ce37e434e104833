/*
 * Checks that a debouncer runs only the last action it was given, on the main thread, once its
 * interval has passed without another call. The tests call debounce from the main thread or from
 * workers and then turn the main loop with spinUntil or spinFor, since actions are delivered
 * there. Blocking the main thread with a sleep or a join instead lets the timer expire while
 * delivery is still held back, which is how the cancel and destruction races are set up. Most
 * tests note what ran in a Record, whose closures point back to it.
 */
#include "foundation/Debouncer.h"
#include "foundation/MainQueue.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QThread>

#include <atomic>
#include <thread>

using namespace kestrin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// What ran: how often, the last tag, and whether always on the main thread.
struct Record {
    // Atomic, because an action that wrongly ran on another thread would write these while the
    // main thread polls them.
    std::atomic<int> runs{0};
    std::atomic<int> lastTag{-1};
    std::atomic<bool> offMain{false};
    std::atomic<Clock::rep> lastRunAt{0};

    std::function<void()> action(int tag) {
        // The closure holds a plain pointer to the record, so the record must be alive whenever
        // the action runs.
        return [this, tag] {
            if (!isMainThread()) offMain = true;
            lastTag = tag;
            lastRunAt = Clock::now().time_since_epoch().count();
            // Counted last: a test that sees the new count also finds the tag and the time already
            // stored.
            ++runs;
        };
    }
    Clock::time_point ranAt() const { return Clock::time_point(Clock::duration(lastRunAt.load())); }
};

int openDescriptors() { return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size()); }

TEST(Debouncer, OneCallRunsOnceOnMainAfterTheInterval) {
    for (bool fromWorker : {false, true}) {
        SCOPED_TRACE(fromWorker ? "called from a worker thread" : "called from the main thread");
        Debouncer debouncer(50ms);
        Record record;
        const auto calledAt = Clock::now();
        if (fromWorker) {
            // The join makes sure debounce has returned before the checks start and before the
            // captured references go out of scope.
            std::thread([&] { debouncer.debounce(record.action(1)); }).join();
        } else {
            debouncer.debounce(record.action(1));
        }
        EXPECT_EQ(record.runs.load(), 0); // never inline
        ASSERT_TRUE(test::spinUntil([&] { return record.runs.load() == 1; }, 2s));
        // One millisecond less than the interval, as tolerance for timer rounding.
        EXPECT_GE(record.ranAt() - calledAt, 49ms);
        // Twice the interval again, so that a second run would show up in the count.
        test::spinFor(100ms);
        EXPECT_EQ(record.runs.load(), 1);
        EXPECT_FALSE(record.offMain.load());
    }
}

TEST(Debouncer, ABurstRunsOnlyItsLastActionAnIntervalAfterTheLastCall) {
    struct Case {
        std::chrono::milliseconds interval;
        int calls;
        std::chrono::milliseconds gap;
    };
    // Short bursts, and one that lasts many intervals (no maximum wait).
    for (const Case c : {Case{60ms, 3, 20ms}, Case{30ms, 20, 10ms}}) {
        SCOPED_TRACE(testing::Message() << c.interval.count() << " ms, " << c.calls << " calls");
        Debouncer debouncer(c.interval);
        Record record;
        Clock::time_point lastCall;
        for (int i = 0; i < c.calls; ++i) {
            debouncer.debounce(record.action(i));
            lastCall = Clock::now();
            test::spinFor(c.gap); // the main loop runs between the calls
        }
        // Only the last gap has passed since the final call, 20 of 60 ms or 10 of 30 ms. In the
        // long burst the calls span about 200 ms, more than six intervals, and still nothing may
        // have run.
        EXPECT_EQ(record.runs.load(), 0);
        ASSERT_TRUE(test::spinUntil([&] { return record.runs.load() == 1; }, 2s));
        EXPECT_EQ(record.lastTag.load(), c.calls - 1);
        EXPECT_GE(record.ranAt() - lastCall, c.interval - 1ms);
        test::spinFor(c.interval * 3);
        EXPECT_EQ(record.runs.load(), 1);
    }
}

TEST(Debouncer, TwoBurstsRunTwoActions) {
    Debouncer debouncer(30ms);
    Record record;
    for (int burst = 0; burst < 2; ++burst) {
        // The tags are 0, 1, 2 in the first burst and 10, 11, 12 in the second, so the actions
        // that run must carry 2 and 12.
        for (int i = 0; i < 3; ++i) debouncer.debounce(record.action(burst * 10 + i));
        ASSERT_TRUE(test::spinUntil([&] { return record.runs.load() == burst + 1; }, 2s));
        EXPECT_EQ(record.lastTag.load(), burst * 10 + 2);
        test::spinFor(60ms);
    }
    EXPECT_EQ(record.runs.load(), 2);
}

TEST(Debouncer, CancelDropsThePendingActionAndLaterCallsStillRun) {
    Debouncer debouncer(50ms);
    Record record;
    debouncer.debounce(record.action(1));
    test::spinFor(20ms);
    debouncer.cancel();
    test::spinFor(120ms);
    EXPECT_EQ(record.runs.load(), 0);

    debouncer.debounce(record.action(2));
    ASSERT_TRUE(test::spinUntil([&] { return record.runs.load() == 1; }, 2s));
    EXPECT_EQ(record.lastTag.load(), 2);

    debouncer.cancel(); // nothing pending: harmless
    debouncer.debounce(record.action(3));
    ASSERT_TRUE(test::spinUntil([&] { return record.runs.load() == 2; }, 2s));
    EXPECT_EQ(record.lastTag.load(), 3);
}

TEST(Debouncer, CancelAfterTheTimerFiredButBeforeMainRanStillDrops) {
    Debouncer debouncer(20ms);
    Record record;
    debouncer.debounce(record.action(1));
    // Sleeping does not turn the main loop, so the action is overdue but undelivered when cancel
    // is called.
    std::this_thread::sleep_for(60ms); // expired; the main thread has not looked yet
    debouncer.cancel();
    test::spinFor(80ms);
    EXPECT_EQ(record.runs.load(), 0);
}

TEST(Debouncer, DestructionDropsThePendingAction) {
    struct Case {
        const char* name;
        bool letTimerFire; // destroy after expiry, while the main thread has not yet run it
        bool destroyOnWorker;
    };
    for (const Case c : {Case{"before expiry", false, false}, Case{"after expiry", true, false},
                         Case{"after expiry, on a worker", true, true}}) {
        SCOPED_TRACE(c.name);
        // Declared before the debouncer and so destroyed after it; the pending closure never
        // outlives what it points to.
        Record record;
        auto debouncer = std::make_unique<Debouncer>(30ms);
        debouncer->debounce(record.action(1));
        if (c.letTimerFire) {
            std::this_thread::sleep_for(80ms);
        } else {
            test::spinFor(10ms);
        }
        if (c.destroyOnWorker) {
            std::thread([&] { debouncer.reset(); }).join();
        } else {
            debouncer.reset();
        }
        test::spinFor(120ms);
        EXPECT_EQ(record.runs.load(), 0);
    }
}

TEST(Debouncer, DestructionBeforeTheFirstCallFromAWorkerReachedMain) {
    Record record;
    auto debouncer = std::make_unique<Debouncer>(20ms);
    // The worker's first call asks the main thread to watch the timer; the
    // debouncer is gone before the main thread gets to it.
    std::thread([&] {
        debouncer->debounce(record.action(1));
        // The main thread is blocked in join all this time, so the request to it is still waiting
        // when the debouncer goes away.
        debouncer.reset();
    }).join();
    test::spinFor(80ms);
    EXPECT_EQ(record.runs.load(), 0);
}

TEST(Debouncer, AnActionMayDestroyItsOwnDebouncer) {
    Record record;
    auto debouncer = std::make_unique<Debouncer>(20ms);
    debouncer->debounce([&] {
        // The lambda goes on to use its captures after this line, so the running action must not
        // be destroyed along with the debouncer.
        debouncer.reset();
        record.action(1)();
    });
    ASSERT_TRUE(test::spinUntil([&] { return record.runs.load() == 1; }, 2s));
    EXPECT_EQ(debouncer, nullptr);
    test::spinFor(40ms);
}

TEST(Debouncer, ActionsRunOneAtATimeEvenWhenAnActionSpinsTheLoop) {
    Debouncer debouncer(20ms);
    std::atomic<bool> running{false};
    std::atomic<bool> overlapped{false};
    std::atomic<int> runs{0};
    std::function<void()> second = [&] {
        if (running) overlapped = true;
        ++runs;
    };
    debouncer.debounce([&] {
        running = true;
        // Due after 20 ms, well inside the 100 ms of the nested loop. It must be held until this
        // action returns; otherwise it would find running still set and record an overlap.
        debouncer.debounce(second); // due while this action still runs
        test::spinFor(100ms);       // a nested event loop, as a modal dialog would run
        running = false;
        ++runs;
    });
    ASSERT_TRUE(test::spinUntil([&] { return runs.load() == 2; }, 3s));
    EXPECT_FALSE(overlapped.load());
}

TEST(Debouncer, CallsFromManyThreadsRunOneLastAction) {
    Debouncer debouncer(50ms);
    constexpr int threads = 8;
    constexpr int perThread = 2000;
    std::atomic<int> runs{0};
    std::atomic<int> ranTag{-1};
    std::atomic<bool> offMain{false};
    // Holds the workers back until all of them exist, so that their calls really compete.
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < perThread; ++i) {
                // Tags are unique across threads: thread 3 uses 6000 to 7999, and 7999 % 2000 =
                // 1999 marks its final call.
                const int tag = t * perThread + i;
                debouncer.debounce([&, tag] {
                    if (!isMainThread()) offMain = true;
                    ranTag = tag;
                    ++runs;
                });
            }
        });
    }
    go = true;
    // The main loop does not turn during the joins, so no action can run in the middle of the
    // burst, however slowly the workers go.
    for (auto& worker : workers) worker.join();
    ASSERT_TRUE(test::spinUntil([&] { return runs.load() >= 1; }, 2s));
    // The wait above ends at the first run; three more intervals would reveal a second one.
    test::spinFor(150ms);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_FALSE(offMain.load());
    // Every other call of a thread was replaced by that thread's later call,
    // so what ran is the final call of one of the threads.
    EXPECT_EQ(ranTag.load() % perThread, perThread - 1);
}

TEST(Debouncer, OpensNothingUntilUsedAndReleasesWhatItOpened) {
    test::spinFor(20ms);
    const int before = openDescriptors();
    {
        std::vector<std::unique_ptr<Debouncer>> unused;
        for (int i = 0; i < 50; ++i) unused.push_back(std::make_unique<Debouncer>(10ms));
        EXPECT_EQ(openDescriptors(), before);
    }
    Record record;
    for (int i = 0; i < 100; ++i) {
        Debouncer used(1ms);
        used.debounce(record.action(i));
        // Every other debouncer is destroyed after its 1 ms timer has expired, the rest usually
        // before. The main loop does not turn inside this loop, so none of the hundred actions may
        // run.
        if (i % 2 == 0) std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(test::spinUntil([&] { return openDescriptors() <= before; }, 2s)) << openDescriptors() - before;
    EXPECT_EQ(record.runs.load(), 0);
}

} // namespace
