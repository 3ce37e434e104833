#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/automation/AutomationConnectionHandler.h"
#include "models/network/cuefeed/CueFeedHandlerOf.h"
#include "families/psn/model/PSNConnection.h"
#include "families/psn/model/WidgetPSNHandlers.h"

#include <memory>
#include <vector>

namespace kestrin {

class ConnectionWidgetFeeds;

// The live half of a PosiStageNet input: the shared datagram transport (one
// socket on the port, the group joined on the chosen interface), each
// datagram parsed in the connection's units into the tracked-point store,
// and the points that changed handed to the PSN widgets of the connection.
//
// Hostile input: a datagram that does not parse, or a point with a NaN or
// infinite coordinate, is dropped and counted and logged at a limited rate;
// the store refuses new points beyond its capacity.
//
// Threads: the network model drives the operations on the main thread;
// datagrams, the units and the store live on the class queue
// "app.kestrinhq.Kestrin.PSNConnectionHandler" (shared by every PSN handler).
class PSNConnectionHandler : public CueFeedHandlerOf<PSNConnectionHandler, PSNConnection>,
                             public AutomationConnectionHandler {
public:
    static constexpr const char* queueLabel = QueueLabels::psnConnectionHandler;
    // A thread of its own: every datagram wakes it, and a pool hop would cost more than the reading.
    static constexpr SerialQueue::Kind queueKind = SerialQueue::Kind::ownThread;

    PSNConnectionHandler(const std::shared_ptr<PSNConnection>& connection, NetworkModel* model,
                         std::shared_ptr<ConnectionWidgetFeeds> feeds);

    AutomationConnectionInput& automationInput() override { return *automationInput_; }

    void stop() override;
    // The group, then the units.
    void pushSettings(const Connection& edited) override;
    // Queued on the class queue; datagrams read after it use the new units.
    void setSourceUnits(AutoPoint::SourcePositionUnits position, AutoPoint::SourceRotationUnits rotation);
    // On the class queue: every stored point to the widgets.
    void refreshWidgets() override;

protected:
    void readDatagram(std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender) override;
    void finishBurst() override;

private:
    friend class CueFeedHandlerOf<PSNConnectionHandler, PSNConnection>;
    // Once a shared owner holds it: the automation input reports to it.
    void madeShared();
    // Hands the store's marked points to the widget queue when due.
    void deliver();

    const std::unique_ptr<AutomationConnectionInput> automationInput_;
    // On the class queue.
    AutoPoint::SourcePositionUnits positionUnits_ = AutoPoint::SourcePositionUnits::meters;
    AutoPoint::SourceRotationUnits rotationUnits_ = AutoPoint::SourceRotationUnits::radians;
    std::uint64_t nonFiniteSeen_ = 0;
    std::uint64_t overCapacitySeen_ = 0;
    // On the widget handler queue.
    FeedList<WidgetPSNHandler> boundWidgets_;
};

} // namespace kestrin
