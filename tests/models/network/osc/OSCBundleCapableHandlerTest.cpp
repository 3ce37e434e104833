#include "models/network/osc/OSCBundleCapable.h"
#include "models/network/osc/OSCBundleCapableHandler.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class FakeOSCConnection : public OSCBundleCapable {
public:
    bool ignoreBundleTimeTags() const override { return ignore_; }
    void setIgnoreBundleTimeTags(bool ignore) override { ignore_ = ignore; }

private:
    bool ignore_ = true;
};

struct Handled {
    std::string address;
    float level = 0;
    std::string queueLabel;
};

// A stand-in for an OSC-receiving connection kind: keeps the last level of
// each light, as the cue-light handler does.
class FakeOSCHandler : public OSCBundleCapableHandler {
public:
    explicit FakeOSCHandler(const FakeOSCConnection& connection)
        : queue_(SerialQueue::named("app.kestrinhq.Kestrin.FakeOSCConnectionHandler")),
          processor_(connection.ignoreBundleTimeTags()) {}

    static std::shared_ptr<FakeOSCHandler> make(const FakeOSCConnection& connection) {
        auto handler = std::make_shared<FakeOSCHandler>(connection);
        handler->bundleProcessor().setDelegate(handler);
        return handler;
    }

    OSCBundleProcessor& bundleProcessor() override { return processor_; }

    // What the transport does with each packet, on the handler's queue.
    void transportDelivers(OSCPacket packet) {
        queue_->async([this, packet = std::move(packet)]() mutable { receiveOSCPacket(std::move(packet)); });
    }

    std::vector<Handled> handled() const {
        std::lock_guard lock(mutex_);
        return handled_;
    }
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = 3000ms) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return handled_.size() >= count; });
    }
    std::map<std::string, float> levels() const {
        std::lock_guard lock(mutex_);
        return levels_;
    }

protected:
    std::shared_ptr<SerialQueue> oscHandlerQueue() const override { return queue_; }
    void handleOSCMessage(const OSCMessage& message) override {
        const float level = message.arguments.empty() ? 0 : OSCArguments::asFloat32(message.arguments[0]).value_or(0);
        std::lock_guard lock(mutex_);
        handled_.push_back({message.address, level, SerialQueue::currentLabel() ? *SerialQueue::currentLabel() : ""});
        levels_[message.address] = level;
        changed_.notify_all();
    }

private:
    std::shared_ptr<SerialQueue> queue_;
    OSCBundleProcessor processor_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Handled> handled_;
    std::map<std::string, float> levels_;
};

OSCMessage level(const char* address, float value) { return OSCMessage{address, {OSCArguments::float32(value)}}; }

OSCBundle oneMinuteAhead(std::vector<OSCMessage> messages) {
    OSCBundle bundle{OSCTimeTag::fromTimePoint(std::chrono::system_clock::now() + 60s), {}};
    for (auto& message : messages) {
        bundle.elements.emplace_back(std::move(message));
    }
    return bundle;
}

TEST(OSCBundleCapableHandlerTest, IgnoringTimeTagsHandlesAFutureBundleAtOnceOnTheHandlerQueue) {
    FakeOSCConnection connection;
    connection.setIgnoreBundleTimeTags(true);
    auto handler = FakeOSCHandler::make(connection);
    handler->transportDelivers(oneMinuteAhead({level("/light/1", 0.1f), level("/light/1", 0.5f), level("/light/1", 1.0f)}));
    handler->transportDelivers(level("/light/2", 0.25f));
    ASSERT_TRUE(handler->waitFor(4));
    const auto handled = handler->handled();
    std::vector<float> light1;
    for (const auto& h : handled) {
        EXPECT_EQ(h.queueLabel, "app.kestrinhq.Kestrin.FakeOSCConnectionHandler");
        if (h.address == "/light/1") {
            light1.push_back(h.level);
        }
    }
    EXPECT_EQ(light1, (std::vector<float>{0.1f, 0.5f, 1.0f}));
    EXPECT_EQ(handler->levels().at("/light/1"), 1.0f); // the last one stands
}

TEST(OSCBundleCapableHandlerTest, HonouredTagHoldsTheBundleUntilTheSettingTurnsOff) {
    FakeOSCConnection connection;
    connection.setIgnoreBundleTimeTags(false);
    auto handler = FakeOSCHandler::make(connection);
    handler->transportDelivers(oneMinuteAhead({level("/light/1", 0.75f)}));
    handler->transportDelivers(level("/light/2", 0.5f)); // a lone message is not held
    ASSERT_TRUE(handler->waitFor(1));
    EXPECT_EQ(handler->bundleProcessor().heldBundleCount(), 1u);
    EXPECT_EQ(handler->handled().size(), 1u);
    EXPECT_EQ(handler->handled()[0].address, "/light/2");

    connection.setIgnoreBundleTimeTags(true);
    handler->applyBundleTimeTagSetting(connection);
    ASSERT_TRUE(handler->waitFor(2));
    EXPECT_EQ(handler->handled()[1].address, "/light/1");
    EXPECT_EQ(handler->handled()[1].queueLabel, "app.kestrinhq.Kestrin.FakeOSCConnectionHandler");
    EXPECT_EQ(handler->bundleProcessor().heldBundleCount(), 0u);
}

} // namespace
} // namespace kestrin
