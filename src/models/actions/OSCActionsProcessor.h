#pragma once

#include "models/device/SerialQueue.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace kestrin {

class AppCoordinator;

// Dispatches received OSC actions; its state lives on its own queue.
class OSCActionsProcessor {
public:
    static constexpr const char* queueLabel = "app.kestrinhq.Kestrin.OSCActionsProcessor";

    OSCActionsProcessor();
    // Lets work already queued finish before the processor goes.
    ~OSCActionsProcessor();

    void setApp(AppCoordinator* app);
    AppCoordinator* app() const;

    // Stored on the processor's queue, only when it changed.
    void updateActionsId(std::optional<std::int64_t> actionsId);
    // What the queue has taken over so far.
    std::optional<std::int64_t> actionsId() const;

    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

private:
    std::shared_ptr<SerialQueue> queue_;
    mutable std::mutex mutex_;
    QPointer<AppCoordinator> app_;
    std::optional<std::int64_t> actionsId_;
};

} // namespace kestrin
