#pragma once

#include "foundation/LogRepeatFilter.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/osc/OSCAddressVariable.h"
#include "models/network/osc/OSCTransportHandler.h"
#include "models/network/connections/OSCVariableConnection.h"
#include "models/network/connections/OSCVariableValues.h"
#include "models/network/cuefeed/CueFeedLog.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrin {

// The live half of an OSC variable connection: one transport by method with
// a bundle processor, from the shared OSC transport base, and the received
// values of each address variable. Each message is matched against every
// variable (Family::match); the variables it changed wake the widget
// handlers whose pattern reads one of them, and a message under "/kestrin"
// also goes to the OSC actions.
//
// Threads: operations are called on the main thread; the transport calls
// back on the class queue, shared by every handler of the family. The table
// of values is written on the class queue behind a mutex, so any thread
// reads it. Widget deliveries are posted to the widget handler queue; while
// one waits there, later changes join it instead of queueing another.
template <class Family>
class OSCVariableConnectionHandler : public ConnectionHandlerOf<OSCVariableConnection<Family>>,
                                     public OSCTransportHandler,
                                     public std::enable_shared_from_this<OSCVariableConnectionHandler<Family>> {
public:
    using VariableConnection = OSCVariableConnection<Family>;
    using Arguments = typename Family::Arguments;
    using AddressVariableArguments = std::unordered_map<OSCAddressVariable, Arguments>;
    using WidgetFeed = OSCVariableWidgetFeed<Family::kind>;
    using ActionsInputs = OSCVariableActionsInputs<Family::kind>;

    static constexpr const char* queueLabel = Family::queueLabel;
    // The most a message's arguments may take to be kept: beyond, the
    // message is dropped (and logged at a limited rate).
    static constexpr std::size_t maximumArgumentBytes = 8192;

    static const std::shared_ptr<SerialQueue>& queue();
    static ConnectionKindDescriptor descriptor();

    // Idle: the transport for the method exists, nothing is bound or dialled.
    static std::shared_ptr<OSCVariableConnectionHandler> make(const std::shared_ptr<VariableConnection>& connection,
                                                              NetworkModel* model,
                                                              std::shared_ptr<ConnectionWidgetFeeds> feeds = nullptr,
                                                              ActionsInputs actions = {});

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    // Every variable counts as changed: each bound widget gets the table again.
    void refreshWidgets() override;
    void pushSettings(const Connection& edited) override;
    void revive() override;

    // On the class queue: drops the entries of variables no longer listed
    // (an edited address is another variable) and adds empty ones for new
    // variables; the others keep their values. No widget is told.
    void setVariables(const std::vector<OSCAddressVariable>& variables);
    AddressVariableArguments addressVariableArguments() const;

    // The last message handled (matched, widgets told, actions handed it),
    // lone or from a due bundle.
    std::optional<OSCMessage> lastMessage() const;

    OSCVariableConnectionHandler(const std::shared_ptr<VariableConnection>& connection, NetworkModel* model,
                                 std::shared_ptr<ConnectionWidgetFeeds> feeds, ActionsInputs actions);

protected:
    void handleOSCMessage(const OSCMessage& message) override;
    void postConnectionStatus(const ConnectionStatus& status) override;
    void transportDidFailToStart(const std::exception& error) override;
    void clientDidConnect(const asio::ip::tcp::endpoint& peer) override;
    void clientDidDisconnect(const asio::ip::tcp::endpoint& peer) override;
    void clientConnectionsCoalesced(const std::string& sender, std::uint64_t connections) override;

private:
    static AddressVariableArguments emptyTable(const std::vector<OSCAddressVariable>& variables);
    void statusOnMain(const ConnectionStatus& status);
    // The status after "for connection" in the lines.
    static std::string statusText(const ConnectionStatus& status) {
        return Family::logsShowErrorFlag ? plainTextWithShowError(status) : plainText(status);
    }
    void reportStatus(const VariableConnection& connection, bool up, const std::optional<QString>& error, bool notify);
    void reportTCPConnection(bool connected, const std::string& host);
    void reportTCPConnections(const std::string& host, std::uint64_t connections);
    // On the class queue, mutex held by the caller: the table by id.
    OSCVariableTable tableById() const;
    void updateWidgets(const std::set<std::int64_t>& changed);

    const std::shared_ptr<ConnectionWidgetFeeds> feeds_;
    const ActionsInputs actions_;
    mutable std::mutex mutex_;
    AddressVariableArguments addressVariableArguments_;
    std::optional<OSCMessage> lastMessage_;
    // On the class queue.
    LogRepeatFilter oversized_;
    // The delivery waiting on the widget handler queue, if any.
    struct PendingDelivery {
        bool posted = false;
        std::set<std::int64_t> changed;
        OSCVariableTable table;
    };
    std::shared_ptr<std::mutex> pendingMutex_ = std::make_shared<std::mutex>();
    std::shared_ptr<PendingDelivery> pending_ = std::make_shared<PendingDelivery>();
};

} // namespace kestrin
