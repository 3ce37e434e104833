#include "families/absolute/model/AbsoluteConnectionHandler.h"

#include "models/network/NetworkModel.h"

#include <algorithm>

namespace kestrin {

namespace {
bool observesAny(const std::vector<std::int64_t>& observed, const AbsoluteCueProvider& cue) {
    return std::any_of(observed.begin(), observed.end(), [&](std::int64_t n) { return cue.playback(n) != nullptr; });
}
bool observesAny(const std::vector<QString>& observed, const AbsoluteIOVariables& variables) {
    return std::any_of(observed.begin(), observed.end(), [&](const QString& n) { return variables.contains(n); });
}
} // namespace

AbsoluteConnectionHandler::AbsoluteConnectionHandler(const std::shared_ptr<AbsoluteConnection>& connection,
                                                     NetworkModel* model, std::shared_ptr<ConnectionWidgetFeeds> feeds)
    : CueFeedHandlerOf(connection, model, std::move(feeds)) {}

AbsoluteConnectionHandler::State AbsoluteConnectionHandler::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void AbsoluteConnectionHandler::applyDatagram(const CueFeedDatagram::Value& json) {
    // Throws before anything is kept.
    const auto info = AbsoluteMessages::decode(json);
    {
        std::lock_guard lock(mutex_);
        if (state_.info == info) return;
    }
    applyInfo(info);
}

void AbsoluteConnectionHandler::applyInfo(const AbsoluteInfo& info) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    const auto& previous = state_.cue;
    auto cue = AbsoluteCueProvider::make(info, previous ? &*previous : nullptr, now);
    if (previous && previous->playbacksReceived != cue.playbacksReceived)
        state_.previousTransition = AbsoluteCueTransition{*previous, now};
    state_.cue = std::move(cue);
    if (info.io) {
        AbsoluteIOVariables variables;
        for (const auto& variable : *info.io) variables.insert(variable.name, variable);
        state_.io = std::move(variables);
    } else {
        state_.io.reset();
    }
    state_.info = info;
    cuePending_ = true;
    ioPending_ = true;
}

void AbsoluteConnectionHandler::finishBurst() { flushPushes(); }

void AbsoluteConnectionHandler::flushPushes() {
    if (!cuePending_ && !ioPending_) return;
    const auto current = state();
    if (cuePending_ && current.cue) pushCue(*current.cue);
    if (ioPending_) pushIOVariables(current.io.value_or(AbsoluteIOVariables{}));
    cuePending_ = false;
    ioPending_ = false;
}

void AbsoluteConnectionHandler::refreshWidgets() {
    const auto current = state();
    if (current.cue) pushTransition(*current.cue, current.previousTransition);
    if (current.info) {
        applyInfo(*current.info);
        flushPushes();
    }
}

void AbsoluteConnectionHandler::pushCue(const AbsoluteCueProvider& cue) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel() || cue.playbacks.empty()) return;
    postToFeeds<WidgetAbsoluteCueHandler>(feeds, connectionId(), [cue](const auto& handler) {
        if (observesAny(handler->observedPlaybacks(), cue)) handler->update(cue);
    });
}

void AbsoluteConnectionHandler::pushIOVariables(const AbsoluteIOVariables& variables) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel() || variables.isEmpty()) return;
    postToFeeds<WidgetAbsoluteIOHandler>(feeds, connectionId(), [variables](const auto& handler) {
        if (observesAny(handler->observedVariableNames(), variables)) handler->update(variables);
    });
}

void AbsoluteConnectionHandler::pushTransition(const AbsoluteCueProvider& cue,
                                               const std::optional<AbsoluteCueTransition>& transition) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel() || cue.playbacks.empty()) return;
    postToFeeds<WidgetAbsoluteElapsedHandler>(feeds, connectionId(), [cue, transition](const auto& handler) {
        if (observesAny(handler->observedPlaybacks(), cue)) handler->update(cue, transition);
    });
}

} // namespace kestrin
