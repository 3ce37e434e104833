#pragma once

#include "foundation/StoredJson.h"
#include "families/emtech/model/EmtechMessages.h"
#include "models/network/DescribedConnection.h"
#include "models/network/cuefeed/CueFeedConnection.h"

#include <memory>
#include <vector>

namespace kestrin {

template <class C>
class ConnectionFields;

// The player states whose cues the cue widgets show.
struct EmtechObservedStates {
    bool active = true;
    bool inactive = true;

    bool contains(EmtechPlayback::State state) const noexcept {
        return state == EmtechPlayback::State::active ? active : inactive;
    }
    // The raw values, ascending.
    std::vector<std::int64_t> rawValues() const;
    friend bool operator==(const EmtechObservedStates&, const EmtechObservedStates&) = default;
};

// The settings of one Emtech show controller feed: the multicast group
// (hostname), port and interface of its JSON datagrams, and which player
// states the cue widgets follow. Main thread, as every connection. Make one
// with makeEmtechConnection (or decode), which links the status record back.
class EmtechConnection : public DescribedConnection<EmtechConnection, CueFeedConnection> {
public:
    static constexpr const char* storedName = "emtechConnections";
    static constexpr const char* defaultHostname = "236.15.15.15";
    static constexpr std::int64_t defaultPort = 54549;

    EmtechConnection();
    ConnectionKind kind() const override { return ConnectionKind::emtech; }

    // This family names the default interface with its own text.
    QString interfaceLabel() const;

    const EmtechObservedStates& observeStates() const noexcept { return observeStates_; }
    void setObserveStates(const EmtechObservedStates& states) { assign(observeStates_, states); }
    bool observeStateActive() const noexcept { return observeStates_.active; }
    void setObserveStateActive(bool on);
    bool observeStateInactive() const noexcept { return observeStates_.inactive; }
    void setObserveStateInactive(bool on);

    // The stored object: "id", "name", "enabled", "interface", "hostname",
    // "port", "observeStates".
    // Throws StoredValueError when a key is missing or mistyped; a port
    // outside 1 to 65535 is kept as stored (the handler will not start); unknown states are skipped.
    static const ConnectionFields<EmtechConnection>& fields();

private:
    EmtechObservedStates observeStates_;
};

std::shared_ptr<EmtechConnection> makeEmtechConnection();

} // namespace kestrin
