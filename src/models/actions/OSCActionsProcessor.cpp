#include "models/actions/OSCActionsProcessor.h"


namespace kestrin {

OSCActionsProcessor::OSCActionsProcessor() : queue_(SerialQueue::named(queueLabel)) {}

OSCActionsProcessor::~OSCActionsProcessor() { queue_->sync([] {}); }

void OSCActionsProcessor::updateActionsId(std::optional<std::int64_t> actionsId) {
    queue_->async([this, actionsId] {
        std::lock_guard lock(mutex_);
        if (actionsId_ != actionsId) actionsId_ = actionsId;
    });
}

std::optional<std::int64_t> OSCActionsProcessor::actionsId() const {
    std::lock_guard lock(mutex_);
    return actionsId_;
}

void OSCActionsProcessor::receive(OSCMessage message) { sink()(std::move(message)); }

OSCActionsProcessor::Sink OSCActionsProcessor::sink() const {
    return [queue = queue_, weak = std::weak_ptr<Inbox>(inbox_)](OSCMessage message) {
        queue->async([weak, message = std::move(message)]() mutable {
            auto inbox = weak.lock();
            if (!inbox) return;
            std::lock_guard lock(inbox->mutex);
            inbox->lastMessage = std::move(message);
            ++inbox->receivedCount;
        });
    };
}

std::optional<OSCMessage> OSCActionsProcessor::lastMessage() const {
    std::lock_guard lock(inbox_->mutex);
    return inbox_->lastMessage;
}

std::uint64_t OSCActionsProcessor::receivedCount() const {
    std::lock_guard lock(inbox_->mutex);
    return inbox_->receivedCount;
}

} // namespace kestrin
