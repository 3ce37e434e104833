#include "families/absolute/model/AbsoluteConnectionHandler.h"

#include "foundation/TextHelpers.h"
#include "models/network/NetworkModel.h"

#include <algorithm>

namespace kestrin {

namespace {
bool observesAny(const std::vector<std::int64_t>& observed, const AbsoluteCueProvider& cue) {
    return std::any_of(observed.begin(), observed.end(), [&](std::int64_t n) { return cue.playback(n) != nullptr; });
}
// The widget's lookup: a name in another canonical form is the same name.
bool observesAny(const std::vector<QString>& observed, const AbsoluteIOVariables& variables) {
    return std::any_of(observed.begin(), observed.end(),
                       [&](const QString& n) { return findCanonicalName(variables, n) != variables.constEnd(); });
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
    // Throws before anything is kept. The state is written only on this
    // queue, so reading it here needs no lock.
    auto info = AbsoluteMessages::decode(json, state_.info ? &*state_.info : nullptr);
    {
        std::lock_guard lock(mutex_);
        if (state_.info == info) return;
    }
    applyInfo(std::move(info));
}

void AbsoluteConnectionHandler::applyInfo(AbsoluteInfo info) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    auto& previous = state_.cue;
    auto cue = AbsoluteCueProvider::make(info, previous ? &*previous : nullptr, now);
    // The previous cue is replaced below, so the transition takes it whole.
    if (previous && !previous->sameReceivedTimes(cue))
        state_.previousTransition = AbsoluteCueTransition{std::move(*previous), now};
    state_.cue = std::move(cue);
    state_.info = std::move(info);
    cuePending_ = true;
    ioPending_ = true;
}

void AbsoluteConnectionHandler::finishBurst() { flushPushes(); }

void AbsoluteConnectionHandler::flushPushes() {
    if (!cuePending_ && !ioPending_) return;
    // Only what is handed on is copied, once a burst.
    std::optional<AbsoluteCueProvider> cue;
    std::vector<AbsoluteIOVariable> variables;
    {
        std::lock_guard lock(mutex_);
        if (cuePending_) cue = state_.cue;
        if (ioPending_ && state_.info && state_.info->io) variables = *state_.info->io;
    }
    if (cue) pushCue(*cue);
    if (ioPending_) pushIOVariables(variables);
    cuePending_ = false;
    ioPending_ = false;
}

void AbsoluteConnectionHandler::refreshWidgets() {
    auto current = state();
    if (current.cue) pushTransition(*current.cue, current.previousTransition);
    if (current.info) {
        applyInfo(std::move(*current.info));
        flushPushes();
    }
}

void AbsoluteConnectionHandler::pushCue(const AbsoluteCueProvider& cue) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel() || cue.playbacks.empty()) return;
    widgetTurns().postToFeeds<WidgetAbsoluteCueHandler>(feeds, connectionId(), [cue](const auto& handler) {
        if (observesAny(handler->observedPlaybacks(), cue)) handler->update(cue);
    });
}

void AbsoluteConnectionHandler::pushIOVariables(const std::vector<AbsoluteIOVariable>& list) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel() || list.empty()) return;
    // A name given twice keeps its last value.
    AbsoluteIOVariables variables;
    variables.reserve(qsizetype(list.size()));
    for (const auto& variable : list) variables.insert(variable.name, variable);
    widgetTurns().postToFeeds<WidgetAbsoluteIOHandler>(feeds, connectionId(), [variables](const auto& handler) {
        if (observesAny(handler->observedVariableNames(), variables)) handler->update(variables);
    });
}

void AbsoluteConnectionHandler::pushTransition(const AbsoluteCueProvider& cue,
                                               const std::optional<AbsoluteCueTransition>& transition) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel() || cue.playbacks.empty()) return;
    widgetTurns().postToFeeds<WidgetAbsoluteElapsedHandler>(feeds, connectionId(), [cue, transition](const auto& handler) {
        if (observesAny(handler->observedPlaybacks(), cue)) handler->update(cue, transition);
    });
}

} // namespace kestrin
