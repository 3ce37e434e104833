#pragma once

#include "models/network/cuefeed/CueFeedConnection.h"

#include <optional>
#include <set>
#include <utility>

namespace kestrin {

// A cue feed whose widgets follow a chosen set of playback states (Hudson,
// ShowMotion). The family adds its four flags as views of the set, so they
// always agree with it. Main thread, as every connection.
class CueFeedStatesConnection : public CueFeedConnection {
    Q_OBJECT
public:
    using CueFeedConnection::CueFeedConnection;

Q_SIGNALS:
    void observeStatesChanged();
};

template <class State>
class CueFeedStatesConnectionOf : public CueFeedStatesConnection {
public:
    const std::set<State>& observeStates() const noexcept { return observeStates_; }
    // Stored as it is: no settings change (the set is edited through the flags).
    void setObserveStates(const std::set<State>& states) {
        if (states == observeStates_) return;
        observeStates_ = states;
        Q_EMIT observeStatesChanged();
    }
    bool observes(State state) const { return observeStates_.count(state) > 0; }

    // "observeStates" as the family's class C stores it (the states'
    // numbers, read through fromRaw): required, or absent read as the
    // default when one is given. The body is in CueFeedFields.h.
    template <class C, class FromRaw>
    static ConnectionField<C> observeStatesField(FromRaw fromRaw,
                                                 std::optional<std::set<State>> absent = std::nullopt);
    // Adds or removes the state and hands the edit to the document.
    void setObserves(State state, bool on) {
        if (observes(state) == on) return;
        if (on)
            observeStates_.insert(state);
        else
            observeStates_.erase(state);
        Q_EMIT observeStatesChanged();
        notifySettingsChanged();
    }

protected:
    CueFeedStatesConnectionOf(QString defaultName, QString defaultHostname, std::int64_t defaultPort,
                              std::set<State> defaultStates)
        : CueFeedStatesConnection(std::move(defaultName), std::move(defaultHostname), defaultPort),
          observeStates_(std::move(defaultStates)) {}

    std::set<State> observeStates_;
};

} // namespace kestrin
