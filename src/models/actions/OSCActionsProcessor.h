#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/osc/OSCPacket.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace kestrin {

// Dispatches received OSC actions; its state lives on its own queue.
class OSCActionsProcessor {
public:
    static constexpr const char* queueLabel = "app.kestrinhq.Kestrin.OSCActionsProcessor";

    OSCActionsProcessor();
    // Lets work already queued finish before the processor goes.
    ~OSCActionsProcessor();

    // Stored on the processor's queue, only when it changed.
    void updateActionsId(std::optional<std::int64_t> actionsId);
    // What the queue has taken over so far.
    std::optional<std::int64_t> actionsId() const;

    // Takes one received message over on the processor's queue; any thread.
    void receive(OSCMessage message);
    // What handlers hand their messages to: safe to call from any thread, and
    // after the processor is gone (the message is dropped then).
    using Sink = std::function<void(OSCMessage)>;
    Sink sink() const;
    // The last message the queue has taken over, and how many it has.
    std::optional<OSCMessage> lastMessage() const;
    std::uint64_t receivedCount() const;

    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

private:
    struct Inbox {
        std::mutex mutex;
        std::optional<OSCMessage> lastMessage;
        std::uint64_t receivedCount = 0;
    };

    std::shared_ptr<SerialQueue> queue_;
    mutable std::mutex mutex_;
    std::optional<std::int64_t> actionsId_;
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
};

} // namespace kestrin
