#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/cuefeed/CueFeedHandlerOf.h"
#include "families/absolute/model/AbsoluteConnection.h"
#include "families/absolute/model/WidgetAbsoluteHandlers.h"

#include <memory>
#include <mutex>
#include <optional>

namespace kestrin {

class ConnectionWidgetFeeds;

// The live half of an Absolute connection: the shared cue-feed transport,
// and what the datagrams carry: the last one applied, the cue data made from
// it and the last change of the running playbacks, handed with the
// datagram's input/output variables to the Absolute widgets bound to this
// connection.
//
// Threads: the transport's, main thread for the operations. Datagrams are
// read on the class queue "app.kestrinhq.Kestrin.AbsoluteConnectionHandler"
// (shared by every Absolute handler), where the data is written; a mutex
// lets other threads read a copy. Widgets are fed copies on the widget
// handler queue, once per burst of datagrams with the newest data, so a
// flood of changing datagrams costs the widgets one update per wake-up.
class AbsoluteConnectionHandler : public CueFeedHandlerOf<AbsoluteConnectionHandler, AbsoluteConnection> {
public:
    static constexpr const char* queueLabel = QueueLabels::absoluteConnectionHandler;
    // A busy feed's datagrams stay on one thread, not hopping across the pool.
    static constexpr SerialQueue::Kind queueKind = SerialQueue::Kind::ownThread;

    // On the class queue: the transition to the elapsed widgets, then the
    // last datagram applied again.
    void refreshWidgets() override;

    struct State {
        std::optional<AbsoluteInfo> info;
        std::optional<AbsoluteCueProvider> cue;
        std::optional<AbsoluteCueTransition> previousTransition;
    };
    // A copy; any thread.
    State state() const;

    AbsoluteConnectionHandler(const std::shared_ptr<AbsoluteConnection>& connection, NetworkModel* model,
                              std::shared_ptr<ConnectionWidgetFeeds> feeds);

protected:
    void applyDatagram(const CueFeedDatagram::Value& json) override;
    void finishBurst() override;

private:
    void applyInfo(AbsoluteInfo info);
    void pushCue(const AbsoluteCueProvider& cue) const;
    void pushIOVariables(const std::vector<AbsoluteIOVariable>& variables) const;
    void pushTransition(const AbsoluteCueProvider& cue, const std::optional<AbsoluteCueTransition>& transition) const;
    void flushPushes();

    mutable std::mutex mutex_;
    State state_;
    // On the class queue: what the burst changed and has not yet handed on.
    bool cuePending_ = false;
    bool ioPending_ = false;
};

} // namespace kestrin
