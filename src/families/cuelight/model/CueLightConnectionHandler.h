#pragma once

#include "families/cuelight/model/CueLightConnection.h"
#include "families/cuelight/model/CueLightLevels.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/osc/OSCTransportHandler.h"
#include "models/network/sacn/SACNReceiver.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace kestrin {

class ConnectionWidgetFeeds;

// The live half of a cue-light connection: the transport its method calls
// for (one shared sACN receiver per universe its lights use, or one OSC
// transport with its bundle processor), the table of light levels, and the
// cue-light widgets of the connection fed with the lights that changed.
//
// Threads: the operations run on the main thread, where the status and the
// ready universes are written; the transports call back on the class queue
// "app.kestrinhq.Kestrin.CueLightConnectionHandler", where the light table
// lives (behind a mutex, so tests may read it); widget deliveries hop to
// the widget handler queue with a copy of the changes.
class CueLightConnectionHandler : public ConnectionHandlerOf<CueLightConnection>,
                                  public OSCTransportHandler,
                                  public SACNReceiverDelegate,
                                  public std::enable_shared_from_this<CueLightConnectionHandler> {
public:
    using Method = CueLightConnection::Method;
    static constexpr const char* queueLabel = QueueLabels::cueLightConnectionHandler;
    static const std::shared_ptr<SerialQueue>& queue();
    static ConnectionKindDescriptor descriptor();

    // sacnPort: the E1.31 port but in tests.
    static std::shared_ptr<CueLightConnectionHandler> make(const std::shared_ptr<CueLightConnection>& connection,
                                                           NetworkModel* model,
                                                           std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                           std::uint16_t sacnPort = 5568);
    CueLightConnectionHandler(const std::shared_ptr<CueLightConnection>& connection, NetworkModel* model,
                              std::shared_ptr<ConnectionWidgetFeeds> feeds, std::uint16_t sacnPort);
    ~CueLightConnectionHandler() override;

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    void pushSettings(const Connection& edited) override;
    void revive() override;
    // Every light again, with redraw set; nothing for an empty table.
    void refreshWidgets() override;

    void setInterface(const QString& interface);
    // Rebuilds the table on the class queue (levels kept by address text),
    // hands it all to the widgets and, for sACN, follows the universes.
    void setAddresses(const std::vector<std::optional<CueLightConnectionAddress>>& resolved, Method method);

    // Copies; any thread.
    CueLightLights lights() const;
    std::set<std::uint16_t> receiverUniverses() const;
    bool hasReceiverTable() const;

    void receiverMergedData(SACNReceiver& receiver, std::uint16_t universe, const sacn::Levels& levels) override;
    void receiverSocketClosed(SACNReceiver& receiver, const std::optional<std::string>& interface,
                              const std::optional<std::error_code>& error) override;

protected:
    void handleOSCMessage(const OSCMessage& message) override;
    void postConnectionStatus(const ConnectionStatus& status) override;
    void clientDidConnect(const asio::ip::tcp::endpoint& peer) override;
    void clientDidDisconnect(const asio::ip::tcp::endpoint& peer) override;
    void clientConnectionsCoalesced(const std::string& sender, std::uint64_t connections) override;

private:
    using Receivers = std::map<std::uint16_t, std::shared_ptr<SACNReceiver>>;

    OSCTransportSettings transportSettings(const CueLightConnection& connection) const;
    void buildForMethod(const CueLightConnection& connection);
    std::shared_ptr<SACNReceiver> makeReceiver(std::uint16_t universe) const;
    // Main thread.
    void reconcileReceivers(const std::set<std::uint16_t>& wanted, bool enabled);
    void dropReceivers();
    bool anyReceiverListening() const;
    // Some receiver of the table is not listening; false for no table or an empty one.
    bool anyReceiverIdle() const;
    void statusOnMain(const ConnectionStatus& status);
    void receiverClosedOnMain(const std::optional<QString>& error);
    void reportStatus(bool success, const std::optional<QString>& error, bool post);
    void reportTCPConnection(bool connected, const std::string& address);
    void reportTCPConnections(const std::string& address, std::uint64_t connections);
    void deliver(const CueLightChanges& changes, bool redraw) const;

    const std::shared_ptr<ConnectionWidgetFeeds> feeds_;
    const std::uint16_t sacnPort_;
    // Main thread.
    Method method_ = Method::sACN;
    QString interface_;
    mutable std::mutex mutex_;
    std::optional<Receivers> receivers_;
    CueLightLights lights_;
};

} // namespace kestrin
