#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "families/emtech/model/EmtechConnection.h"
#include "families/emtech/model/EmtechCueRecords.h"
#include "families/emtech/model/WidgetEmtechHandlers.h"
#include "models/network/cuefeed/CueFeedHandlerOf.h"

#include <memory>
#include <mutex>
#include <optional>

namespace kestrin {

class ConnectionWidgetFeeds;

// The live half of an Emtech connection: the shared cue-feed transport, and
// what the datagrams carry (the records of EmtechCueRecords), handed to the
// Emtech widgets bound to this connection.
//
// Threads: the transport's, main thread for the operations. Datagrams are
// read on the class queue "app.kestrinhq.Kestrin.EmtechConnectionHandler"
// (shared by every Emtech handler), where the records are written; a mutex
// lets other threads read a copy. Widgets are fed copies on the widget
// handler queue, once per burst of datagrams with what the newest one gave,
// so a flood of changing datagrams costs the widgets one update per wake-up.
class EmtechConnectionHandler : public CueFeedHandlerOf<EmtechConnectionHandler, EmtechConnection> {
public:
    static constexpr const char* queueLabel = QueueLabels::emtechConnectionHandler;

    // Also follows the observed player states.
    void pushSettings(const Connection& edited) override;
    // On the class queue: the elapsed seeds, then the stored datagram again.
    void refreshWidgets() override;
    // Any thread: a changed set is stored on the class queue and re-sent.
    void setObservedCueStates(const EmtechObservedStates& states);

    // A copy; any thread.
    EmtechCueRecords records() const;

    EmtechConnectionHandler(const std::shared_ptr<EmtechConnection>& connection, NetworkModel* model,
                            std::shared_ptr<ConnectionWidgetFeeds> feeds);

protected:
    void applyDatagram(const CueFeedDatagram::Value& json) override;
    void finishBurst() override;

private:
    void processAndQueue(const EmtechInfo* info);
    void flush();
    void deliverCues(const EmtechCueDelivery& delivery) const;
    void deliverAxes(const EmtechAxes& axes) const;
    void deliverSeeds(const std::vector<EmtechElapsedSeed>& seeds) const;

    mutable std::mutex mutex_;
    EmtechCueRecords records_;
    // On the class queue: what the burst gave and has not yet handed on.
    std::optional<EmtechCueDelivery> pendingCues_;
    std::optional<EmtechAxes> pendingAxes_;
};

} // namespace kestrin
