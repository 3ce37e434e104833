#pragma once

#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "families/eos/model/EosDiscovery.h"
#include "families/eos/model/EosDiscoveryClient.h"
#include "families/eos/model/EosDiscoveryService.h"
#include "models/network/transport/UDPServer.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace kestrin {

class NetworkModel;

// Finds Eos consoles on the host's networks: every heartbeat drops the
// consoles silent for 11 s, keeps one reply server and one request client
// per IPv4 interface with a broadcast address, and broadcasts the request
// when the conditions allow it. Replies are untrusted: oversized or malformed
// ones are dropped, a burst is folded into one main-thread update per
// console, and the list is bounded. Nothing here ever dials a console.
//
// Threads: the lists, the sequence and the conditions live on the main
// thread. The heartbeat chain runs on heartbeatQueue; the sockets (receiving
// and sending) on delegateQueue, where the main thread only posts, never waits.
class EosDiscoveryServiceLive : public QObject,
                                public EosDiscoveryService,
                                public std::enable_shared_from_this<EosDiscoveryServiceLive> {
    Q_OBJECT

public:
    static constexpr const char* heartbeatQueueLabel = QueueLabels::eosDiscoveryHeartbeat;
    static constexpr const char* delegateQueueLabel = QueueLabels::eosDiscoveryDelegate;

    // The consoles' ports and the waits; tests move the ports off the fixed
    // ones and drive the clock.
    struct Settings {
        std::uint16_t requestPort = EosDiscovery::requestPort;
        std::uint16_t replyPort = EosDiscovery::replyPort;
        std::chrono::milliseconds heartbeat{5000};
        std::function<QDateTime()> now; // the system clock when empty
    };

    // One pair per host interface in use.
    struct DiscoveryInterface {
        std::shared_ptr<UDPServer> server;
        std::shared_ptr<EosDiscoveryClient> client;
    };

    static std::shared_ptr<EosDiscoveryServiceLive> make();
    static std::shared_ptr<EosDiscoveryServiceLive> make(Settings settings);
    ~EosDiscoveryServiceLive() override;

    // ---- Driven by the network model (main thread) ----
    void setNetworkModel(NetworkModel* model) override;
    NetworkModel* networkModel() const { return networkModel_.data(); }
    void start() override;
    void stop() override;
    std::int64_t discoveredConsolesCount() const override;

    void setConditions(EosDiscoveryConditions conditions) override { conditions_ = std::move(conditions); }

    // ---- Published state (main thread) ----
    const std::vector<EosDiscovery::Console>& discoveredConsoles() const { return consoles_.consoles(); }
    const std::vector<DiscoveryInterface>& discoveryInterfaces() const { return interfaces_; }
    int sequence() const { return sequence_; }

    // ---- One heartbeat's steps (main thread) ----
    void heartbeat();
    void updateInterfaces();
    bool shouldDiscover() const;
    void sendDiscoveryRequest();

Q_SIGNALS:
    // Consoles joined or left the list.
    void discoveredConsolesChanged();
    // A listed console's name, version or last reply changed.
    void consoleChanged(const QUuid& id);
    void discoveryInterfacesChanged();
    void sequenceChanged();

private:
    class Inbox;
    struct Heartbeat;
    explicit EosDiscoveryServiceLive(Settings settings);
    QDateTime now() const;
    // Main thread: the replies the inbox folded since the last call.
    void takeReplies();
    void consolesAssigned();
    void listen(const DiscoveryInterface& pair);

    const Settings settings_;
    std::shared_ptr<SerialQueue> heartbeatQueue_;
    std::shared_ptr<SerialQueue> delegateQueue_;
    std::shared_ptr<Heartbeat> heartbeat_;
    std::shared_ptr<Inbox> inbox_;
    QPointer<NetworkModel> networkModel_;
    EosDiscoveryConditions conditions_;
    int sequence_ = 0;
    std::vector<DiscoveryInterface> interfaces_;
    EosDiscovery::ConsoleList consoles_;
    std::shared_ptr<const std::vector<std::uint8_t>> request_; // built on first use
};

} // namespace kestrin
