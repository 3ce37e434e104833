#include "families/emtech/model/EmtechConnectionHandler.h"

#include "foundation/TextHelpers.h"
#include "models/network/NetworkModel.h"

#include <algorithm>

namespace kestrin {

namespace {
// The cue a cue or elapsed widget is given: its player's, or the latest.
const EmtechCue* pick(const WidgetEmtechCueData& data, const std::vector<EmtechCue>& list,
                      const std::optional<EmtechCue>& latest) {
    if (data.observePlaybacks == WidgetEmtechObservePlaybacks::all) return latest ? &*latest : nullptr;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const EmtechCue& cue) { return cue.playback == data.playback; });
    return it == list.end() ? nullptr : &*it;
}

bool seedFits(const WidgetEmtechCueData& data, const EmtechElapsedSeed& seed) {
    if (!seed.player) return data.observePlaybacks == WidgetEmtechObservePlaybacks::all;
    return data.observePlaybacks == WidgetEmtechObservePlaybacks::playback && data.playback == *seed.player;
}
} // namespace

EmtechConnectionHandler::EmtechConnectionHandler(const std::shared_ptr<EmtechConnection>& connection,
                                                 NetworkModel* model, std::shared_ptr<ConnectionWidgetFeeds> feeds)
    : CueFeedHandlerOf(connection, model, std::move(feeds)) {
    if (connection) records_.observedStates = connection->observeStates();
}

EmtechCueRecords EmtechConnectionHandler::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

void EmtechConnectionHandler::pushSettings(const Connection& edited) {
    CueFeedConnectionHandler::pushSettings(edited);
    if (const auto connection = ownConnection(edited)) setObservedCueStates(connection->observeStates());
}

void EmtechConnectionHandler::setObservedCueStates(const EmtechObservedStates& states) {
    onQueue([states](EmtechConnectionHandler& self) {
        if (assignLocked(self.mutex_, self.records_.observedStates, states)) self.refreshWidgets();
    });
}

void EmtechConnectionHandler::applyDatagram(const CueFeedDatagram::Value& json) {
    // Throws before anything is kept.
    const auto info = EmtechMessages::decode(json);
    {
        std::lock_guard lock(mutex_);
        if (records_.info == info) return;
    }
    processAndQueue(&info);
    std::lock_guard lock(mutex_);
    records_.info = info;
}

void EmtechConnectionHandler::processAndQueue(const EmtechInfo* info) {
    EmtechCueRecords::Result result;
    {
        std::lock_guard lock(mutex_);
        result = records_.process(info, std::chrono::steady_clock::now());
    }
    if (result.cues) pendingCues_ = std::move(result.cues);
    if (result.axes) pendingAxes_ = std::move(result.axes);
}

void EmtechConnectionHandler::finishBurst() { flush(); }

void EmtechConnectionHandler::flush() {
    if (pendingCues_) deliverCues(*pendingCues_);
    if (pendingAxes_) deliverAxes(*pendingAxes_);
    pendingCues_.reset();
    pendingAxes_.reset();
}

void EmtechConnectionHandler::refreshWidgets() {
    deliverSeeds(records().refreshSeeds());
    processAndQueue(nullptr);
    flush();
}

void EmtechConnectionHandler::deliverCues(const EmtechCueDelivery& delivery) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel()) return;
    widgetTurns().post(*feeds->queue(), [feeds, connectionId = connectionId(), delivery] {
        // Every handler is picked for first, then all are fed.
        std::vector<std::pair<std::shared_ptr<WidgetEmtechCueHandler>, EmtechCue>> picked;
        for (const auto& feed : feeds->feeds(connectionId)) {
            if (auto elapsed = std::dynamic_pointer_cast<WidgetEmtechElapsedHandler>(feed)) {
                if (const auto* cue = pick(elapsed->emtechData(), delivery.elapsedCues, delivery.latestElapsedCue))
                    picked.emplace_back(elapsed, *cue);
            } else if (auto handler = std::dynamic_pointer_cast<WidgetEmtechCueHandler>(feed)) {
                if (const auto* cue = pick(handler->emtechData(), delivery.cues, delivery.latestCue))
                    picked.emplace_back(handler, *cue);
            }
        }
        for (const auto& [handler, cue] : picked) handler->update(cue);
    });
}

void EmtechConnectionHandler::deliverAxes(const EmtechAxes& axes) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel() || axes.isEmpty()) return;
    widgetTurns().postToFeeds<WidgetEmtechIOHandler>(feeds, connectionId(), [axes](const auto& handler) {
        const auto names = handler->observedAxisNames();
        // The widget's lookup: a name in another canonical form is the same name.
        if (std::any_of(names.begin(), names.end(),
                        [&](const QString& n) { return findCanonicalName(axes, n) != axes.constEnd(); }))
            handler->update(axes);
    });
}

void EmtechConnectionHandler::deliverSeeds(const std::vector<EmtechElapsedSeed>& seeds) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel() || seeds.empty()) return;
    widgetTurns().postToFeeds<WidgetEmtechElapsedHandler>(feeds, connectionId(), [seeds](const auto& handler) {
        const auto data = handler->emtechData();
        for (const auto& seed : seeds)
            if (seedFits(data, seed)) handler->seed(seed);
    });
}

} // namespace kestrin
