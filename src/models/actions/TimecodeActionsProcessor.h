#pragma once

#include "models/actions/ActionsSettings.h"
#include "foundation/SerialQueue.h"

#include <QPointer>

#include <memory>
#include <mutex>

namespace kestrin {

// Starts and stops recordings by timecode ranges; its state lives on its own
// queue. Only the settings hand-over and the life cycle the network model
// drives are here.
class TimecodeActionsProcessor {
public:
    static constexpr const char* queueLabel = "app.kestrinhq.Kestrin.TimecodeActionsProcessor";

    TimecodeActionsProcessor();
    // Lets work already queued finish before the processor goes.
    ~TimecodeActionsProcessor();

    // Taken over asynchronously on the processor's queue.
    void apply(const TimecodeActionsSettings& settings);
    void start();
    // Waits for the queue: nothing of the old run survives the call.
    void stop();

    TimecodeActionsSettings settings() const;
    bool isRunning() const;

    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

private:
    std::shared_ptr<SerialQueue> queue_;
    mutable std::mutex mutex_;
    TimecodeActionsSettings settings_;
    bool running_ = false;
};

} // namespace kestrin
