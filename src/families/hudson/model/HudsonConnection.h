#pragma once

#include "foundation/StoredJson.h"
#include "families/hudson/model/HudsonMessages.h"
#include "models/network/DescribedConnection.h"
#include "models/network/cuefeed/CueFeedStatesConnection.h"

#include <memory>
#include <set>

namespace kestrin {

template <class C>
class ConnectionFields;

// The settings of one Hudson show controller feed: the multicast group
// (hostname) and port its JSON datagrams arrive on, the interface the group
// is joined on, and the cue states the Hudson widgets follow. The four flags
// are views of the observed set, so they always agree with it. Main thread,
// as every connection. Make one with makeHudsonConnection (or decode), which
// links the status record back.
class HudsonConnection : public DescribedConnection<HudsonConnection, CueFeedStatesConnectionOf<HudsonCue::State>> {
public:
    static constexpr const char* storedName = "hudsonConnections";
    using State = HudsonCue::State;
    static constexpr const char* defaultHostname = "236.11.11.11";
    static constexpr std::int64_t defaultPort = 54545;
    static const std::set<State>& defaultObserveStates() {
        static const std::set<State> states{State::running, State::stopped, State::completed};
        return states;
    }

    HudsonConnection();
    ConnectionKind kind() const override { return ConnectionKind::hudson; }

    bool observeStateLoaded() const { return observes(State::loaded); }
    bool observeStateRunning() const { return observes(State::running); }
    bool observeStateStopped() const { return observes(State::stopped); }
    bool observeStateCompleted() const { return observes(State::completed); }
    // Each adds or removes its state and hands the edit to the document.
    void setObserveStateLoaded(bool on) { setObserves(State::loaded, on); }
    void setObserveStateRunning(bool on) { setObserves(State::running, on); }
    void setObserveStateStopped(bool on) { setObserves(State::stopped, on); }
    void setObserveStateCompleted(bool on) { setObserves(State::completed, on); }

    // The stored object: "id", "name", "enabled", "interface", "hostname",
    // "port", "observeStates" (state numbers; others are dropped, repeats collapse).
    // Throws StoredValueError when a key is missing or mistyped; a port
    // outside 1 to 65535 is kept as stored (the handler will not start).
    static const ConnectionFields<HudsonConnection>& fields();
};

std::shared_ptr<HudsonConnection> makeHudsonConnection();

} // namespace kestrin
