#include "models/layout/composition/CompositionWidgetFeeds.h"

#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/CompositionLayer.h"

namespace kestrin {

void CompositionWidgetFeeds::setModel(std::weak_ptr<CompositionModel> model) {
    std::lock_guard lock(mutex_);
    model_ = std::move(model);
}

std::shared_ptr<SerialQueue> CompositionWidgetFeeds::queue() const { return widgetHandlerQueue(); }

std::vector<std::shared_ptr<ConnectionWidgetFeed>> CompositionWidgetFeeds::feeds(const QUuid& connectionId) const {
    std::shared_ptr<CompositionModel> model;
    {
        std::lock_guard lock(mutex_);
        model = model_.lock();
    }
    std::vector<std::shared_ptr<ConnectionWidgetFeed>> result;
    if (!model) return result;
    for (auto& handler : model->handlers(connectionId)) {
        // Only the handlers of families a connection feeds.
        if (auto feed = std::dynamic_pointer_cast<ConnectionWidgetFeed>(handler)) result.push_back(std::move(feed));
    }
    return result;
}

std::uint64_t CompositionWidgetFeeds::feedsVersion() const {
    std::shared_ptr<CompositionModel> model;
    {
        std::lock_guard lock(mutex_);
        model = model_.lock();
    }
    return model ? model->feedsVersion() : 0;
}

std::shared_ptr<const FramePace> CompositionWidgetFeeds::pace() const {
    std::shared_ptr<CompositionModel> model;
    {
        std::lock_guard lock(mutex_);
        model = model_.lock();
    }
    const auto sink = model ? model->layerSink() : nullptr;
    return sink ? sink->framePace() : nullptr;
}

std::chrono::steady_clock::duration CompositionWidgetFeeds::framePeriod() const {
    const auto p = pace();
    return p ? p->period() : std::chrono::steady_clock::duration{};
}

std::optional<std::chrono::steady_clock::time_point>
CompositionWidgetFeeds::nextFrame(std::chrono::steady_clock::time_point after) const {
    const auto p = pace();
    return p ? p->nextFrame(after) : std::nullopt;
}

} // namespace kestrin
