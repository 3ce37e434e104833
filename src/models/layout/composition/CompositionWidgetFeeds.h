#pragma once

#include "models/network/ConnectionWidgetFeeds.h"

#include <memory>
#include <mutex>
#include <optional>

namespace kestrin {

class CompositionModel;
class FramePace;

// The live widget handlers of the active composition as the connections see
// them: the coordinator hands one to the network model once and points it at
// each composition model it makes. Without a model there are no feeds.
class CompositionWidgetFeeds : public ConnectionWidgetFeeds {
public:
    // Any thread.
    void setModel(std::weak_ptr<CompositionModel> model);

    std::shared_ptr<SerialQueue> queue() const override;
    std::vector<std::shared_ptr<ConnectionWidgetFeed>> feeds(const QUuid& connectionId) const override;
    // The model's own; 0 without one.
    std::uint64_t feedsVersion() const override;
    // The recording's own pace, read from the composition's layer sink.
    std::chrono::steady_clock::duration framePeriod() const override;
    std::optional<std::chrono::steady_clock::time_point> nextFrame(std::chrono::steady_clock::time_point after) const override;

private:
    std::shared_ptr<const FramePace> pace() const;
    mutable std::mutex mutex_;
    std::weak_ptr<CompositionModel> model_;
};

} // namespace kestrin
