#pragma once

#include "foundation/StoredJson.h"
#include "families/sts/model/STSMessages.h"
#include "models/network/DescribedConnection.h"
#include "models/network/cuefeed/CueFeedStatesConnection.h"

#include <QString>

#include <memory>
#include <set>
#include <vector>

namespace kestrin {

template <class C>
class ConnectionFields;

// The settings of one STS show controller feed: the port its datagrams
// arrive on, whether they are plain text or JSON, and the cue states the STS
// widgets follow. The four flags are views of the observed set, so they
// always agree with it. The interface and host are kept and shown but not
// used: the handler listens on the port on every interface. Main thread, as
// every connection. Make one with makeSTSConnection (or decode), which links
// the status record back.
class STSConnection : public DescribedConnection<STSConnection, CueFeedStatesConnectionOf<STSCue::State>> {
public:
    static constexpr const char* storedName = "stsConnections";
    using State = STSCue::State;
    // The raw value is stored.
    enum class Method : int { ascii = 1, json = 2 };
    static const std::vector<Method>& allMethods();
    // The fixed, untranslated wording of the method picker.
    static QString title(Method method);

    static constexpr const char* defaultHostname = "10.0.0.1";
    static constexpr std::int64_t defaultPort = 2002;
    static const std::set<State>& defaultObserveStates();

    STSConnection();
    ConnectionKind kind() const override { return ConnectionKind::sts; }

    Method method() const noexcept { return method_; }
    void setMethod(Method method) { assign(method_, method); }

    bool observeStateStarted() const { return observes(State::started); }
    bool observeStateLoaded() const { return observes(State::loaded); }
    bool observeStateUnloaded() const { return observes(State::unloaded); }
    bool observeStateUnknown() const { return observes(State::unknown); }
    // Each adds or removes its state and hands the edit to the document.
    void setObserveStateStarted(bool on) { setObserves(State::started, on); }
    void setObserveStateLoaded(bool on) { setObserves(State::loaded, on); }
    void setObserveStateUnloaded(bool on) { setObserves(State::unloaded, on); }
    void setObserveStateUnknown(bool on) { setObserves(State::unknown, on); }

    // The stored object: "id", "name", "enabled", "interface", "hostname",
    // "port", "method" (2 for JSON; absent or any other number reads as
    // plain text), "observeStates" (state numbers; others are dropped,
    // repeats collapse; absent reads as started, loaded and unloaded).
    // Throws StoredValueError when a required key is missing or mistyped; a
    // port outside 1 to 65535 is kept as stored (the handler will not start).
    static const ConnectionFields<STSConnection>& fields();

private:
    Method method_ = Method::json;
};

std::shared_ptr<STSConnection> makeSTSConnection();

} // namespace kestrin
