#include "families/psn/model/PSNConnectionHandler.h"

#include "models/network/NetworkModel.h"
#include "families/psn/model/PSNMessages.h"

#include <chrono>
#include <utility>

namespace kestrin {

void PSNConnectionHandler::madeShared() { automationInput_->setHandler(weakSelf_.lock()); }

PSNConnectionHandler::PSNConnectionHandler(const std::shared_ptr<PSNConnection>& connection, NetworkModel* model,
                                           std::shared_ptr<ConnectionWidgetFeeds> feeds)
    : CueFeedHandlerOf(connection, model, std::move(feeds)),
      automationInput_(std::make_unique<AutomationConnectionInput>(true, queue())) {
    // Trackers may come a thousand times a second; the widgets read them once a frame.
    udpServer().setBurstSpacing(WidgetTurnPacing::fastestBurstSpacing);
    if (!connection) return;
    positionUnits_ = connection->sourcePositionUnits();
    rotationUnits_ = connection->sourceRotationUnits();
}

void PSNConnectionHandler::stop() {
    CueFeedConnectionHandler::stop();
    onQueue([](PSNConnectionHandler& self) { self.automationInput_->clear(); });
}

void PSNConnectionHandler::pushSettings(const Connection& edited) {
    CueFeedConnectionHandler::pushSettings(edited);
    if (const auto connection = ownConnection(edited))
        setSourceUnits(connection->sourcePositionUnits(), connection->sourceRotationUnits());
}

void PSNConnectionHandler::setSourceUnits(AutoPoint::SourcePositionUnits position,
                                          AutoPoint::SourceRotationUnits rotation) {
    onQueue([position, rotation](PSNConnectionHandler& self) {
        self.positionUnits_ = position;
        self.rotationUnits_ = rotation;
    });
}

void PSNConnectionHandler::readDatagram(std::span<const std::uint8_t> datagram,
                                        const asio::ip::udp::endpoint& sender) {
    // The main thread hears of the whole burst once, in finishBurst.
    automationInput_->holdPublication();
    automationInput_->expectNumberedBatch();
    // The trackers go from the datagram straight into the store, by number.
    auto located = psn::locatePacket(datagram);
    bool changed = false;
    if (const auto* error = std::get_if<psn::PSNError>(&located)) {
        refuseDatagram("not a PosiStageNet packet", error->description(), sender);
        return;
    }
    if (const auto* list = std::get_if<psn::TrackerList>(&located)) {
        auto batch = automationInput_->numberedBatch(std::chrono::system_clock::now());
        batch.addEach([&](auto& add) __attribute__((always_inline)) {
            psn::readTrackers(datagram, *list, positionUnits_, rotationUnits_, add);
        });
        changed = bool(batch.finish());
    } else if (auto* infos = std::get_if<std::vector<AutoPointInfo>>(&located)) {
        changed = bool(automationInput_->applyPointInfo(*infos));
    }
    // Points the store refused: counted there, told here at a limited rate.
    const auto nonFinite = automationInput_->refusedNonFiniteCount();
    if (nonFinite != nonFiniteSeen_) {
        refuseDatagram("non-finite coordinates", std::to_string(nonFinite - nonFiniteSeen_) + " points refused", sender);
        nonFiniteSeen_ = nonFinite;
    }
    const auto overCapacity = automationInput_->refusedOverCapacityCount();
    if (overCapacity != overCapacitySeen_) {
        refuseDatagram("too many points", std::to_string(overCapacity - overCapacitySeen_) + " new points refused",
                       sender);
        overCapacitySeen_ = overCapacity;
    }
    if (changed) deliver();
}

void PSNConnectionHandler::finishBurst() {
    automationInput_->releasePublication();
    // The pictures' rate may have changed since the last burst.
    if (feeds_) udpServer().setBurstSpacing(WidgetTurnPacing::burstSpacing(*feeds_));
}

void PSNConnectionHandler::refreshWidgets() {
    automationInput_->markAllForWidgets();
    deliver();
}

void PSNConnectionHandler::deliver() {
    if (networkModel()) deliverAutoPoints<WidgetPSNHandler>(feeds_, connectionId(), *automationInput_, boundWidgets_);
}

} // namespace kestrin
