#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/cuefeed/CueFeedHandlerOf.h"
#include "families/showmotion/model/ShowMotionConnection.h"
#include "families/showmotion/model/ShowMotionMessages.h"
#include "families/showmotion/model/WidgetShowMotionHandlers.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace kestrin {

class ConnectionWidgetFeeds;

// The live half of a ShowMotion connection: the shared JSON cue-feed
// transport, the last datagram taken, the latest cue among the observed
// states, the running or completed cue the elapsed widgets time and its last
// change.
//
// Threads: the transport's, main thread for the operations. Datagrams are
// read on the class queue "app.kestrinhq.Kestrin.ShowMotionConnectionHandler"
// (shared by every ShowMotion handler), where the cue state is written; a
// mutex lets other threads read a copy. Widgets are fed copies on the widget
// handler queue.
class ShowMotionConnectionHandler : public CueFeedHandlerOf<ShowMotionConnectionHandler, ShowMotionConnection> {
public:
    static constexpr const char* queueLabel = QueueLabels::showMotionConnectionHandler;

    // On the class queue: the elapsed state to the elapsed widgets, then the
    // last datagram once more under the observed states in force.
    void refreshWidgets() override;
    // The group (joined again when it changed) and the observed states.
    void pushSettings(const Connection& edited) override;
    // Queued on the class queue; a different set refreshes the widgets.
    void setObservedCueStates(const std::set<ShowMotionPlayback::State>& states);

    struct State {
        std::set<ShowMotionPlayback::State> observedCueStates;
        std::optional<ShowMotionInfo> info;
        std::optional<ShowMotionCue> latestCue;
        std::optional<ShowMotionCue> latestElapsedCue;
        std::optional<ShowMotionCueTransition> previousTransition;
    };
    // A copy; any thread.
    State state() const;

    ShowMotionConnectionHandler(const std::shared_ptr<ShowMotionConnection>& connection, NetworkModel* model,
                                std::shared_ptr<ConnectionWidgetFeeds> feeds);

protected:
    void applyDatagram(const CueFeedDatagram::Value& json) override;

private:
    void updateCue(const ShowMotionPlayback& playback);
    void deliverCue(const std::optional<ShowMotionCue>& cue, const std::optional<ShowMotionCue>& elapsed) const;

    mutable std::mutex mutex_;
    State state_;
};

} // namespace kestrin
