#include "models/actions/TimecodeActionsProcessor.h"


namespace kestrin {

TimecodeActionsProcessor::TimecodeActionsProcessor() : queue_(SerialQueue::named(queueLabel)) {}

TimecodeActionsProcessor::~TimecodeActionsProcessor() { queue_->sync([] {}); }

void TimecodeActionsProcessor::apply(const TimecodeActionsSettings& settings) {
    queue_->async([this, settings] {
        std::lock_guard lock(mutex_);
        settings_ = settings;
    });
}

void TimecodeActionsProcessor::start() {
    queue_->async([this] {
        std::lock_guard lock(mutex_);
        running_ = true;
    });
}

void TimecodeActionsProcessor::stop() {
    queue_->sync([this] {
        std::lock_guard lock(mutex_);
        running_ = false;
    });
}

TimecodeActionsSettings TimecodeActionsProcessor::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

bool TimecodeActionsProcessor::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

} // namespace kestrin
