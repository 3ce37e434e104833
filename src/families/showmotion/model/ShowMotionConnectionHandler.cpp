#include "families/showmotion/model/ShowMotionConnectionHandler.h"

#include "models/network/NetworkModel.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

namespace kestrin {

namespace {
using PlaybackState = ShowMotionPlayback::State;

// A cue in a role keeps the time it first took the role while its number stays.
ShowMotionCue cueFor(const ShowMotionPlayback& playback, const QString& number,
                     const std::optional<ShowMotionCue>& current, ShowMotionTime now) {
    const ShowMotionTime received = current && current->number == number ? current->received : now;
    return ShowMotionCue{number, received, playback.label, playback.state};
}
} // namespace

ShowMotionConnectionHandler::ShowMotionConnectionHandler(const std::shared_ptr<ShowMotionConnection>& connection,
                                                         NetworkModel* model,
                                                         std::shared_ptr<ConnectionWidgetFeeds> feeds)
    : CueFeedHandlerOf(connection, model, std::move(feeds)) {
    if (connection) state_.observedCueStates = connection->observeStates();
}

ShowMotionConnectionHandler::State ShowMotionConnectionHandler::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void ShowMotionConnectionHandler::pushSettings(const Connection& edited) {
    CueFeedConnectionHandler::pushSettings(edited);
    if (const auto connection = ownConnection(edited)) setObservedCueStates(connection->observeStates());
}

void ShowMotionConnectionHandler::setObservedCueStates(const std::set<PlaybackState>& states) {
    onQueue([states](ShowMotionConnectionHandler& self) {
        if (assignLocked(self.mutex_, self.state_.observedCueStates, states)) self.refreshWidgets();
    });
}

void ShowMotionConnectionHandler::applyDatagram(const CueFeedDatagram::Value& json) {
    // Throws before anything is kept.
    auto info = ShowMotionMessages::decode(json);
    {
        std::lock_guard lock(mutex_);
        if (state_.info == info) return;
    }
    updateCue(info.playback);
    std::lock_guard lock(mutex_);
    // Moved in: the texts a reader still holds are let go by their own count,
    // which the race checker sees, not inside Qt's copy.
    state_.info = std::move(info);
}

void ShowMotionConnectionHandler::updateCue(const ShowMotionPlayback& playback) {
    const auto now = std::chrono::steady_clock::now();
    const QString number = CueFeedDatagram::cueNumberText(playback.cue);
    std::optional<ShowMotionCue> latest;
    std::optional<ShowMotionCue> elapsed;
    {
        std::lock_guard lock(mutex_);
        latest = state_.latestCue;
        if (state_.observedCueStates.count(playback.state)) latest = cueFor(playback, number, state_.latestCue, now);
        elapsed = state_.latestElapsedCue;
        if (playback.state == PlaybackState::running || playback.state == PlaybackState::completed)
            elapsed = cueFor(playback, number, state_.latestElapsedCue, now);
        if (elapsed && state_.latestElapsedCue && elapsed->received != state_.latestElapsedCue->received)
            state_.previousTransition = ShowMotionCueTransition{*state_.latestElapsedCue, elapsed->received};
        state_.latestCue = latest;
        state_.latestElapsedCue = elapsed;
    }
    deliverCue(latest, elapsed);
}

void ShowMotionConnectionHandler::refreshWidgets() {
    const auto current = state();
    const auto feeds = feeds_;
    if (feeds && networkModel() && (current.latestElapsedCue || current.previousTransition)) {
        std::optional<ShowMotionTime> lastCue;
        if (current.latestElapsedCue) lastCue = current.latestElapsedCue->received;
        std::optional<double> previousTime;
        if (current.previousTransition) previousTime = current.previousTransition->duration();
        widgetTurns().postToFeeds<WidgetShowMotionElapsedHandler>(
            feeds, connectionId(),
            [lastCue, previousTime](const auto& handler) { handler->setElapsed(lastCue, previousTime); });
    }
    if (current.info) updateCue(current.info->playback);
}

void ShowMotionConnectionHandler::deliverCue(const std::optional<ShowMotionCue>& cue,
                                             const std::optional<ShowMotionCue>& elapsed) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel() || (!cue && !elapsed)) return;
    widgetTurns().post(*feeds->queue(), [feeds, connectionId = connectionId(), cue, elapsed] {
        for (const auto& feed : feeds->feeds(connectionId)) {
            if (auto handler = std::dynamic_pointer_cast<WidgetShowMotionCueHandler>(feed); handler && cue)
                handler->update(*cue);
            if (auto handler = std::dynamic_pointer_cast<WidgetShowMotionElapsedHandler>(feed); handler && elapsed)
                handler->updateElapsed(*elapsed);
        }
    });
}

} // namespace kestrin
