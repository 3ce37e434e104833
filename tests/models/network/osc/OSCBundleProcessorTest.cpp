#include "models/network/osc/OSCBundleCapableHandler.h"
#include "models/network/osc/OSCBundleProcessor.h"
#include "models/network/transport/UDPServer.h"
#include "support/LibloPeer.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

struct Delivery {
    std::vector<std::string> addresses;
    Clock::time_point at;
    std::string queueLabel;
};

// Records what the processor hands over, where and when.
class RecordingDelegate : public OSCBundleCapableHandler {
public:
    explicit RecordingDelegate(bool ignoreTimeTags, OSCBundleLimits limits = {}) : processor_(ignoreTimeTags, limits) {}

    OSCBundleProcessor& bundleProcessor() override { return processor_; }

    void handleBundleMessages(std::vector<OSCMessage> messages) override {
        Delivery delivery{{}, Clock::now(), SerialQueue::currentLabel() ? *SerialQueue::currentLabel() : ""};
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

TEST(OSCBundleProcessorTest, FutureBundleIsDeliveredWithinOneRecheckOfItsTag) {
    auto delegate = makeDelegate(false);
    const auto tag = in(150ms);
    delegate->bundleProcessor().process(bundle(tag, {"/later"}));
    delegate->drain();
    EXPECT_TRUE(delegate->deliveries().empty());
    EXPECT_EQ(delegate->bundleProcessor().heldBundleCount(), 1u);
    EXPECT_TRUE(delegate->bundleProcessor().isPolling());
    ASSERT_TRUE(delegate->waitFor(1));
    const auto lateness = delegate->deliveries().front().at - tag.timePoint();
    EXPECT_GE(lateness, 0ms);
    // Scheduling slack on a loaded machine.
    EXPECT_LE(lateness, busyMachineSlack + 15ms);
    EXPECT_FALSE(delegate->bundleProcessor().isPolling());
}

// The deadline follows the earliest held tag: a bundle due sooner than the
// one already held is released at its own time, not at the other's; the
// later one still waits for its own.
TEST(OSCBundleProcessorTest, EarlierBundleMovesTheDeadlineAndEachIsReleasedAtItsTag) {
    auto delegate = makeDelegate(false);
    const auto late = in(400ms);
    const auto soon = in(60ms);
    const auto middle = in(200ms);
    delegate->bundleProcessor().process(bundle(late, {"/late"}));
    delegate->bundleProcessor().process(bundle(soon, {"/soon"}));
    delegate->bundleProcessor().process(bundle(middle, {"/middle"}));
    ASSERT_TRUE(delegate->waitFor(3));
    const auto deliveries = delegate->deliveries();
    const OSCTimeTag tags[] = {soon, middle, late};
    const char* names[] = {"/soon", "/middle", "/late"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(deliveries[i].addresses, (Addresses{names[i]}));
        const auto lateness = deliveries[i].at - tags[i].timePoint();
        EXPECT_GE(lateness, 0ms) << "released early";
        EXPECT_LE(lateness, 15ms) << "scheduling slack only, no re-check period";
    }
    EXPECT_FALSE(delegate->bundleProcessor().isPolling());
}

// Bundles handed over in shuffled order, a second burst landing among held
// ones while the first are being released: every one comes out once, never
// before its tag, and later than a bundle with a later tag only when it came
// after that one and found it due or released already (on a loaded machine
// the burst's head start can pass while it is handed over): the two then go
// in the order they came.
TEST(OSCBundleProcessorTest, ShuffledBurstsAreReleasedInTagOrderNoneLostNoneEarly) {
    auto delegate = makeDelegate(false);
    constexpr int count = 80;
    const auto start = Clock::now();
    std::vector<OSCTimeTag> tags;
    for (int i = 0; i < count; ++i) tags.push_back(OSCTimeTag::fromTimePoint(start + 30ms + i * 5ms));
    std::vector<int> first, second;
    for (int i = 0; i < count; ++i) (i >= 60 && i % 2 == 1 ? second : first).push_back(i);
    std::mt19937 random(11);
    std::shuffle(first.begin(), first.end(), random);
    std::shuffle(second.begin(), second.end(), random);
    std::vector<int> arrival(count);
    int arrived = 0;
    const auto hand = [&](const std::vector<int>& which) {
        for (int i : which) {
            arrival[i] = arrived++;
            delegate->bundleProcessor().process(bundle(tags[i], {"/b" + std::to_string(i)}));
        }
    };
    hand(first);
    std::this_thread::sleep_until(start + 130ms); // some of the first released, the second all ahead
    hand(second);
    ASSERT_TRUE(delegate->waitFor(count));
    const auto deliveries = delegate->deliveries();
    ASSERT_EQ(deliveries.size(), std::size_t(count));
    std::vector<int> order;
    for (const auto& delivery : deliveries) {
        ASSERT_EQ(delivery.addresses.size(), 1u);
        const int i = std::stoi(delivery.addresses[0].substr(2));
        EXPECT_GE(delivery.at, tags[i].timePoint()) << "bundle " << i << " released early";
        order.push_back(i);
    }
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < count; ++i) ASSERT_EQ(sorted[i], i) << "a bundle lost or released twice";
    for (std::size_t a = 0; a < order.size(); ++a) {
        for (std::size_t b = a + 1; b < order.size(); ++b) {
            if (order[b] < order[a]) {
                EXPECT_LT(arrival[order[a]], arrival[order[b]])
                    << "bundle " << order[b] << " released after the later-tagged " << order[a] << ", which came after it";
            }
        }
    }
    EXPECT_EQ(delegate->bundleProcessor().heldBundleCount(), 0u);
    EXPECT_FALSE(delegate->bundleProcessor().isPolling());
}

// The last stretch before a tag is slept out; the queue's other work
// still gets through meanwhile, and a bundle due sooner takes over.
TEST(OSCBundleProcessorTest, FinalStretchLetsOtherWorkThroughAndIsNeverEarly) {
    OSCBundleLimits limits;
    limits.finalStretch = 1000ms;
    auto delegate = makeDelegate(false, limits);
    const auto late = in(600ms);
    delegate->bundleProcessor().process(bundle(late, {"/late"}));
    delegate->drain();
    EXPECT_TRUE(delegate->bundleProcessor().isPolling());
    delegate->bundleProcessor().process(bundle(OSCTimeTag::immediate(), {"/now"}));
    const auto soon = in(250ms);
    delegate->bundleProcessor().process(bundle(soon, {"/soon"}));
    ASSERT_TRUE(delegate->waitFor(1));
    EXPECT_EQ(delegate->deliveries().front().addresses, (Addresses{"/now"}));
    EXPECT_LT(delegate->deliveries().front().at, soon.timePoint());
    ASSERT_TRUE(delegate->waitFor(3));
    const auto deliveries = delegate->deliveries();
    const std::pair<const char*, OSCTimeTag> held[] = {{"/soon", soon}, {"/late", late}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(held[i].first);
        EXPECT_EQ(deliveries[i + 1].addresses, (Addresses{held[i].first}));
        const auto lateness = deliveries[i + 1].at - held[i].second.timePoint();
        EXPECT_GE(lateness, 0ms) << "released early";
        EXPECT_LE(lateness, 15ms);
    }
    EXPECT_FALSE(delegate->bundleProcessor().isPolling());
    EXPECT_EQ(delegate->bundleProcessor().heldBundleCount(), 0u);
}

// How far ahead of a time tag the timer wakes follows how late its recent
// wake-ups came: a rare outlier is ignored, a repeated one is not, and the
// stretch stays within its bounds.
TEST(OSCWakeLatenessTest, StretchFollowsRecentWakeUps) {
    OSCBundleLimits limits; // 250 us lateness allowed
    limits.finalStretch = std::chrono::microseconds(2000);
    struct Case {
        const char* name;
        std::vector<int> latenessUs;
        int expectedUs;
    };
    const std::vector<Case> cases{
        // The first wake-ups trust the timer until it shows itself late.
        {"nothing known yet", {}, 0},
        {"a few wake-ups in time", {100, 100, 100, 100, 100, 100, 100}, 0},
        // One late wake-up, however early, is an outlier: a processor's
        // first bundles must not pay for a cold start.
        {"a few wake-ups, one late", {100, 1500, 100}, 0},
        {"a few wake-ups, two late", {100, 1500, 1300}, 1050},
        {"quiet machine", std::vector<int>(8, 100), 0},
        {"one outlier is ignored", {100, 100, 1500, 100, 100, 100, 100, 100}, 0},
        {"two outliers are not", {100, 1500, 100, 1400, 100, 100, 100, 100}, 1150},
        {"never beyond the longest stretch", std::vector<int>(10, 9000), 2000},
        {"late wake-ups leave the window", [] {
             std::vector<int> v(8, 5000);
             v.insert(v.end(), 64, 300);
             return v;
         }(), 50},
        {"an early wake counts as on time", std::vector<int>(8, -40), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OSCWakeLateness lateness;
        for (const int us : c.latenessUs) lateness.note(std::chrono::microseconds(us));
        EXPECT_EQ(lateness.stretch(limits), std::chrono::microseconds(c.expectedUs));
    }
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
        }
        OSCBundleCapableHandler::handleBundleMessages(std::move(messages));
    }
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 3s, [&] { return handled_.size() >= count; });
    }
    std::vector<std::thread::id> released_, handled_;
    std::vector<std::string> labels_;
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
        EXPECT_EQ(delegate->labels_[i], "test.hostedHandler") << "handled on the handler's queue";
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

TEST(OSCBundleProcessorTest, NestedBundlesAreJudgedByTheirOwnTags) {
    // A future bundle holding a past nested bundle is held whole, then gives
    // its own message first and the nested ones in a second call.
    auto delegate = makeDelegate(false);
    delegate->bundleProcessor().process(bundle(in(80ms), {"/outer"}, {bundle(in(-1s), {"/inner"})}));
    delegate->drain();
    EXPECT_TRUE(delegate->deliveries().empty());
    ASSERT_TRUE(delegate->waitFor(2));
    auto deliveries = delegate->deliveries();
    EXPECT_EQ(deliveries[0].addresses, Addresses{"/outer"});
    EXPECT_EQ(deliveries[1].addresses, Addresses{"/inner"});

    // A past bundle holding only a future nested bundle delivers nothing now.
    auto second = makeDelegate(false);
    const auto innerTag = in(100ms);
    second->bundleProcessor().process(bundle(in(-1s), {}, {bundle(innerTag, {"/x", "/y"})}));
    second->drain();
    EXPECT_TRUE(second->deliveries().empty());
    EXPECT_EQ(second->bundleProcessor().heldBundleCount(), 1u);
    ASSERT_TRUE(second->waitFor(1));
    EXPECT_EQ(second->deliveries()[0].addresses, (Addresses{"/x", "/y"}));
    EXPECT_GE(second->deliveries()[0].at, innerTag.timePoint());
}

// Bundles that fall due together (the queue was busy meanwhile), or are let
// go together when time tags are turned off, go out in the order they came,
// whatever their tags.
TEST(OSCBundleProcessorTest, BundlesLetGoTogetherKeepTheOrderTheyCameIn) {
    const Addresses arrival{"/first", "/second", "/third"};
    const auto addressesOf = [](const std::vector<Delivery>& deliveries) {
        Addresses out;
        for (const auto& delivery : deliveries) out.insert(out.end(), delivery.addresses.begin(), delivery.addresses.end());
        return out;
    };
    auto due = makeDelegate(false);
    due->bundleProcessor().process(bundle(in(60ms), {"/first"}));
    due->bundleProcessor().process(bundle(in(30ms), {"/second"}));
    due->bundleProcessor().process(bundle(in(45ms), {"/third"}));
    due->drain();
    due->bundleProcessor().bundleProcessingQueue()->async([] { std::this_thread::sleep_for(120ms); });
    ASSERT_TRUE(due->waitFor(3));
    EXPECT_EQ(addressesOf(due->deliveries()), arrival);

    auto flushed = makeDelegate(false);
    flushed->bundleProcessor().process(bundle(in(60s), {"/first"}));
    flushed->bundleProcessor().process(bundle(in(30s), {"/second"}));
    flushed->bundleProcessor().process(bundle(in(45s), {"/third"}));
    flushed->bundleProcessor().setIgnoreTimeTags(true);
    ASSERT_TRUE(flushed->waitFor(3));
    EXPECT_EQ(addressesOf(flushed->deliveries()), arrival);
}

TEST(OSCBundleProcessorTest, IgnoringTimeTagsFlattensEachBundleIntoOneCall) {
    auto delegate = makeDelegate(true);
    delegate->bundleProcessor().process(bundle(in(60s), {"/a", "/b"}, {bundle(in(120s), {"/c"})}));
    ASSERT_TRUE(delegate->waitFor(1));
    EXPECT_EQ(delegate->deliveries()[0].addresses, (Addresses{"/a", "/b", "/c"}));
    EXPECT_EQ(delegate->bundleProcessor().heldBundleCount(), 0u);
}

TEST(OSCBundleProcessorTest, SwitchingIgnoreOnReleasesHeldBundlesAndSwitchingOffPollsAgain) {
    auto delegate = makeDelegate(false);
    auto& processor = delegate->bundleProcessor();
    processor.process(bundle(in(60s), {"/1"}));
    processor.process(bundle(in(30s), {"/2"}));
    processor.process(bundle(in(90s), {"/3"}, {bundle(in(100s), {"/3b"})}));
    EXPECT_EQ(processor.heldBundleCount(), 3u);
    processor.setIgnoreTimeTags(true);
    ASSERT_TRUE(delegate->waitFor(3));
    const auto deliveries = delegate->deliveries();
    EXPECT_EQ(deliveries[0].addresses, Addresses{"/1"});
    EXPECT_EQ(deliveries[1].addresses, Addresses{"/2"});
    EXPECT_EQ(deliveries[2].addresses, (Addresses{"/3", "/3b"}));
    EXPECT_FALSE(processor.isPolling());
    EXPECT_TRUE(processor.ignoreTimeTags());

    processor.setIgnoreTimeTags(true); // no change, nothing delivered
    delegate->drain();
    EXPECT_EQ(delegate->deliveries().size(), 3u);

    processor.setIgnoreTimeTags(false);
    processor.process(bundle(in(60ms), {"/again"}));
    EXPECT_TRUE(processor.isPolling());
    ASSERT_TRUE(delegate->waitFor(4));
    EXPECT_EQ(delegate->deliveries()[3].addresses, Addresses{"/again"});
}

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
    const auto innerLateness = deliveries[3].at - innerTag.timePoint();
    const auto futureLateness = deliveries[4].at - futureTag.timePoint();
    EXPECT_GE(innerLateness, 0ms);
    EXPECT_GE(futureLateness, 0ms);
    EXPECT_LE(innerLateness, busyMachineSlack + 15ms);
    EXPECT_LE(futureLateness, busyMachineSlack + 15ms);
    server.close();
}

} // namespace
} // namespace kestrin
