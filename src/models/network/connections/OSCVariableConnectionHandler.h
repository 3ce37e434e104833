#pragma once

#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/osc/OSCAddressVariable.h"
#include "models/network/osc/OSCTransportHandler.h"
#include "models/network/connections/OSCVariableConnection.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrin {

// The live half of an OSC variable connection: one transport by method with
// a bundle processor, from the shared OSC transport base, and the received
// values of each address variable.
//
// Threads: operations are called on the main thread; the transport calls
// back on the class queue, shared by every handler of the family. The table
// of values and the last message are written on the class queue behind a
// mutex, so any thread reads them.
template <class Family>
class OSCVariableConnectionHandler : public ConnectionHandlerOf<OSCVariableConnection<Family>>,
                                     public OSCTransportHandler,
                                     public std::enable_shared_from_this<OSCVariableConnectionHandler<Family>> {
public:
    using VariableConnection = OSCVariableConnection<Family>;
    using Arguments = typename Family::Arguments;
    using AddressVariableArguments = std::unordered_map<OSCAddressVariable, Arguments>;

    static constexpr const char* queueLabel = Family::queueLabel;
    static const std::shared_ptr<SerialQueue>& queue();
    static ConnectionKindDescriptor descriptor();

    // Idle: the transport for the method exists, nothing is bound or dialled.
    static std::shared_ptr<OSCVariableConnectionHandler> make(const std::shared_ptr<VariableConnection>& connection,
                                                              NetworkModel* model);

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    void refreshWidgets() override;
    void pushSettings(const Connection& edited) override;
    void revive() override;

    // On the class queue: the table again, every value empty.
    void setVariables(const std::vector<OSCAddressVariable>& variables);
    AddressVariableArguments addressVariableArguments() const;

    // The last message handled, lone or from a due bundle.
    std::optional<OSCMessage> lastMessage() const;

    OSCVariableConnectionHandler(const std::shared_ptr<VariableConnection>& connection, NetworkModel* model);

protected:
    void handleOSCMessage(const OSCMessage& message) override;
    void postConnectionStatus(const ConnectionStatus& status) override;
    void didReceiveTransportData() override { this->setHasReceivedData(true); }
    void transportDidFailToStart(const std::exception& error) override;

private:
    static AddressVariableArguments emptyTable(const std::vector<OSCAddressVariable>& variables);

    mutable std::mutex mutex_;
    AddressVariableArguments addressVariableArguments_;
    std::optional<OSCMessage> lastMessage_;
};

} // namespace kestrin
