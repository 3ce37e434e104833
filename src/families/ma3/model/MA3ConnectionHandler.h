#pragma once

#include "families/ma3/model/MA3ActionsInputs.h"
#include "families/ma3/model/MA3Connection.h"
#include "families/ma3/model/MA3ConsoleState.h"
#include "foundation/LogRepeatFilter.h"
#include "foundation/QueueLabels.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/cuefeed/WidgetTurns.h"
#include "models/network/osc/OSCTransportHandler.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrin {

// The live half of a grandMA3 connection: OSC over UDP on the connection's
// port (bound to its interface when one is chosen), or over TCP with SLIP
// framing to the console's host, through the shared OSC transport. Messages
// that carry the connection's prefix are read as console objects of its
// version and update the console state; the changes go to the grandMA3
// widgets bound to the connection. Messages under "/kestrin" (after the
// prefix, if there is one) go to the OSC actions.
//
// Hostile input: a message that names no object or carries arguments of no
// known form is ignored. One that carries an overlong text or would grow the
// tables past their bounds is counted and dropped; its reason is logged at
// most once per interval per kind (repeats summarised), and the console
// state and the widgets stay as they were.
//
// Threads: the network model drives the operations on the main thread. The
// transport calls back on the class queue "app.kestrinhq.Kestrin.grandMA3ConnectionHandler"
// (shared by every grandMA3 handler), where the version, the prefix, the
// console state and the refusal memory live; widgets are fed on the widget
// handler queue with copies.
class MA3ConnectionHandler : public ConnectionHandlerOf<MA3Connection>,
                             public OSCTransportHandler,
                             public std::enable_shared_from_this<MA3ConnectionHandler> {
public:
    static constexpr const char* queueLabel = QueueLabels::ma3ConnectionHandler;
    static const std::shared_ptr<SerialQueue>& queue();
    static ConnectionKindDescriptor descriptor();

    // Idle: the transport for the method exists, nothing is bound or dialled.
    static std::shared_ptr<MA3ConnectionHandler> make(const std::shared_ptr<MA3Connection>& connection,
                                                      NetworkModel* model, std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                      MA3ActionsInputs inputs);

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    // The version and prefix, without a restart.
    void pushSettings(const Connection& edited) override;
    void revive() override;
    // The kept console state to the widgets again.
    void refreshWidgets() override;

    // Taken over on the class queue; a change refreshes the widgets.
    void setVersion(MA3Version version);
    void setObservedPrefix(const QString& prefix);

    // Messages refused so far. Any thread.
    std::uint64_t refusedCount() const { return refused_.load(); }
    // A copy of the console state; waits for the class queue (never call it there).
    MA3ConsoleState state() const;
    void setRefusalSummaryInterval(LogRepeatFilter::Clock::duration interval);
    // The same for packets that do not decode; waits for the class queue.
    void setParseFailureSummaryInterval(LogRepeatFilter::Clock::duration interval);

    MA3ConnectionHandler(const std::shared_ptr<MA3Connection>& connection, NetworkModel* model,
                         std::shared_ptr<ConnectionWidgetFeeds> feeds, MA3ActionsInputs inputs);

protected:
    void handleOSCMessage(const OSCMessage& message) override;
    void postConnectionStatus(const ConnectionStatus& status) override;
    void transportDidFailToStart(const std::exception& error) override;
    // A console sends lone messages; a bundle is no console's and is dropped.
    bool takesOSCBundles() const override { return false; }
    // Once per distinct text, in this family's category.
    bool parseFailureIsNews(const std::string& detail) override;
    void logParseFailed(std::string_view detail) override;
    void logParseFailuresRepeated(std::uint64_t count, std::string_view kind, std::string_view source) override;

private:
    static OSCTransportSettings transportSettings(const MA3Connection& connection);
    void statusOnMain(const ConnectionStatus& status);
    // The summary of the refusals not yet logged, on the class queue.
    void tellHeldRefusals();
    void reportStatus(const MA3Connection& connection, bool up, const std::optional<QString>& error, bool notify);

    // On the class queue.
    void process(const std::string& address, const std::vector<OSCArgument>& arguments);
    void refuse(std::string_view reason);
    // A message's feeds to the widgets; while too many turns wait for them,
    // none, and the whole state once they have room.
    void feed(std::vector<MA3ConsoleState::Feed> feeds);
    // The feeds in one turn, in order.
    void post(std::vector<MA3ConsoleState::Feed> feeds) const;
    void refreshOnQueue();

    const std::shared_ptr<ConnectionWidgetFeeds> feeds_;
    const MA3ActionsInputs inputs_;
    std::atomic<std::uint64_t> refused_{0};
    // On the class queue.
    MA3Version version_ = MA3Version::v250_X;
    MA3Prefix observedPrefix_ = MA3Prefix::validating(QString());
    MA3ConsoleState state_;
    LogRepeatFilter refusals_;
    // The text of the last parse failure that was let through to the log.
    std::optional<std::string> errorMessage_;
    // The turns waiting for the widgets, and whether a refresh waits for
    // them to have room (the feeds since are in it).
    WidgetTurns widgetTurns_;
    RoomRefresh roomRefresh_;
};

} // namespace kestrin
