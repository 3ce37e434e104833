#pragma once

#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/network/osc/OSCPacket.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace kestrin {

class OSCBundleCapableHandler;

// Bounds of what one processor holds: any peer can send far-future bundles.
struct OSCBundleLimits {
    std::size_t maximumBundles = 1024;
    std::size_t maximumBytes = std::size_t(4) << 20;
    std::chrono::seconds horizon{3600}; // how far ahead a time tag may lie
};

// Holds received OSC bundles until their time tags are due and hands their
// messages, one call per due bundle in bundle order, to its delegate. Nested
// bundles are judged by their own tags: a due bundle gives its own messages
// at once and may keep a nested one back. Held bundles stay in the order they
// were held and are looked at again every 20 ms while any is held; each is
// released at the first look at or after its time tag. Nothing runs while
// none is held. With ignoreTimeTags every bundle is delivered on arrival,
// flattened into one call.
//
// Held bundles are bounded (count, bytes and how far ahead their tag may
// lie): a bundle over a bound is dropped and the first drop is logged.
//
// Threads: everything runs on the processor's own queue; callers never wait.
// The held bundles and the pending re-check live there, in a state block the
// queued work shares, so the processor may go from any thread while work is
// still queued. The delegate sits behind a mutex; the time-tag flag is an
// atomic the queue stores.
class OSCBundleProcessor {
public:
    static constexpr const char* queueLabel = QueueLabels::oscBundleProcessing;
    static constexpr auto recheckInterval = std::chrono::milliseconds(20);

    using Limits = OSCBundleLimits;
    // The current time as a time tag; the wall clock unless a test sets one.
    using Clock = std::function<OSCTimeTag()>;

    // With a host, the processor's queue runs on the host queue's threads:
    // given the handler's queue, a released bundle reaches the handler
    // without waking another thread. Without one it has a thread of its own.
    explicit OSCBundleProcessor(bool ignoreTimeTags, Limits limits = {}, const SerialQueue* host = nullptr,
                                Clock clock = {});
    // Stops the re-checks at once and drops the held bundles on the queue;
    // never waits, since the queue may share the caller's thread.
    ~OSCBundleProcessor();
    OSCBundleProcessor(const OSCBundleProcessor&) = delete;
    OSCBundleProcessor& operator=(const OSCBundleProcessor&) = delete;

    // Returns at once; the work runs on the processor's queue.
    void process(OSCBundle bundle);
    // Returns at once. Turning it on delivers every held bundle at once (one
    // call each, in holding order, due or not) and stops the re-checks.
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
    bool isPolling() const; // a re-check is pending
    std::size_t droppedBundleCount() const;

    struct State;

private:
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<State> state_;
};

} // namespace kestrin
