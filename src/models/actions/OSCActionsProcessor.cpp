#include "models/actions/OSCActionsProcessor.h"

#include "app/AppCoordinator.h"

namespace kestrin {

OSCActionsProcessor::OSCActionsProcessor() : queue_(SerialQueue::named(queueLabel)) {}

OSCActionsProcessor::~OSCActionsProcessor() { queue_->sync([] {}); }

void OSCActionsProcessor::setApp(AppCoordinator* app) {
    std::lock_guard lock(mutex_);
    app_ = app;
}

AppCoordinator* OSCActionsProcessor::app() const {
    std::lock_guard lock(mutex_);
    return app_.data();
}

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

} // namespace kestrin
