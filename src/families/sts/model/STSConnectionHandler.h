#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/cuefeed/CueFeedHandlerOf.h"
#include "models/network/cuefeed/PlaybackCueTracking.h"
#include "families/sts/model/STSConnection.h"
#include "families/sts/model/WidgetSTSHandlers.h"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace kestrin {

class ConnectionWidgetFeeds;

// The live half of an STS connection: the shared cue-feed transport on the
// connection's port (no group, every interface), the message method in
// force, the last JSON datagram taken, the cue tracking of its playbacks and
// the last change of the plain-text cue. Any sender on the port is heard
// (the protocol names none); a JSON datagram that does not decode is
// dropped, counted and logged at a limited rate, and what the widgets show
// stays as it was. A plain-text datagram is never refused.
//
// Threads: the transport's, main thread for the operations. Datagrams are
// read on the class queue "app.kestrinhq.Kestrin.STSConnectionHandler"
// (shared by every STS handler), where the method, the states and the cues
// are written; a mutex lets other threads read a copy. Widgets are fed
// copies on the widget handler queue, once per burst of datagrams with the
// newest cues.
class STSConnectionHandler : public CueFeedHandlerOf<STSConnectionHandler, STSConnection> {
public:
    using Tracking = PlaybackCueTracking<STSCueProvider>;
    static constexpr const char* queueLabel = QueueLabels::stsConnectionHandler;

    // On the class queue, in the method in force: the elapsed histories to
    // the elapsed widgets, then the cues again.
    void refreshWidgets() override;
    // The method and the observed cue states.
    void pushSettings(const Connection& edited) override;
    // Queued on the class queue; nothing else changes.
    void setMethod(STSConnection::Method method);
    // Queued on the class queue; a different set refreshes the widgets.
    void setObservedCueStates(const std::set<STSCue::State>& states);

    struct State {
        STSConnection::Method method = STSConnection::Method::json;
        std::set<STSCue::State> observedCueStates;
        std::optional<STSInfo> info;
        Tracking tracking;
        // The last change of the plain-text cue.
        std::optional<STSCueTransition> latestCuePreviousTransition;
    };
    // A copy; any thread.
    State state() const;

    // On the class queue: an error of the UDP server is logged once per
    // distinct text; any other error (a datagram that does not decode) is
    // left to the count of refused datagrams.
    void handleError(const std::exception& error);

    STSConnectionHandler(const std::shared_ptr<STSConnection>& connection, NetworkModel* model,
                         std::shared_ptr<ConnectionWidgetFeeds> feeds);

protected:
    void readDatagram(std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender) override;
    void finishBurst() override;

private:
    enum class Pending { none, byPlayback, toEveryone };

    void takeInfo(STSInfo info);
    void takeText(const QString& text);
    void track(const STSPlayback& table);
    void refreshOnQueue();
    void deliverCues(const Tracking& tracking) const;
    void sendLatestCue(const STSCueProvider& cue) const;
    void deliverHistories(std::vector<std::pair<std::optional<QString>, STSElapsedHistory>> histories,
                          bool byPlayback) const;

    mutable std::mutex mutex_;
    State state_;
    // On the class queue: what the burst changed and is not yet handed on.
    Pending pending_ = Pending::none;
    // On the class queue: the text of the last UDP server error logged.
    std::optional<std::string> errorMessage_;
};

} // namespace kestrin
