/*
 * Turns the datagrams of one STS connection into cue state and passes it on to the widgets.
 * readDatagram picks the path by the method: JSON goes through takeInfo and track, plain text
 * through takeText, and both note in pending_ what has to be sent. finishBurst then makes one
 * delivery for the burst, while refreshOnQueue resends from the kept state. The mutex guards
 * state_, which other threads may copy; pending_ stays on the class queue and needs no lock.
 */
#include "families/sts/model/STSConnectionHandler.h"

#include "families/sts/model/STSLog.h"
#include "models/network/NetworkModel.h"
#include "models/network/cuefeed/PlaybackCueFeeds.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

#include <utility>
#include <vector>

namespace kestrin {

STSConnectionHandler::STSConnectionHandler(const std::shared_ptr<STSConnection>& connection, NetworkModel* model,
                                           std::shared_ptr<ConnectionWidgetFeeds> feeds)
    : CueFeedHandlerOf(connection, model, std::move(feeds), Reception::portOnly) {
    // Without a connection the state keeps its defaults: JSON and an empty set of observed states.
    if (!connection) return;
    state_.method = connection->method();
    state_.observedCueStates = connection->observeStates();
}

STSConnectionHandler::State STSConnectionHandler::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void STSConnectionHandler::pushSettings(const Connection& edited) {
    CueFeedConnectionHandler::pushSettings(edited);
    const auto connection = ownConnection(edited);
    if (!connection) return;
    setMethod(connection->method());
    setObservedCueStates(connection->observeStates());
}

void STSConnectionHandler::setMethod(STSConnection::Method method) {
    // The method is captured by value because the job runs later; datagrams read after it are
    // decoded the new way.
    onQueue([method](STSConnectionHandler& self) { assignLocked(self.mutex_, self.state_.method, method); });
}

void STSConnectionHandler::setObservedCueStates(const std::set<STSCue::State>& states) {
    onQueue([states](STSConnectionHandler& self) {
        // The refresh locks the mutex itself, so it must come after assignLocked has released it;
        // an unchanged set causes no refresh.
        if (assignLocked(self.mutex_, self.state_.observedCueStates, states)) self.refreshOnQueue();
    });
}

void STSConnectionHandler::readDatagram(std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender) {
    STSConnection::Method method;
    {
        // The method alone: a copy of the whole state would cost every datagram of a flood.
        std::lock_guard lock(mutex_);
        method = state_.method;
    }
    if (method == STSConnection::Method::ascii) {
        takeText(STSMessages::decodeText(datagram));
        return;
    }
    // Decoding finishes before anything is stored, so a refused datagram leaves state_ and
    // pending_ untouched. Only RefusedError is caught here; another exception leaves this method.
    try {
        takeInfo(STSMessages::decodeDatagram(datagram));
    } catch (const CueFeedDatagram::RefusedError& error) {
        refuseDatagram(CueFeedDatagram::refusalText(error.refusal()), error.what(), sender);
        handleError(error);
    }
}

void STSConnectionHandler::handleError(const std::exception& error) {
    const auto* server = dynamic_cast<const UDPServerException*>(&error);
    if (!server) return;
    std::string text;
    switch (server->error()) {
    case UDPServerError::isNotBound: text = "The UDP servers socket is not bound"; break;
    case UDPServerError::multicastGroupNotJoined: text = "The UDP server is not joined to this multicast group"; break;
    case UDPServerError::couldNotJoin: text = "The UDP server could not join multicast group " + server->multicastGroup(); break;
    }
    // Only the last text is kept for the comparison: the sequence A, A, B, A logs A, B and A.
    if (errorMessage_ == text) return;
    Log::stsParseFailed(text);
    errorMessage_ = std::move(text);
}

void STSConnectionHandler::takeInfo(STSInfo info) {
    {
        std::lock_guard lock(mutex_);
        // A repeat of the last message ends here, with no tracking and nothing marked for sending.
        // The block then closes to free the mutex, which track locks again and which is not
        // recursive.
        if (state_.info == info) return;
    }
    // Has to come before the move below, after which info no longer holds the table.
    track(info.playback);
    std::lock_guard lock(mutex_);
    // Moved in: the texts a reader still holds are let go by their own count.
    state_.info = std::move(info);
    pending_ = Pending::byPlayback;
}

void STSConnectionHandler::takeText(const QString& text) {
    // Plain text names no playback, number or state, so those stay empty and the whole text
    // becomes the label.
    STSCueProvider cue{std::nullopt, std::nullopt, std::chrono::steady_clock::now(), text, std::nullopt};
    std::lock_guard lock(mutex_);
    auto& tracking = state_.tracking;
    if (tracking.latestCue && *tracking.latestCue == cue) return;
    // Recorded before latestCue is overwritten, since it needs the outgoing cue. With arrivals at
    // 10 s and 25 s it holds the two times that bound the outgoing cue's run. The first text has
    // no predecessor and records nothing.
    if (tracking.latestCue && tracking.latestCue->received != cue.received)
        state_.latestCuePreviousTransition = STSCueTransition{*tracking.latestCue, cue.received};
    // The JSON cues stand aside: only the shared latest cue and list move.
    tracking.latestCue = std::move(cue);
    tracking.cues.clear();
    // Only a mark is set here: ten different texts in one burst lead to one send, of the tenth.
    pending_ = Pending::toEveryone;
}

void STSConnectionHandler::track(const STSPlayback& table) {
    std::vector<STSCueProvider> rows;
    rows.reserve(table.playbacks.size());
    // The arrival time is left empty in each row; process is given a single time for the whole
    // table instead.
    for (const auto& [name, cue] : table.playbacks) rows.push_back({name, cue.number, {}, cue.label, cue.state});
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    const auto observed = state_.observedCueStates;
    // The first test picks the observed cues, and a cue without a state never passes it. The
    // second tells process which cues are started.
    state_.tracking.process(
        rows, [&](const STSCueProvider& cue) { return cue.state && observed.count(*cue.state) > 0; },
        [](const STSCueProvider& cue) { return cue.state == STSCue::State::started; }, now);
}

void STSConnectionHandler::finishBurst() {
    // Reads and clears the mark in one step, so a burst that changes nothing sends nothing.
    const auto pending = std::exchange(pending_, Pending::none);
    if (pending == Pending::none) return;
    // The sends work from a copy, with the mutex already released.
    const auto current = state();
    if (pending == Pending::byPlayback)
        deliverCues(current.tracking);
    else if (current.tracking.latestCue)
        sendLatestCue(*current.tracking.latestCue);
}

void STSConnectionHandler::refreshWidgets() { refreshOnQueue(); }

void STSConnectionHandler::refreshOnQueue() {
    const auto current = state();
    // The refresh sends the newest state itself, so a mark left standing would make finishBurst
    // send it again.
    pending_ = Pending::none;
    if (current.method == STSConnection::Method::ascii) {
        const auto& latest = current.tracking.latestCue;
        if (!latest) return;
        // The count starts at the text's arrival; the previous time stays empty until takeText has
        // recorded a transition.
        STSElapsedHistory history{latest->received, std::nullopt, std::nullopt, std::nullopt};
        if (current.latestCuePreviousTransition)
            history.previousTime = current.latestCuePreviousTransition->previousDuration();
        deliverHistories({{std::nullopt, history}}, false);
        sendLatestCue(*latest);
        return;
    }
    // Sent from the copy taken above, before the table is tracked again.
    deliverHistories(current.tracking.elapsedHistories(), true);
    if (!current.info) return;
    // The last table is tracked once more because the observed set may have changed since it
    // arrived. The state is then read afresh, as the copy in current predates this call.
    track(current.info->playback);
    deliverCues(state().tracking);
}

void STSConnectionHandler::deliverCues(const Tracking& tracking) const {
    if (feeds_ && networkModel())
        // An elapsed widget of a playback whose cue is not observed is left as it is.
        deliverPlaybackCues<WidgetSTSCueHandler, WidgetSTSElapsedHandler>(widgetTurns(), feeds_, connectionId(), tracking,
                                                                          ElapsedFeed::observedPlaybacksOnly);
}

void STSConnectionHandler::sendLatestCue(const STSCueProvider& cue) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel()) return;
    // The cue is captured by value, so the posted job does not depend on this handler's state.
    widgetTurns().postToFeeds<WidgetSTSCueHandler>(feeds, connectionId(), [cue](const auto& handler) { handler->update(cue); });
}

void STSConnectionHandler::deliverHistories(
    std::vector<std::pair<std::optional<QString>, STSElapsedHistory>> histories, bool byPlayback) const {
    // Without feeds or a network model nothing is posted.
    if (feeds_ && networkModel())
        deliverPlaybackHistories<WidgetSTSElapsedHandler>(widgetTurns(), feeds_, connectionId(), std::move(histories),
                                                          byPlayback);
}

} // namespace kestrin
