#include "families/prg/model/PRGConnectionHandler.h"

#include "models/network/NetworkModel.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

namespace kestrin {

PRGConnectionHandler::PRGConnectionHandler(const std::shared_ptr<PRGConnection>& connection, NetworkModel* model,
                                           std::shared_ptr<ConnectionWidgetFeeds> feeds)
    : CueFeedHandlerOf(connection, model, std::move(feeds)) {}

PRGConnectionHandler::State PRGConnectionHandler::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void PRGConnectionHandler::readDatagram(std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender) {
    const auto decoded = PRGPacket::decode(datagram);
    if (const auto* error = std::get_if<PRGError>(&decoded)) {
        refuseDatagram(CueFeedDatagram::refusalText(CueFeedDatagram::Refusal::wrongShape),
                       error->text().toStdString(), sender);
        return;
    }
    apply(std::get<PRGInfo>(decoded), std::chrono::steady_clock::now());
}

void PRGConnectionHandler::apply(const PRGInfo& info, PRGTime now) {
    std::optional<PRGCueProvider> delivered;
    {
        std::lock_guard lock(mutex_);
        if (state_.info == info) return;
        const bool holdToRun = info.systemOptions.holdToRun();
        PRGCueProvider next{info.cue.number, now, info.cue.description, holdToRun};
        if (!state_.info || !state_.cue) {
            delivered = next;
        } else if (info.cue == state_.info->cue) {
            // The same cue: something else changed (hold to run, say); its time stands.
            next.received = state_.cue->received;
            delivered = next;
        } else if (info.cue.number != state_.info->cue.number) {
            state_.previousTransition = PRGCueTransition{*state_.cue, now};
            delivered = next;
        }
        // A new conditional or description under the same number is only
        // remembered: it reaches the widgets with the next delivery.
        if (delivered) state_.cue = delivered;
        state_.info = info;
    }
    if (delivered) deliver(*delivered);
}

void PRGConnectionHandler::refreshWidgets() {
    const auto current = state();
    const auto feeds = feeds_;
    if (!feeds || !networkModel()) return;
    std::optional<PRGTime> received;
    if (current.cue) received = current.cue->received;
    std::optional<double> elapsed;
    if (const auto& transition = current.previousTransition)
        elapsed = std::chrono::duration<double>(transition->transitionedAt - transition->previousCue.received).count();
    if (received || elapsed) {
        widgetTurns().postToFeeds<WidgetPRGElapsedHandler>(feeds, connectionId(), [received, elapsed](const auto& handler) {
            handler->setElapsed(received, elapsed);
        });
    }
    if (current.cue) deliver(*current.cue);
}

void PRGConnectionHandler::deliver(const PRGCueProvider& cue) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel()) return;
    widgetTurns().postToFeeds<WidgetPRGCueHandler>(feeds, connectionId(), [cue](const auto& handler) { handler->update(cue); });
}

} // namespace kestrin
