#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "families/hudson/model/HudsonConnection.h"
#include "families/hudson/model/HudsonCueTracking.h"
#include "models/network/cuefeed/CueFeedHandlerOf.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace kestrin {

class ConnectionWidgetFeeds;

// The live half of a Hudson connection: the shared cue-feed transport, the
// playback table merged from every datagram (a playback once reported is
// kept with its last cue), and the cue tracking that decides what the
// Hudson widgets bound to the connection show.
//
// Threads: the transport's, main thread for the operations. Datagrams are
// read on the class queue "app.kestrinhq.Kestrin.HudsonConnectionHandler"
// (shared by every Hudson handler), where the table and the tracking are
// written; a mutex lets other threads read a copy. Widgets are fed copies on
// the widget handler queue, once per burst of datagrams with the newest
// cues, so a flood of changing datagrams costs the widgets one update per
// wake-up of the socket.
class HudsonConnectionHandler : public CueFeedHandlerOf<HudsonConnectionHandler, HudsonConnection> {
public:
    static constexpr const char* queueLabel = QueueLabels::hudsonConnectionHandler;

    // On the class queue: the elapsed histories to the elapsed widgets, then
    // the merged table once more through the tracking, whose cues follow.
    void refreshWidgets() override;
    // The group (joined again when it changed) and the observed cue states.
    void pushSettings(const Connection& edited) override;
    // Queued on the class queue; a different set refreshes the widgets.
    void setObservedCueStates(const std::set<HudsonCue::State>& states);

    struct State {
        std::optional<HudsonInfo> info;
        std::set<HudsonCue::State> observedCueStates;
        HudsonCueTracking tracking;
    };
    // A copy; any thread.
    State state() const;

    HudsonConnectionHandler(const std::shared_ptr<HudsonConnection>& connection, NetworkModel* model,
                            std::shared_ptr<ConnectionWidgetFeeds> feeds);

protected:
    void applyDatagram(const CueFeedDatagram::Value& json) override;
    void finishBurst() override;

private:
    void refreshOnQueue();
    void track(const HudsonPlayback& table);
    void deliverCues(const HudsonCueTracking& tracking) const;
    void deliverHistories(const HudsonCueTracking& tracking) const;

    mutable std::mutex mutex_;
    State state_;
    // On the class queue: the burst changed the cues and they are not yet handed on.
    bool cuesPending_ = false;
};

} // namespace kestrin
