#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/cuefeed/CueFeedHandlerOf.h"
#include "families/prg/model/PRGConnection.h"
#include "families/prg/model/PRGPacket.h"
#include "families/prg/model/WidgetPRGHandlers.h"

#include <memory>
#include <mutex>
#include <optional>

namespace kestrin {

class ConnectionWidgetFeeds;

// The live half of a PRG connection: the shared cue-feed transport on the
// port of the console number, the last datagram taken, the cue handed to the
// PRG widgets and the last change of cue number for the elapsed widgets.
// Any sender on the port is heard; a datagram that does not decode is
// dropped, counted and logged at a limited rate, and what the widgets show
// stays as it was.
//
// Threads: the transport's, main thread for the operations. Datagrams are
// read on the class queue "app.kestrinhq.Kestrin.PRGConnectionHandler"
// (shared by every PRG handler), where the cue state is written; a mutex
// lets other threads read a copy. Widgets are fed copies on the widget
// handler queue.
class PRGConnectionHandler : public CueFeedHandlerOf<PRGConnectionHandler, PRGConnection> {
public:
    static constexpr const char* queueLabel = QueueLabels::prgConnectionHandler;

    // On the class queue: when the cue arrived and how long the previous
    // one stood to the elapsed widgets, then the cue again to every widget.
    void refreshWidgets() override;

    struct State {
        std::optional<PRGInfo> info;
        std::optional<PRGCueProvider> cue;
        std::optional<PRGCueTransition> previousTransition;
    };
    // A copy; any thread.
    State state() const;

    PRGConnectionHandler(const std::shared_ptr<PRGConnection>& connection, NetworkModel* model,
                         std::shared_ptr<ConnectionWidgetFeeds> feeds);

protected:
    void readDatagram(std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender) override;

private:
    void apply(const PRGInfo& info, PRGTime now);
    void deliver(const PRGCueProvider& cue) const;

    mutable std::mutex mutex_;
    State state_;
};

} // namespace kestrin
