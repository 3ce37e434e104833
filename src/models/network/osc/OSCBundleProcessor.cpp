#include "models/network/osc/OSCBundleProcessor.h"

#include "models/network/NetworkLog.h"
#include "models/network/osc/OSCBundleCapableHandler.h"

#include <fmt/format.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace kestrin {

struct OSCBundleProcessor::State : std::enable_shared_from_this<State> {
    std::shared_ptr<SerialQueue> queue;
    Clock clock;
    Limits limits;

    // The flag as last stored on the queue, for any thread to read.
    std::atomic<bool> ignoreMirror{false};
    // Set by the destructor from any thread: queued work then does nothing.
    std::atomic<bool> tornDown{false};

    // Touched only on the queue.
    bool ignoreTimeTags = false;
    std::vector<OSCBundle> bundlesForProcessing; // in the order they were held
    std::size_t heldBytes = 0;
    // The pending re-check; absent when nothing is held, except that one
    // cancelled by turning ignoreTimeTags on stays stored.
    std::shared_ptr<WorkItem> bundleProcessingTask;
    bool limitLogged = false;
    std::size_t dropped = 0;

    mutable std::mutex delegateMutex;
    std::weak_ptr<OSCBundleCapableHandler> delegate;

    std::shared_ptr<OSCBundleCapableHandler> lockedDelegate() const {
        std::lock_guard lock(delegateMutex);
        return delegate.lock();
    }

    void deliver(std::vector<OSCMessage> messages) const {
        if (auto target = lockedDelegate()) target->handleBundleMessages(std::move(messages));
    }

    // The due part of one bundle goes to the delegate; what is not yet due is
    // appended to `keep`, in order.
    void release(OSCBundle&& bundle, const OSCTimeTag& now, std::vector<OSCBundle>& keep) const {
        if (bundle.elements.empty()) return;
        if (now < bundle.timeTag) {
            keep.push_back(std::move(bundle));
            return;
        }
        std::vector<OSCMessage> messages;
        for (auto& element : bundle.elements) {
            if (auto* message = element.message()) messages.push_back(std::move(*message));
        }
        if (!messages.empty()) deliver(std::move(messages));
        for (auto& element : bundle.elements) {
            if (tornDown) return; // the delivery let the processor go
            if (auto* nested = element.bundle()) release(std::move(*nested), now, keep);
        }
    }

    void refuse(const char* reason, const OSCBundle& bundle) {
        ++dropped;
        if (limitLogged) return;
        limitLogged = true;
        Log::oscError(fmt::format("Dropped a held OSC bundle for {} (time tag {}.{:08x}); further drops are not logged "
                                  "until the held bundles are released",
                                  reason, bundle.timeTag.seconds, bundle.timeTag.fraction));
    }

    // Appends a bundle to the held ones unless it is over a bound.
    void hold(OSCBundle&& bundle, const OSCTimeTag& now) {
        const auto horizon = OSCTimeTag::fromTimePoint(now.timePoint() + limits.horizon);
        if (horizon < bundle.timeTag) {
            refuse("a time tag beyond the horizon", bundle);
            return;
        }
        if (bundlesForProcessing.size() >= limits.maximumBundles) {
            refuse("the count limit", bundle);
            return;
        }
        const std::size_t bytes = bundle.encodedSize();
        if (heldBytes + bytes > limits.maximumBytes) {
            refuse("the size limit", bundle);
            return;
        }
        heldBytes += bytes;
        bundlesForProcessing.push_back(std::move(bundle));
    }

    void process(OSCBundle&& bundle) {
        if (tornDown || bundle.elements.empty()) return;
        if (ignoreTimeTags) {
            deliver(bundle.flattenedMessages());
            return;
        }
        const auto now = clock();
        std::vector<OSCBundle> keep;
        release(std::move(bundle), now, keep);
        for (auto& later : keep) hold(std::move(later), now);
        if (!bundleProcessingTask || bundleProcessingTask->isCancelled()) recheck();
    }

    void recheck() {
        if (tornDown) return;
        const auto now = clock();
        std::vector<OSCBundle> keep;
        for (auto& bundle : bundlesForProcessing) {
            release(std::move(bundle), now, keep);
            if (tornDown) return;
        }
        bundlesForProcessing = std::move(keep);
        // Nested parts are no larger than the bundles they came in, so the
        // bytes stay within their bound; none is refused once held.
        heldBytes = 0;
        for (const auto& bundle : bundlesForProcessing) heldBytes += bundle.encodedSize();
        if (bundlesForProcessing.empty()) {
            bundleProcessingTask.reset();
            limitLogged = false;
            return;
        }
        bundleProcessingTask = queue->asyncAfter(recheckInterval, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->recheck();
        });
    }

    void setIgnoreTimeTags(bool value) {
        if (tornDown || value == ignoreTimeTags) return;
        ignoreTimeTags = value;
        ignoreMirror.store(value);
        if (!value) return;
        auto held = std::exchange(bundlesForProcessing, {});
        heldBytes = 0;
        limitLogged = false;
        for (const auto& bundle : held) {
            if (tornDown) return;
            deliver(bundle.flattenedMessages());
        }
        // Stays stored, cancelled: the next bundle held starts the re-checks again.
        if (bundleProcessingTask) bundleProcessingTask->cancel();
    }

    void tearDown() {
        tornDown = true;
        if (bundleProcessingTask) bundleProcessingTask->cancel();
        bundlesForProcessing.clear();
        heldBytes = 0;
    }
};

OSCBundleProcessor::OSCBundleProcessor(bool ignoreTimeTags, Limits limits, const SerialQueue* host, Clock clock)
    : queue_(host ? SerialQueue::sharingThreads(queueLabel, *host)
                  : SerialQueue::make(queueLabel, SerialQueue::Kind::ownThread)),
      state_(std::make_shared<State>()) {
    state_->queue = queue_;
    state_->clock = clock ? std::move(clock) : Clock(&OSCTimeTag::now);
    state_->limits = limits;
    state_->ignoreMirror = ignoreTimeTags;
    state_->ignoreTimeTags = ignoreTimeTags;
}

OSCBundleProcessor::~OSCBundleProcessor() {
    // The flag stops queued work and a re-check under way at once; the
    // pending one is cancelled and the held bundles dropped on the queue.
    state_->tornDown = true;
    if (queue_->isCurrent()) {
        state_->tearDown();
        return;
    }
    queue_->async([state = state_] { state->tearDown(); });
}

bool OSCBundleProcessor::ignoreTimeTags() const noexcept { return state_->ignoreMirror.load(); }

void OSCBundleProcessor::process(OSCBundle bundle) {
    queue_->async([state = state_, bundle = std::move(bundle)]() mutable { state->process(std::move(bundle)); });
}

void OSCBundleProcessor::setIgnoreTimeTags(bool ignore) {
    queue_->async([state = state_, ignore] { state->setIgnoreTimeTags(ignore); });
}

void OSCBundleProcessor::setDelegate(std::weak_ptr<OSCBundleCapableHandler> delegate) {
    std::lock_guard lock(state_->delegateMutex);
    state_->delegate = std::move(delegate);
}

std::weak_ptr<OSCBundleCapableHandler> OSCBundleProcessor::delegate() const {
    std::lock_guard lock(state_->delegateMutex);
    return state_->delegate;
}

std::size_t OSCBundleProcessor::heldBundleCount() const {
    std::size_t count = 0;
    queue_->sync([&] { count = state_->bundlesForProcessing.size(); });
    return count;
}

bool OSCBundleProcessor::isPolling() const {
    bool polling = false;
    queue_->sync([&] { polling = state_->bundleProcessingTask && !state_->bundleProcessingTask->isCancelled(); });
    return polling;
}

std::size_t OSCBundleProcessor::droppedBundleCount() const {
    std::size_t count = 0;
    queue_->sync([&] { count = state_->dropped; });
    return count;
}

} // namespace kestrin
