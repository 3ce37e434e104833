#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Waits until the expected number of items ran, then a little longer, so
// that work that should have been dropped would have had its turn.
void settle(const std::vector<std::string>& ran, std::size_t expected) {
    ASSERT_TRUE(test::spinUntil([&] { return ran.size() >= expected; }));
    test::spinFor(20ms);
}

TEST(MainQueueContext, WorkOfADestroyedObjectIsDroppedAndTheRestRunsInOrder) {
    auto kept = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    auto guarded = std::make_unique<QObject>();
    const QPointer<QObject> guard(guarded.get()); // taken on the main thread
    std::vector<std::string> ran;
    postToMain(kept.get(), [&] { ran.push_back("kept 1"); });
    postToMain(gone.get(), [&] { ran.push_back("gone 1"); });
    postToMain([&] { ran.push_back("plain"); });
    // From another thread, queued behind what the main thread posted.
    auto queue = SerialQueue::make("test.main.context");
    queue->sync([&] {
        postToMain(gone.get(), [&] { ran.push_back("gone 2"); });
        postToMain(guard, [&] { ran.push_back("guarded"); });
        postToMain(kept.get(), [&] { ran.push_back("kept 2"); });
    });
    gone.reset();
    guarded.reset();
    settle(ran, 3);
    EXPECT_EQ(ran, (std::vector<std::string>{"kept 1", "plain", "kept 2"}));
}

TEST(MainQueueContext, WorkOfAnExpiredOwnerIsDroppedAndTheRestRunsInOrder) {
    auto kept = std::make_shared<int>(1);
    auto gone = std::make_shared<int>(2);
    std::vector<std::string> ran;
    auto queue = SerialQueue::make("test.main.weak");
    queue->sync([&] {
        postToMain(std::weak_ptr<int>(kept), [&] { ran.push_back("kept 1"); });
        postToMain(std::weak_ptr<int>(gone), [&] { ran.push_back("gone"); });
        postToMain(std::weak_ptr<int>(kept), [&] { ran.push_back("kept 2"); });
    });
    gone.reset();
    settle(ran, 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"kept 1", "kept 2"}));
}

TEST(MainQueueContext, RunningWorkHoldsItsOwner) {
    auto owner = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = owner;
    bool aliveInside = false;
    bool ran = false;
    postToMain(watch, [&] {
        owner.reset(); // the last other owner lets go while the work runs
        aliveInside = !watch.expired();
        ran = true;
    });
    ASSERT_TRUE(test::spinUntil([&] { return ran; }));
    EXPECT_TRUE(aliveInside);
    EXPECT_TRUE(watch.expired()) << "released once the work is done";
}

} // namespace
} // namespace kestrin
