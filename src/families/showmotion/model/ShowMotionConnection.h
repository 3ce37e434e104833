#pragma once

#include "foundation/StoredJson.h"
#include "families/showmotion/model/ShowMotionPlayback.h"
#include "models/network/DescribedConnection.h"
#include "models/network/cuefeed/CueFeedStatesConnection.h"

#include <memory>
#include <set>

namespace kestrin {

template <class C>
class ConnectionFields;

// The settings of one ShowMotion automation feed: the multicast group
// (hostname) and port its JSON datagrams arrive on, the interface the group
// is joined on, and the playback states the ShowMotion widgets follow. The
// four flags are views of the observed set, so they always agree with it.
// Main thread, as every connection. Make one with makeShowMotionConnection
// (or decode), which links the status record back.
class ShowMotionConnection
    : public DescribedConnection<ShowMotionConnection, CueFeedStatesConnectionOf<ShowMotionPlayback::State>> {
public:
    static constexpr const char* storedName = "showMotionConnections";
    using State = ShowMotionPlayback::State;
    static constexpr const char* defaultHostname = "236.12.12.12";
    static constexpr std::int64_t defaultPort = 54546;
    static const std::set<State>& defaultObserveStates() {
        static const std::set<State> states{State::running, State::systemFault, State::completed};
        return states;
    }

    ShowMotionConnection();
    ConnectionKind kind() const override { return ConnectionKind::showMotion; }

    bool observeStateLoaded() const { return observes(State::loaded); }
    bool observeStateRunning() const { return observes(State::running); }
    bool observeStateSystemFault() const { return observes(State::systemFault); }
    bool observeStateCompleted() const { return observes(State::completed); }
    // Each adds or removes its state and hands the edit to the document.
    void setObserveStateLoaded(bool on) { setObserves(State::loaded, on); }
    void setObserveStateRunning(bool on) { setObserves(State::running, on); }
    void setObserveStateSystemFault(bool on) { setObserves(State::systemFault, on); }
    void setObserveStateCompleted(bool on) { setObserves(State::completed, on); }

    // The stored object: "id", "name", "enabled", "interface", "hostname",
    // "port", "observeStates" (state numbers; others are dropped, repeats collapse).
    // Throws StoredValueError when a key is missing or mistyped; a port
    // outside 1 to 65535 is kept as stored (the handler will not start).
    static const ConnectionFields<ShowMotionConnection>& fields();
};

std::shared_ptr<ShowMotionConnection> makeShowMotionConnection();

} // namespace kestrin
