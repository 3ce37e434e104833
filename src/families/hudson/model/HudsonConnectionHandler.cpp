#include "families/hudson/model/HudsonConnectionHandler.h"

#include "models/network/NetworkModel.h"
#include "models/network/cuefeed/PlaybackCueFeeds.h"
#include "families/hudson/model/HudsonMessages.h"
#include "families/hudson/model/WidgetHudsonHandlers.h"

#include <utility>
#include <vector>

namespace kestrin {

HudsonConnectionHandler::HudsonConnectionHandler(const std::shared_ptr<HudsonConnection>& connection,
                                                 NetworkModel* model, std::shared_ptr<ConnectionWidgetFeeds> feeds)
    : CueFeedHandlerOf(connection, model, std::move(feeds)) {
    if (connection) state_.observedCueStates = connection->observeStates();
}

HudsonConnectionHandler::State HudsonConnectionHandler::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void HudsonConnectionHandler::pushSettings(const Connection& edited) {
    CueFeedConnectionHandler::pushSettings(edited);
    if (const auto connection = ownConnection(edited)) setObservedCueStates(connection->observeStates());
}

void HudsonConnectionHandler::setObservedCueStates(const std::set<HudsonCue::State>& states) {
    onQueue([states](HudsonConnectionHandler& self) {
        if (assignLocked(self.mutex_, self.state_.observedCueStates, states)) self.refreshOnQueue();
    });
}

void HudsonConnectionHandler::applyDatagram(const CueFeedDatagram::Value& json) {
    // Throws before anything is kept.
    const auto decoded = HudsonMessages::decode(json);
    HudsonPlayback merged;
    {
        std::lock_guard lock(mutex_);
        if (state_.info) {
            merged = state_.info->playback;
            for (const auto& [name, cue] : decoded.playback.playbacks) merged.insert(name, cue);
            if (state_.info->hudsonScenic == decoded.hudsonScenic && merged == state_.info->playback) return;
        } else {
            merged = decoded.playback;
        }
    }
    track(merged);
    std::lock_guard lock(mutex_);
    state_.info = HudsonInfo{decoded.hudsonScenic, std::move(merged)};
    cuesPending_ = true;
}

void HudsonConnectionHandler::track(const HudsonPlayback& table) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    state_.tracking.process(table, state_.observedCueStates, now);
}

void HudsonConnectionHandler::finishBurst() {
    if (!cuesPending_) return;
    cuesPending_ = false;
    deliverCues(state().tracking);
}

void HudsonConnectionHandler::refreshWidgets() { refreshOnQueue(); }

void HudsonConnectionHandler::refreshOnQueue() {
    deliverHistories(state().tracking);
    const auto info = state().info;
    if (!info) return;
    track(info->playback);
    cuesPending_ = false;
    deliverCues(state().tracking);
}

void HudsonConnectionHandler::deliverCues(const HudsonCueTracking& tracking) const {
    if (feeds_ && networkModel())
        deliverPlaybackCues<WidgetHudsonCueHandler, WidgetHudsonElapsedHandler>(widgetTurns(), feeds_, connectionId(),
                                                                                tracking);
}

void HudsonConnectionHandler::deliverHistories(const HudsonCueTracking& tracking) const {
    if (feeds_ && networkModel())
        deliverPlaybackHistories<WidgetHudsonElapsedHandler>(widgetTurns(), feeds_, connectionId(),
                                                             tracking.elapsedHistories());
}

} // namespace kestrin
