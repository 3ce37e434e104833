#include "models/network/osc/OSCBundleCapableHandler.h"
#include "models/network/osc/OSCBundleProcessor.h"
#include "models/network/transport/UDPServer.h"
#include "support/LibloPeer.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;
using Steady = std::chrono::steady_clock;

struct Delivery {
    std::vector<std::string> addresses;
    Clock::time_point at;
    std::string queueLabel;
    Steady::time_point seen;
};

// A time-tag clock the test moves by hand; it notes when the processor reads
// it, which it does once per look at its held bundles.
class ManualClock {
public:
    explicit ManualClock(OSCTimeTag start = OSCTimeTag::now()) : start_(start.raw()), now_(start_) {}

    OSCTimeTag operator()() {
        std::lock_guard lock(mutex_);
        reads_.push_back(Steady::now());
        return OSCTimeTag::fromRaw(now_);
    }
    // The tag `offset` after the start.
    OSCTimeTag at(std::chrono::milliseconds offset) const {
        return OSCTimeTag::fromTimePoint(OSCTimeTag::fromRaw(start_).timePoint() + offset);
    }
    void set(std::chrono::milliseconds offset) {
        std::lock_guard lock(mutex_);
        now_ = at(offset).raw();
    }
    std::vector<Steady::time_point> reads() const {
        std::lock_guard lock(mutex_);
        return reads_;
    }

private:
    const std::uint64_t start_;
    mutable std::mutex mutex_;
    std::uint64_t now_;
    std::vector<Steady::time_point> reads_;
};

// Records what the processor hands over, where and when.
class RecordingDelegate : public OSCBundleCapableHandler {
public:
    explicit RecordingDelegate(bool ignoreTimeTags, OSCBundleLimits limits = {},
                               OSCBundleProcessor::Clock clock = {})
        : processor_(ignoreTimeTags, limits, nullptr, std::move(clock)) {}

    OSCBundleProcessor& bundleProcessor() override { return processor_; }

    void handleBundleMessages(std::vector<OSCMessage> messages) override {
        Delivery delivery{{}, Clock::now(), SerialQueue::currentLabel() ? *SerialQueue::currentLabel() : "",
                          Steady::now()};
        for (const auto& message : messages) {
            delivery.addresses.push_back(message.address);
        }
        std::lock_guard lock(mutex_);
        deliveries_.push_back(std::move(delivery));
        changed_.notify_all();
    }

    std::vector<Delivery> deliveries() const {
        std::lock_guard lock(mutex_);
        return deliveries_;
    }
    std::vector<std::vector<std::string>> delivered() const {
        std::vector<std::vector<std::string>> out;
        for (const auto& delivery : deliveries()) out.push_back(delivery.addresses);
        return out;
    }

    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = 3000ms) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return deliveries_.size() >= count; });
    }

    // Waits until the queue has run what was posted before.
    void drain() { processor_.heldBundleCount(); }

protected:
    std::shared_ptr<SerialQueue> oscHandlerQueue() const override { return processor_.bundleProcessingQueue(); }
    void handleOSCMessage(const OSCMessage&) override {}

private:
    OSCBundleProcessor processor_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Delivery> deliveries_;
};

std::shared_ptr<RecordingDelegate> makeDelegate(bool ignoreTimeTags, OSCBundleLimits limits = {}) {
    auto delegate = std::make_shared<RecordingDelegate>(ignoreTimeTags, limits);
    delegate->bundleProcessor().setDelegate(delegate);
    return delegate;
}

std::shared_ptr<RecordingDelegate> makeDelegate(const std::shared_ptr<ManualClock>& clock) {
    auto delegate = std::make_shared<RecordingDelegate>(false, OSCBundleLimits{}, [clock] { return (*clock)(); });
    delegate->bundleProcessor().setDelegate(delegate);
    return delegate;
}

OSCTimeTag in(std::chrono::milliseconds offset) { return OSCTimeTag::fromTimePoint(Clock::now() + offset); }

OSCBundle bundle(OSCTimeTag tag, std::vector<std::string> addresses, std::vector<OSCBundle> nested = {}) {
    OSCBundle out{tag, {}};
    for (auto& address : addresses) {
        out.elements.emplace_back(OSCMessage{std::move(address), {}});
    }
    for (auto& inner : nested) {
        out.elements.emplace_back(std::move(inner));
    }
    return out;
}

using Addresses = std::vector<std::string>;
using Calls = std::vector<Addresses>;

// How late a due bundle may be handed over on a loaded machine.
constexpr auto busyMachineSlack = 20ms;

TEST(OSCBundleProcessorTest, PastAndImmediateBundlesAreDeliveredAtOnceAndNeverHeld) {
    const struct {
        const char* name;
        OSCTimeTag tag;
    } cases[] = {{"immediately", OSCTimeTag::immediate()}, {"one hour ago", in(-3600s)}, {"time zero", OSCTimeTag{0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = makeDelegate(false);
        delegate->bundleProcessor().process(bundle(c.tag, {"/a", "/b"}));
        // Delivered in the queue's turn that took the bundle, not by a later
        // re-check: a clock bound would not tell the two apart on a loaded machine.
        delegate->drain();
        ASSERT_EQ(delegate->deliveries().size(), 1u);
        const auto delivery = delegate->deliveries().front();
        EXPECT_EQ(delivery.addresses, (Addresses{"/a", "/b"}));
        EXPECT_EQ(delivery.queueLabel, OSCBundleProcessor::queueLabel);
        EXPECT_EQ(delegate->bundleProcessor().heldBundleCount(), 0u);
        EXPECT_FALSE(delegate->bundleProcessor().isPolling());
    }
}

TEST(OSCBundleProcessorTest, EmptyBundleIsDroppedEvenInTheFuture) {
    auto delegate = makeDelegate(false);
    delegate->bundleProcessor().process(OSCBundle{in(100ms), {}});
    delegate->drain();
    EXPECT_EQ(delegate->bundleProcessor().heldBundleCount(), 0u);
    EXPECT_FALSE(delegate->bundleProcessor().isPolling());
    EXPECT_TRUE(delegate->deliveries().empty());
}

// A bundle that falls due just after it came waits for the next look, 20 ms
// after the one its arrival made: no wake-up is set for its tag.
TEST(OSCBundleProcessorTest, ABundleDueSoonWaitsForTheNextRecheck) {
    auto clock = std::make_shared<ManualClock>();
    auto delegate = makeDelegate(clock);
    delegate->bundleProcessor().process(bundle(clock->at(5ms), {"/soon"}));
    delegate->drain();
    ASSERT_EQ(clock->reads().size(), 2u); // the arrival's and the look it made
    EXPECT_TRUE(delegate->deliveries().empty());
    clock->set(5ms);
    const auto dueAt = Steady::now();
    ASSERT_TRUE(delegate->waitFor(1));
    const auto delivery = delegate->deliveries().front();
    EXPECT_EQ(delivery.addresses, Addresses{"/soon"});
    EXPECT_EQ(delivery.queueLabel, OSCBundleProcessor::queueLabel);
    EXPECT_GE(delivery.seen - clock->reads()[1], OSCBundleProcessor::recheckInterval);
    EXPECT_LE(delivery.seen - dueAt, OSCBundleProcessor::recheckInterval + busyMachineSlack);
}

// While bundles are held the processor looks at them every 20 ms, and once
// none is held it stops looking.
TEST(OSCBundleProcessorTest, HeldBundlesAreLookedAtEvery20msUntilNoneIsHeld) {
    auto clock = std::make_shared<ManualClock>();
    auto delegate = makeDelegate(clock);
    delegate->bundleProcessor().process(bundle(clock->at(1000ms), {"/later"}));
    ASSERT_TRUE(test::spinUntil([&] { return clock->reads().size() >= 5; }, 3s));
    EXPECT_TRUE(delegate->bundleProcessor().isPolling());
    EXPECT_TRUE(delegate->deliveries().empty());
    const auto reads = clock->reads();
    // The first read is the arrival's, the second the look it starts at once.
    for (std::size_t i = 2; i < reads.size(); ++i) {
        EXPECT_GE(reads[i] - reads[i - 1], OSCBundleProcessor::recheckInterval) << "look " << i;
    }

    clock->set(1000ms); // a tag equal to now is due
    ASSERT_TRUE(delegate->waitFor(1));
    EXPECT_EQ(delegate->delivered(), (Calls{{"/later"}}));
    EXPECT_FALSE(delegate->bundleProcessor().isPolling());
    const auto readsWhenReleased = clock->reads().size();
    std::this_thread::sleep_for(3 * OSCBundleProcessor::recheckInterval);
    EXPECT_EQ(clock->reads().size(), readsWhenReleased) << "still looking with nothing held";
}

// Held bundles are not sorted: the ones due at one look go in the order they
// were held, whatever their tags.
TEST(OSCBundleProcessorTest, BundlesDueAtOneLookGoInTheOrderTheyWereHeld) {
    auto clock = std::make_shared<ManualClock>();
    auto delegate = makeDelegate(clock);
    auto& processor = delegate->bundleProcessor();
    processor.process(bundle(clock->at(300ms), {"/first"}));
    processor.process(bundle(clock->at(100ms), {"/second"}));
    processor.process(bundle(clock->at(200ms), {"/third"}));
    processor.process(bundle(clock->at(500ms), {"/fourth"}));
    EXPECT_EQ(processor.heldBundleCount(), 4u);

    clock->set(150ms); // only the second is due
    ASSERT_TRUE(delegate->waitFor(1));
    EXPECT_EQ(processor.heldBundleCount(), 3u);
    clock->set(400ms);
    ASSERT_TRUE(delegate->waitFor(3));
    EXPECT_EQ(processor.heldBundleCount(), 1u);
    clock->set(500ms);
    ASSERT_TRUE(delegate->waitFor(4));
    EXPECT_EQ(delegate->delivered(), (Calls{{"/second"}, {"/first"}, {"/third"}, {"/fourth"}}));
}

TEST(OSCBundleProcessorTest, NestedBundlesAreJudgedByTheirOwnTags) {
    const struct {
        const char* name;
        std::chrono::milliseconds outer;
        std::chrono::milliseconds inner;
        Calls onArrival;
        Calls whenDue; // all calls, once the clock passed both tags
    } cases[] = {
        // Held whole, then its own message first and the nested one's in a second call.
        {"future bundle holding a past one", 100ms, -1000ms, {}, {{"/outer"}, {"/inner"}}},
        // Its own message now; the nested bundle is held on its own.
        {"past bundle holding a future one", -1000ms, 100ms, {{"/outer"}}, {{"/outer"}, {"/inner"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<ManualClock>();
        auto delegate = makeDelegate(clock);
        delegate->bundleProcessor().process(bundle(clock->at(c.outer), {"/outer"}, {bundle(clock->at(c.inner), {"/inner"})}));
        delegate->drain();
        EXPECT_EQ(delegate->delivered(), c.onArrival);
        EXPECT_EQ(delegate->bundleProcessor().heldBundleCount(), 1u);
        clock->set(200ms);
        ASSERT_TRUE(delegate->waitFor(c.whenDue.size()));
        EXPECT_EQ(delegate->delivered(), c.whenDue);
        EXPECT_EQ(delegate->bundleProcessor().heldBundleCount(), 0u);
    }

    // A past bundle holding only a future nested bundle delivers nothing now.
    auto clock = std::make_shared<ManualClock>();
    auto delegate = makeDelegate(clock);
    delegate->bundleProcessor().process(bundle(clock->at(-1000ms), {}, {bundle(clock->at(100ms), {"/x", "/y"})}));
    delegate->drain();
    EXPECT_TRUE(delegate->deliveries().empty());
    EXPECT_EQ(delegate->bundleProcessor().heldBundleCount(), 1u);
    clock->set(100ms);
    ASSERT_TRUE(delegate->waitFor(1));
    EXPECT_EQ(delegate->delivered(), (Calls{{"/x", "/y"}}));
}

TEST(OSCBundleProcessorTest, IgnoringTimeTagsFlattensEachBundleIntoOneCall) {
    const struct {
        const char* name;
        OSCBundle sent;
        Addresses delivered;
    } cases[] = {
        {"two messages and a nested bundle of one", bundle(in(60s), {"/a", "/b"}, {bundle(in(120s), {"/c"})}),
         {"/a", "/b", "/c"}},
        {"nested bundles first, depth first", bundle(in(60s), {"/d"}, {bundle(in(1s), {"/e"}, {bundle(in(2s), {"/f"})})}),
         {"/d", "/e", "/f"}},
        // Not empty itself: its one element gives no message, and the call is made all the same.
        {"only an empty nested bundle", bundle(in(60s), {}, {bundle(in(60s), {})}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = makeDelegate(true);
        delegate->bundleProcessor().process(c.sent);
        ASSERT_TRUE(delegate->waitFor(1));
        EXPECT_EQ(delegate->delivered(), Calls{c.delivered});
        EXPECT_EQ(delegate->bundleProcessor().heldBundleCount(), 0u);
        EXPECT_FALSE(delegate->bundleProcessor().isPolling());
    }
}

TEST(OSCBundleProcessorTest, SwitchingIgnoreOnReleasesHeldBundlesAndSwitchingOffPollsAgain) {
    auto clock = std::make_shared<ManualClock>();
    auto delegate = makeDelegate(clock);
    auto& processor = delegate->bundleProcessor();
    processor.process(bundle(clock->at(60s), {"/1"}));
    processor.process(bundle(clock->at(30s), {"/2"}));
    processor.process(bundle(clock->at(90s), {"/3"}, {bundle(clock->at(100s), {"/3b"})}));
    EXPECT_EQ(processor.heldBundleCount(), 3u);
    EXPECT_TRUE(processor.isPolling());
    processor.setIgnoreTimeTags(true);
    ASSERT_TRUE(delegate->waitFor(3));
    // One call per held bundle, in holding order, none of them due.
    EXPECT_EQ(delegate->delivered(), (Calls{{"/1"}, {"/2"}, {"/3", "/3b"}}));
    EXPECT_FALSE(processor.isPolling());
    EXPECT_EQ(processor.heldBundleCount(), 0u);
    EXPECT_TRUE(processor.ignoreTimeTags());
    const auto readsWhenStopped = clock->reads().size();
    std::this_thread::sleep_for(3 * OSCBundleProcessor::recheckInterval);
    EXPECT_EQ(clock->reads().size(), readsWhenStopped) << "the cancelled re-check still ran";

    processor.setIgnoreTimeTags(true); // no change, nothing delivered
    delegate->drain();
    EXPECT_EQ(delegate->deliveries().size(), 3u);

    // The cancelled re-check is still stored; a bundle held now starts another.
    processor.setIgnoreTimeTags(false);
    processor.process(bundle(clock->at(200ms), {"/again"}));
    EXPECT_EQ(processor.heldBundleCount(), 1u);
    EXPECT_TRUE(processor.isPolling());
    clock->set(200ms);
    ASSERT_TRUE(delegate->waitFor(4));
    EXPECT_EQ(delegate->delivered().back(), Addresses{"/again"});
    EXPECT_FALSE(processor.ignoreTimeTags());
}

// Any peer can send far-future bundles: what one processor holds is bounded.
TEST(OSCBundleProcessorTest, HeldBundlesAreBounded) {
    const auto oneMessage = bundle(in(60s), {"/held"});
    const std::size_t size = oneMessage.encodedSize();
    const struct {
        const char* name;
        OSCBundleLimits limits;
        std::vector<OSCBundle> sent;
        std::size_t held;
        std::size_t dropped;
        std::size_t delivered;
    } cases[] = {
        {"count", {2, 1 << 20, 3600s}, {oneMessage, oneMessage, oneMessage}, 2, 1, 0},
        {"bytes", {100, 2 * size + size / 2, 3600s}, {oneMessage, oneMessage, oneMessage}, 2, 1, 0},
        {"horizon", {}, {bundle(in(2h), {"/far"}), oneMessage}, 1, 1, 0},
        // Due parts still arrive when the rest is over a bound.
        {"due part of a refused bundle", {0, 1 << 20, 3600s}, {bundle(in(-1s), {"/now"}, {oneMessage})}, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = makeDelegate(false, c.limits);
        for (const auto& b : c.sent) {
            delegate->bundleProcessor().process(b);
        }
        EXPECT_EQ(delegate->bundleProcessor().heldBundleCount(), c.held);
        EXPECT_EQ(delegate->bundleProcessor().droppedBundleCount(), c.dropped);
        EXPECT_EQ(delegate->deliveries().size(), c.delivered);
    }
}

TEST(OSCBundleProcessorTest, GoneDelegateAndTeardownDeliverNothing) {
    auto delegate = makeDelegate(false);
    std::weak_ptr<RecordingDelegate> weak = delegate;
    {
        OSCBundleProcessor processor(false);
        processor.setDelegate(delegate);
        processor.process(bundle(in(40ms), {"/never"}));
        EXPECT_EQ(processor.heldBundleCount(), 1u);
    } // torn down with a bundle held
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(delegate->deliveries().empty());

    OSCBundleProcessor orphan(false);
    orphan.setDelegate(delegate);
    delegate.reset();
    EXPECT_TRUE(weak.expired());
    orphan.process(bundle(in(-1s), {"/dropped"}));
    EXPECT_EQ(orphan.heldBundleCount(), 0u);
}

// Drops the last reference to itself, and so to its processor, while a
// delivery runs: the processor is then torn down on its own queue, inside its
// own re-check.
class SelfReleasingDelegate : public RecordingDelegate {
public:
    SelfReleasingDelegate(std::atomic<int>& deliveries, std::atomic<bool>& gone)
        : RecordingDelegate(false), deliveries_(deliveries), gone_(gone) {}
    ~SelfReleasingDelegate() override { gone_ = true; }

    void handleBundleMessages(std::vector<OSCMessage> messages) override {
        ++deliveries_;
        self.reset();
    }

    std::shared_ptr<SelfReleasingDelegate> self;

private:
    std::atomic<int>& deliveries_;
    std::atomic<bool>& gone_;
};

TEST(OSCBundleProcessorTest, HandlerReleasedInsideItsDeliveryEndsTheRecheck) {
    std::atomic<int> deliveries{0};
    std::atomic<bool> gone{false};
    auto delegate = std::make_shared<SelfReleasingDelegate>(deliveries, gone);
    delegate->bundleProcessor().setDelegate(delegate);
    delegate->self = delegate;
    // Held together and due together: the first delivery ends the processor.
    const auto due = in(30ms);
    delegate->bundleProcessor().process(bundle(due, {"/first"}));
    delegate->bundleProcessor().process(bundle(due, {"/second"}, {bundle(due, {"/nested"})}));
    delegate.reset();
    ASSERT_TRUE(test::spinUntil([&] { return gone.load(); }, 2s));
    EXPECT_EQ(deliveries.load(), 1);
}

// A handler whose processor runs on the handler queue's thread: the released
// messages are handled on the thread that released them, so the hand-over
// waits for no other thread to wake.
class HostedDelegate : public OSCBundleCapableHandler {
public:
    HostedDelegate()
        : queue_(SerialQueue::make("test.hostedHandler", SerialQueue::Kind::ownThread)),
          processor_(false, {}, queue_.get()) {}
    OSCBundleProcessor& bundleProcessor() override { return processor_; }
    void handleBundleMessages(std::vector<OSCMessage> messages) override {
        {
            std::lock_guard lock(mutex_);
            released_.push_back(std::this_thread::get_id());
            releasedOn_.push_back(SerialQueue::currentLabel() ? *SerialQueue::currentLabel() : "");
        }
        OSCBundleCapableHandler::handleBundleMessages(std::move(messages));
    }
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 3s, [&] { return handled_.size() >= count; });
    }
    std::vector<std::thread::id> released_, handled_;
    std::vector<std::string> releasedOn_, labels_;
    std::mutex mutex_;

protected:
    std::shared_ptr<SerialQueue> oscHandlerQueue() const override { return queue_; }
    void handleOSCMessage(const OSCMessage&) override {
        std::lock_guard lock(mutex_);
        handled_.push_back(std::this_thread::get_id());
        labels_.push_back(SerialQueue::currentLabel() ? *SerialQueue::currentLabel() : "");
        changed_.notify_all();
    }

private:
    std::shared_ptr<SerialQueue> queue_;
    OSCBundleProcessor processor_;
    std::condition_variable changed_;
};

TEST(OSCBundleProcessorTest, AHostedProcessorHandsOverOnTheHandlersOwnThread) {
    auto delegate = std::make_shared<HostedDelegate>();
    delegate->bundleProcessor().setDelegate(delegate);
    delegate->bundleProcessor().process(bundle(OSCTimeTag::immediate(), {"/now"}));
    delegate->bundleProcessor().process(bundle(in(30ms), {"/soon"}));
    ASSERT_TRUE(delegate->waitFor(2));
    std::lock_guard lock(delegate->mutex_);
    ASSERT_EQ(delegate->released_.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(delegate->released_[i], delegate->handled_[i]);
        EXPECT_NE(delegate->handled_[i], std::this_thread::get_id());
        EXPECT_EQ(delegate->releasedOn_[i], OSCBundleProcessor::queueLabel) << "released on the processor's queue";
        EXPECT_EQ(delegate->labels_[i], "test.hostedHandler") << "handled on the handler's queue";
    }
}

// liblo's sender over UDP into the UDP server, then the codec and the processor.
class LibloUDPIntake : public UDPServerDelegate {
public:
    explicit LibloUDPIntake(std::shared_ptr<RecordingDelegate> target) : target_(std::move(target)) {}
    void didReceive(UDPServer&, std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint&) override {
        try {
            auto packet = decodeOSCPacket(datagram);
            if (auto* b = packet.bundle()) {
                target_->bundleProcessor().process(std::move(*b));
            }
        } catch (const OSCParseError& error) {
            ADD_FAILURE() << error.what();
        }
    }
    void didClose(UDPServer&, const std::optional<std::error_code>&) override {}

private:
    std::shared_ptr<RecordingDelegate> target_;
};

TEST(OSCBundleProcessorTest, BundlesFromLibloOverUDP) {
    auto delegate = makeDelegate(false);
    auto intake = std::make_shared<LibloUDPIntake>(delegate);
    UDPServer server(std::nullopt, 0, intake);
    server.listen(true);
    ASSERT_TRUE(server.boundPort());
    test::LibloSender sender(test::LibloSender::Transport::udp, *server.boundPort());

    const auto futureTag = in(200ms);
    const auto innerTag = in(100ms);
    ASSERT_TRUE(sender.send(test::PeerBundle{in(-5s), {{"/past", 1}}, {}})) << sender.error();
    ASSERT_TRUE(sender.send(test::PeerBundle{OSCTimeTag::immediate(), {{"/immediate", 2}}, {}}));
    ASSERT_TRUE(sender.send(test::PeerBundle{futureTag, {{"/future", 3}}, {}}));
    ASSERT_TRUE(sender.send(test::PeerBundle{in(-1s), {{"/outer", 4}}, {test::PeerBundle{innerTag, {{"/inner", 5}}, {}}}}));

    ASSERT_TRUE(delegate->waitFor(5));
    const auto deliveries = delegate->deliveries();
    std::vector<std::string> order;
    for (const auto& d : deliveries) {
        ASSERT_EQ(d.addresses.size(), 1u);
        order.push_back(d.addresses[0]);
    }
    EXPECT_EQ(order, (Addresses{"/past", "/immediate", "/outer", "/inner", "/future"}));
    // Released at the first look at or after the tag: never early, at most
    // one re-check period late, and what a loaded machine adds.
    const std::pair<std::size_t, OSCTimeTag> held[] = {{3, innerTag}, {4, futureTag}};
    for (const auto& [index, tag] : held) {
        SCOPED_TRACE(order[index]);
        const auto lateness = deliveries[index].at - tag.timePoint();
        EXPECT_GE(lateness, 0ms);
        EXPECT_LE(lateness, OSCBundleProcessor::recheckInterval + busyMachineSlack + 15ms);
    }
    server.close();
}

} // namespace
} // namespace kestrin
