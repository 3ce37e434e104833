#include "foundation/Log.h"
#include "foundation/LogDestination.h"
#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"

#include <asio/dispatch.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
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

// Work that throws on a queue, seen in the application log of a private
// support root.
class QueueFailureTest : public test::SupportRootTest {
protected:
    void SetUp() override {
        SupportRootTest::SetUp();
        ASSERT_TRUE(Log::logger().isOpen());
        const auto file = Log::logger().currentFile();
        const auto folder = root();
        ASSERT_EQ(file.filename(), "KestrinLog1.log");
        ASSERT_EQ(std::mismatch(folder.begin(), folder.end(), file.begin(), file.end()).first, folder.end())
            << file << " is outside the support root " << folder;
    }

    // An error line of the application log ends with the text.
    static bool loggedError(const std::string& text) {
        if (!Log::flush()) return false;
        // The open file: the support root is emptied between tests.
        std::ifstream in(Log::logger().openFileHandlePath(), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (line.find("[Error]") != std::string::npos && line.size() >= text.size() &&
                line.compare(line.size() - text.size(), text.size(), text) == 0) {
                return true;
            }
        }
        return false;
    }

    static std::string failure(const std::string& label, const std::string& text) {
        return "> [System] Work on queue " + label + " failed: " + text;
    }
};

TEST_F(QueueFailureTest, ThrowingWorkIsLoggedAndTheNextWorkRuns) {
    struct Case {
        SerialQueue::Kind kind;
        std::function<void()> work;
        std::string logged;
    };
    const Case cases[] = {
        {SerialQueue::Kind::shared, [] { throw std::runtime_error("disk gone"); }, "disk gone"},
        {SerialQueue::Kind::ownThread, [] { throw std::runtime_error("line\nforged"); }, "line\\nforged"},
        {SerialQueue::Kind::shared, [] { throw 42; }, "an exception that is not a standard exception"},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string label = "test.failure.async." + std::to_string(index++);
        SCOPED_TRACE(label);
        auto queue = SerialQueue::make(label, c.kind);
        std::atomic<bool> next{false};
        queue->async(c.work);
        queue->async([&] { next = true; });
        queue->sync([] {});
        EXPECT_TRUE(next.load());
        EXPECT_TRUE(loggedError(failure(label, c.logged)));
    }
}

TEST_F(QueueFailureTest, ThrowingDelayedWorkIsLoggedAndLaterWorkRuns) {
    auto queue = SerialQueue::make("test.failure.after");
    std::atomic<bool> later{false};
    queue->asyncAfter(5ms, [] { throw std::runtime_error("delayed"); });
    queue->asyncAfter(25ms, [&] { later = true; });
    ASSERT_TRUE(test::spinUntil([&] { return later.load(); }));
    EXPECT_TRUE(loggedError(failure("test.failure.after", "delayed")));
}

TEST_F(QueueFailureTest, ARepeatingTimerWhoseWorkThrowsKeepsFiring) {
    auto queue = SerialQueue::make("test.failure.repeat");
    std::atomic<int> ticks{0};
    auto timer = queue->scheduleRepeating(5ms, [&] {
        ++ticks;
        throw std::runtime_error("tick");
    });
    ASSERT_TRUE(test::spinUntil([&] { return ticks.load() >= 3; }));
    timer->cancel();
    EXPECT_TRUE(loggedError(failure("test.failure.repeat", "tick")));
}

TEST_F(QueueFailureTest, ABoundCompletionThatThrowsIsLoggedAndTheQueueGoesOn) {
    // One thread only: had the exception escaped, nothing would run any more.
    auto queue = SerialQueue::make("test.failure.bound", SerialQueue::Kind::ownThread);
    asio::steady_timer timer(queue->executor());
    std::atomic<bool> completed{false};
    timer.expires_after(1ms);
    timer.async_wait(queue->bind([&](const std::error_code&) {
        completed = true;
        throw std::runtime_error("completion");
    }));
    ASSERT_TRUE(test::spinUntil([&] { return completed.load(); }));
    bool next = false;
    queue->sync([&] { next = true; });
    EXPECT_TRUE(next);
    EXPECT_TRUE(loggedError(failure("test.failure.bound", "completion")));
}

TEST_F(QueueFailureTest, AHandlerPostedStraightToTheExecutorDoesNotEndItsThread) {
    auto queue = SerialQueue::make("test.failure.unbound", SerialQueue::Kind::ownThread);
    asio::post(queue->executor(), [] { throw std::runtime_error("unbound"); });
    bool next = false;
    queue->sync([&] { next = true; });
    EXPECT_TRUE(next);
    EXPECT_TRUE(loggedError(failure("(unbound handler)", "unbound")));
}

TEST_F(QueueFailureTest, SyncHandsTheExceptionToItsCallerOnEitherPath) {
    auto queue = SerialQueue::make("test.failure.sync");
    // From another thread: the caller gets it, the queue logs it and goes on.
    EXPECT_THROW(queue->sync([] { throw std::runtime_error("refused"); }), std::runtime_error);
    EXPECT_TRUE(loggedError(failure("test.failure.sync", "refused")));
    int after = 0;
    queue->sync([&] { after = 1; });
    EXPECT_EQ(after, 1);

    // Inline on the queue: the caller is the queue's own work, which may catch it.
    bool caught = false;
    queue->sync([&] {
        try {
            queue->sync([] { throw std::runtime_error("inline"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
    });
    EXPECT_TRUE(caught);
    EXPECT_FALSE(loggedError(failure("test.failure.sync", "inline"))) << "caught, so nothing escaped the queue";
}

TEST(SerialQueue, NamedQueuesAreOnePerLabel) {
    auto a = SerialQueue::named("test.named.a");
    EXPECT_EQ(a, SerialQueue::named("test.named.a"));
    EXPECT_NE(a, SerialQueue::named("test.named.b"));
}

// A timer armed from another thread while a thread of its own sits in the
// socket wait must wake it.
TEST(SerialQueue, AsyncAfterRunsLaterAndCancelledItemsNever) {
    for (auto kind : {SerialQueue::Kind::shared, SerialQueue::Kind::ownThread}) {
        auto queue = SerialQueue::make("test.after", kind);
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

// A thread of its own waits in the socket wait between turns: work posted
// from elsewhere must wake it there.
TEST(SerialQueue, ManyThreadsPostingKeepEachThreadsOrder) {
    for (auto kind : {SerialQueue::Kind::shared, SerialQueue::Kind::ownThread}) {
        auto queue = SerialQueue::make("test.mpsc", kind);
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
}

// The point of sharing: a hand-off dispatched from one queue onto an idle
// other runs at once on the thread already awake. Each queue keeps its label
// and its order, the two never overlap, and the thread outlives the queue
// that made it while another still runs on it.
TEST(SerialQueue, QueuesSharingAThreadOfItsOwnHandOffWithoutAHop) {
    auto host = SerialQueue::make("test.shared.host", SerialQueue::Kind::ownThread);
    auto guest = SerialQueue::sharingThreads("test.shared.guest", *host);
    EXPECT_EQ(guest->label(), "test.shared.guest");

    std::thread::id guestThread, hostThread;
    std::string handedLabel;
    bool ranBeforeReturn = false;
    guest->sync([&] {
        guestThread = std::this_thread::get_id();
        bool returned = false;
        asio::dispatch(host->executor(), host->bind([&] {
            hostThread = std::this_thread::get_id();
            handedLabel = *SerialQueue::currentLabel();
            ranBeforeReturn = !returned;
        }));
        returned = true;
    });
    EXPECT_TRUE(ranBeforeReturn) << "the hand-off waited for another turn";
    EXPECT_EQ(hostThread, guestThread);
    EXPECT_EQ(handedLabel, "test.shared.host");

    std::vector<int> hostSeen, guestSeen;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    auto step = [&](std::vector<int>& seen, int i) {
        if (running.fetch_add(1) != 0) overlapped = true;
        seen.push_back(i);
        running.fetch_sub(1);
    };
    for (int i = 0; i < 500; ++i) {
        host->async([&, i] { step(hostSeen, i); });
        guest->async([&, i] { step(guestSeen, i); });
    }
    host->sync([] {});
    guest->sync([] {});
    ASSERT_EQ(hostSeen.size(), 500u);
    ASSERT_EQ(guestSeen.size(), 500u);
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(hostSeen[i], i);
        ASSERT_EQ(guestSeen[i], i);
    }
    EXPECT_FALSE(overlapped.load());

    host.reset();
    std::atomic<bool> ranAfterHostWent{false};
    guest->async([&] { ranAfterHostWent = true; });
    EXPECT_TRUE(test::spinUntil([&] { return ranAfterHostWent.load(); }));
}

// On one shared thread a sync onto the other queue could only wait for ever;
// it throws and runs nothing. Queues sharing the pool of several threads
// sync on each other as any two queues do.
TEST(SerialQueue, SyncBetweenQueuesOnOneThreadThrowsInsteadOfWaitingForEver) {
    struct Case {
        SerialQueue::Kind hostKind;
        bool throws;
    };
    for (const auto& c : {Case{SerialQueue::Kind::ownThread, true}, Case{SerialQueue::Kind::shared, false}}) {
        auto host = SerialQueue::make("test.shared.sync.host", c.hostKind);
        auto guest = SerialQueue::sharingThreads("test.shared.sync.guest", *host);
        for (const auto& queues : {std::pair{host, guest}, std::pair{guest, host}}) {
            const auto& from = queues.first;
            const auto& onto = queues.second;
            bool threw = false;
            bool ran = false;
            bool inlineRan = false;
            from->sync([&] {
                try {
                    onto->sync([&] { ran = true; });
                } catch (const std::logic_error&) {
                    threw = true;
                }
                from->sync([&] { inlineRan = true; }); // its own queue: inline, as ever
            });
            EXPECT_EQ(threw, c.throws);
            EXPECT_EQ(ran, !c.throws);
            EXPECT_TRUE(inlineRan);
        }
        // Both still run work, and a sync from outside their thread waits as before.
        bool after = false;
        guest->sync([&] { after = true; });
        host->sync([] {});
        EXPECT_TRUE(after);
    }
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

// The end of the program ends the threads of every queue, named or not, of
// its own or shared, while the application object still exists; work that
// comes later runs on the caller (sync) or not at all (async). A thread that
// drew text outlives nothing of Qt's, so no per-thread data is left behind.
TEST(SerialQueueDeathTest, EndingAllThreadsLeavesNoQueueThreadAndRunsLaterSyncWorkInline) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
                if (message.contains(QLatin1String("QThreadStorage"))) std::_Exit(3);
            });
            const auto alive = [](pid_t tid) { return QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(tid)); };
            const auto drawText = [] {
                QImage image(64, 16, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&image);
                painter.drawText(0, 12, QStringLiteral("text"));
            };
            auto own = SerialQueue::named("test.endAll.own", SerialQueue::Kind::ownThread);
            auto shared = SerialQueue::make("test.endAll.shared");
            pid_t ownThread = 0;
            pid_t sharedThread = 0;
            own->sync([&] {
                ownThread = ::gettid();
                drawText();
            });
            shared->sync([&] {
                sharedThread = ::gettid();
                drawText();
            });
            int failures = 0;
            failures += !alive(ownThread) || !alive(sharedThread);
            SerialQueue::endAllThreads();
            failures += alive(ownThread) || alive(sharedThread);
            bool inlineOnCaller = false;
            own->sync([&] { inlineOnCaller = own->isCurrent() && ::gettid() == ::getpid(); });
            failures += !inlineOnCaller;
            std::atomic<bool> ranLater{false};
            shared->async([&] { ranLater = true; });
            auto late = SerialQueue::make("test.endAll.late", SerialQueue::Kind::ownThread);
            bool lateInline = false;
            late->sync([&] { lateInline = ::gettid() == ::getpid(); });
            failures += !lateInline;
            std::this_thread::sleep_for(50ms);
            failures += ranLater.load();
            std::exit(failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A program that returns from main without ending the queues' threads itself
// still ends them while the application object exists: a queue thread that
// drew text and lived on until the statics went left its per-thread data
// behind Qt's ("QThreadStorage: Thread ... exited after QThreadStorage ...
// destroyed"), and sometimes crashed on the way out. The test runs this
// program again, with only itself in child mode, and reads what it says.
TEST(SerialQueue, QueueThreadsThatDrewTextEndWithTheApplicationObject) {
    static const char* childMode = "KESTRIN_TEST_QUEUE_THREAD_DREW_TEXT";
    if (qEnvironmentVariableIsSet(childMode)) {
        auto queue = SerialQueue::named("test.programEnd.own", SerialQueue::Kind::ownThread);
        queue->sync([] {
            QImage image(64, 16, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            painter.drawText(0, 12, QStringLiteral("text"));
        });
        return; // through the test main, as every test program ends
    }
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::string command = "exec env " + std::string(childMode) + "=1 '" + self +
                                "' --gtest_filter=SerialQueue.QueueThreadsThatDrewTextEndWithTheApplicationObject 2>&1";
    for (int run = 0; run < 3; ++run) {
        const auto result = test::runProgram({"/bin/sh", "-c", command});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output.find("QThreadStorage"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << result.output;
    }
}
