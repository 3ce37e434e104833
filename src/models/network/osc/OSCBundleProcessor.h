#pragma once

#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/network/osc/OSCPacket.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstddef>
#include <memory>

namespace kestrin {

class OSCBundleCapableHandler;

// Bounds of what one processor holds, and how it waits for a time tag.
struct OSCBundleLimits {
    std::size_t maximumBundles = 1024;
    std::size_t maximumBytes = std::size_t(4) << 20;
    std::chrono::seconds horizon{3600}; // how far ahead a time tag may lie
    // With a final stretch, the deadline wakes the queue ahead of a time tag
    // by how late its recent wake-ups came, less the lateness allowed, never
    // by more than finalStretch; the queue then reads the clock again, sleeps
    // until the tag is due and waits out only its last moment awake. None by
    // default: the deadline is set for the tag itself, one wake-up per
    // release, so a held bundle is as late as a plain timed wait and costs
    // what one costs, where waking ahead doubles the wake-ups whenever the
    // wake-ups come late.
    std::chrono::microseconds finalStretch{0};
    std::chrono::microseconds allowedLateness{250};
};

// How late a deadline's recent wake-ups came, and so how long ahead of
// a time tag it should wake: the second latest of the last 64 (about their
// 97th percentile) less the lateness allowed, within [0, finalStretch]; until
// eight wake-ups are known the latest of them, and none before the first.
class OSCWakeLateness {
public:
    void note(std::chrono::microseconds lateness);
    std::chrono::microseconds stretch(const OSCBundleLimits& limits) const;

private:
    static constexpr std::size_t window = 64;
    std::array<std::int64_t, window> recent_{};
    std::size_t count_ = 0;
};

// Holds received OSC bundles until their time tags are due and hands their
// messages, one call per due bundle in bundle order, to its delegate. Nested
// bundles are judged by their own time tags. One wall-clock deadline in the
// processor's own queue's event loop is set to the earliest held time tag
// (moved when an earlier one arrives), less the final stretch if the limits
// give one, so a bundle is released as soon as it is due and never before,
// at the cost of one system call to set the deadline and the loop's one wait;
// nothing is set while none is held. Bundles due together are released in
// the order they came. A stretch follows the measured wake-up lateness, so a
// quiet machine spends almost no time awake. With ignoreTimeTags every
// bundle is delivered on arrival.
//
// Held bundles are bounded (count, bytes and how far ahead their time tag may
// lie), since any peer can send far-future bundles: a bundle over a bound is
// dropped and the first drop is logged.
//
// Threads: bundles handed over from any thread wait in an inbox that one
// queued drain empties, so a burst costs the queue one wake-up. The held
// bundles live on the processor's own queue, in a state
// block the queued work shares, so the processor may go (from any thread,
// without waiting) while work is still queued. The delegate sits behind a
// mutex; the time-tag flag is an atomic the queue stores.
class OSCBundleProcessor {
public:
    static constexpr const char* queueLabel = QueueLabels::oscBundleProcessing;

    using Limits = OSCBundleLimits;

    // With a host, the processor's queue runs on the host queue's threads:
    // given the handler's queue, a released bundle reaches the handler
    // without waking another thread. Without one it has a thread of its own.
    explicit OSCBundleProcessor(bool ignoreTimeTags, Limits limits = {}, const SerialQueue* host = nullptr);
    // Cancels the deadline and drops the held bundles on the queue,
    // after the work already queued; never waits.
    ~OSCBundleProcessor();
    OSCBundleProcessor(const OSCBundleProcessor&) = delete;
    OSCBundleProcessor& operator=(const OSCBundleProcessor&) = delete;

    // Returns at once; the work runs on the processor's queue.
    void process(OSCBundle bundle);
    // Returns at once. Turning it on delivers every held bundle at once (one
    // call each, in holding order) and disarms the deadline.
    void setIgnoreTimeTags(bool ignore);
    // The value last stored on the queue.
    bool ignoreTimeTags() const noexcept;

    // The owner, referred to weakly; messages of a gone delegate are dropped.
    void setDelegate(std::weak_ptr<OSCBundleCapableHandler> delegate);
    std::weak_ptr<OSCBundleCapableHandler> delegate() const;

    const std::shared_ptr<SerialQueue>& bundleProcessingQueue() const noexcept { return queue_; }

    // Read on the queue, after the work queued before: they wait for it, so
    // they are for tests and diagnostics, never for the main thread or the
    // host's queue.
    std::size_t heldBundleCount() const;
    bool isPolling() const; // the deadline is set
    std::size_t droppedBundleCount() const;

    struct State;

private:
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<State> state_;
};

} // namespace kestrin
