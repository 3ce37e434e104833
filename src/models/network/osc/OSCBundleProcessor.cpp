#include "models/network/osc/OSCBundleProcessor.h"

#include "models/network/NetworkLog.h"
#include "models/network/osc/OSCBundleCapableHandler.h"

#include <fmt/format.h>

#include <mutex>

namespace kestrin {

struct OSCBundleProcessor::State : std::enable_shared_from_this<State> {
    struct Held {
        OSCBundle bundle;
        std::size_t bytes = 0;
    };

    // Touched only on the queue.
    std::shared_ptr<SerialQueue> queue;
    std::atomic<bool>* ignoreMirror = nullptr;
    bool ignoreTimeTags = false;
    Limits limits;
    std::vector<Held> held;
    std::size_t heldBytes = 0;
    std::shared_ptr<WorkItem> task;
    bool tornDown = false;
    bool limitLogged = false;
    std::size_t dropped = 0;

    mutable std::mutex delegateMutex;
    std::weak_ptr<OSCBundleCapableHandler> delegate;

    std::shared_ptr<OSCBundleCapableHandler> lockedDelegate() const {
        std::lock_guard lock(delegateMutex);
        return delegate.lock();
    }

    void deliver(std::vector<OSCMessage> messages) const {
        if (auto target = lockedDelegate()) {
            target->handleBundleMessages(std::move(messages));
        }
    }

    // The due part of one bundle goes to the delegate; what is not yet due is
    // appended to `keep`.
    void release(OSCBundle&& bundle, const OSCTimeTag& now, std::vector<OSCBundle>& keep) const {
        if (bundle.elements.empty()) {
            return;
        }
        if (now < bundle.timeTag) {
            keep.push_back(std::move(bundle));
            return;
        }
        std::vector<OSCMessage> messages;
        for (auto& element : bundle.elements) {
            if (auto* message = element.message()) {
                messages.push_back(std::move(*message));
            }
        }
        if (!messages.empty()) {
            deliver(std::move(messages));
        }
        for (auto& element : bundle.elements) {
            if (auto* nested = element.bundle()) {
                release(std::move(*nested), now, keep);
            }
        }
    }

    void refuse(const char* reason, const OSCBundle& bundle) {
        ++dropped;
        if (!limitLogged) {
            limitLogged = true;
            Log::oscError(fmt::format("Dropped a held OSC bundle for {} (time tag {}.{:08x}); further drops are not logged "
                                      "until the held bundles are released",
                                      reason, bundle.timeTag.seconds, bundle.timeTag.fraction));
        }
    }

    void admit(OSCBundle&& bundle, const OSCTimeTag& horizon) {
        if (horizon < bundle.timeTag) {
            refuse("a time tag beyond the horizon", bundle);
            return;
        }
        const std::size_t bytes = bundle.encodedSize();
        if (held.size() >= limits.maximumBundles) {
            refuse("the count limit", bundle);
            return;
        }
        if (heldBytes + bytes > limits.maximumBytes) {
            refuse("the size limit", bundle);
            return;
        }
        heldBytes += bytes;
        held.push_back({std::move(bundle), bytes});
    }

    void process(OSCBundle&& bundle) {
        if (tornDown || bundle.elements.empty()) {
            return;
        }
        if (ignoreTimeTags) {
            deliver(bundle.flattenedMessages());
            return;
        }
        const auto now = OSCTimeTag::now();
        std::vector<OSCBundle> keep;
        release(std::move(bundle), now, keep);
        if (!keep.empty()) {
            const auto horizon = OSCTimeTag::fromTimePoint(now.timePoint() + limits.horizon);
            for (auto& later : keep) {
                admit(std::move(later), horizon);
            }
        }
        if (!task || task->isCancelled()) {
            recheck();
        }
    }

    void recheck() {
        if (tornDown) {
            return;
        }
        const auto now = OSCTimeTag::now();
        std::vector<Held> next;
        next.reserve(held.size());
        std::size_t bytes = 0;
        for (auto& entry : held) {
            if (now < entry.bundle.timeTag) {
                bytes += entry.bytes;
                next.push_back(std::move(entry));
                continue;
            }
            std::vector<OSCBundle> keep;
            release(std::move(entry.bundle), now, keep);
            for (auto& later : keep) {
                const std::size_t size = later.encodedSize();
                bytes += size;
                next.push_back({std::move(later), size});
            }
        }
        held = std::move(next);
        heldBytes = bytes;
        if (held.empty()) {
            task.reset();
            limitLogged = false;
            return;
        }
        task = queue->asyncAfter(recheckInterval, [weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->recheck();
            }
        });
    }

    void setIgnoreTimeTags(bool value) {
        if (tornDown || value == ignoreTimeTags) {
            return;
        }
        ignoreTimeTags = value;
        ignoreMirror->store(value);
        if (!value) {
            return;
        }
        auto flushed = std::move(held);
        held.clear();
        heldBytes = 0;
        limitLogged = false;
        for (const auto& entry : flushed) {
            deliver(entry.bundle.flattenedMessages());
        }
        // Stays stored, cancelled: the next held bundle starts a new re-check.
        if (task) {
            task->cancel();
        }
    }
};

OSCBundleProcessor::OSCBundleProcessor(bool ignoreTimeTags, Limits limits)
    : queue_(SerialQueue::make(queueLabel)), state_(std::make_shared<State>()), ignoreTimeTags_(ignoreTimeTags) {
    state_->queue = queue_;
    state_->ignoreMirror = &ignoreTimeTags_;
    state_->ignoreTimeTags = ignoreTimeTags;
    state_->limits = limits;
}

OSCBundleProcessor::~OSCBundleProcessor() {
    queue_->sync([state = state_.get()] {
        state->tornDown = true;
        if (state->task) {
            state->task->cancel();
        }
        state->task.reset();
        state->held.clear();
        state->ignoreMirror = nullptr;
    });
}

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
    queue_->sync([&] { count = state_->held.size(); });
    return count;
}

bool OSCBundleProcessor::isPolling() const {
    bool polling = false;
    queue_->sync([&] { polling = state_->task && !state_->task->isCancelled(); });
    return polling;
}

std::size_t OSCBundleProcessor::droppedBundleCount() const {
    std::size_t count = 0;
    queue_->sync([&] { count = state_->dropped; });
    return count;
}

} // namespace kestrin
