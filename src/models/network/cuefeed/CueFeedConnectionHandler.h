#pragma once

#include "foundation/LogRepeatFilter.h"
#include "foundation/SerialQueue.h"
#include "foundation/StoredJson.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/cuefeed/CueFeedConnection.h"
#include "models/network/cuefeed/CueFeedDatagram.h"
#include "models/network/cuefeed/WidgetTurns.h"
#include "models/network/transport/UDPServer.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// The transport every UDP cue feed shares: one UDP socket on the
// connection's port (every interface unless the family binds to its
// interface), for a multicast feed the group (hostname unless the family
// names another, or none) joined on the connection's interface, the status
// with its log lines and events, and the bounded reading of each datagram. A
// family derives from it, reads the parsed document in applyDatagram (or the
// bytes in readDatagram) and hands what changed to its widgets in
// finishBurst.
//
// Hostile input: a datagram that is too large, too deep or not of the
// family's shape is dropped and counted; the first of a kind from one host
// is logged in full, repeats are summarised at most once per interval, and
// the family's state (and so what its widgets show) stays as it was. While
// too many of the family's turns wait for the widgets (widgetTurns), the
// newest datagram is held back and read once they have room, and the one it
// replaces is dropped and counted: a source faster than the widgets draw is
// cut to what they take, not queued without bound, and they still end on
// the last state sent.
//
// Threads: the network model drives the operations on the main thread; the
// socket reports on the family's class queue, where datagrams are read and
// the family's state lives. restart and the flags wait on that queue (the
// socket's), so they must not run on it.
class CueFeedConnectionHandler : public ConnectionHandlerOf<CueFeedConnection>, public UDPServerDelegate {
public:
    ~CueFeedConnectionHandler() override;

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    // Closes the socket; the status and multicastReady stay as they are.
    void stop() override;
    // A changed group is followed without restarting the socket.
    void pushSettings(const Connection& edited) override;
    // On the heartbeat: listens again when it should, joins again when the
    // join failed (an interface that came back).
    void revive() override;

    // Leaves the joined group when it is another, then joins group (none:
    // leaves every group, which is the membership asked); multicastReady
    // tells how it went. Main thread.
    void joinMulticastGroup(const std::optional<QString>& group);

    UDPServer& udpServer() const { return *udpServer_; }
    const std::shared_ptr<SerialQueue>& handlerQueue() const { return queue_; }

    // Datagrams dropped so far, for tests and diagnostics. Any thread.
    std::uint64_t refusedDatagramCount() const { return refused_.load(); }
    // The family hands its widgets their turns through these. Any thread.
    const WidgetTurns& widgetTurns() const { return widgetTurns_; }
    // On the class queue.
    void setRefusalSummaryInterval(LogRepeatFilter::Clock::duration interval);

    void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) final;
    void didFinishBurst(UDPServer& server) final;
    void didClose(UDPServer& server, const std::optional<std::error_code>& error) final;

protected:
    // How a feed's datagrams reach it: sent to a multicast group, or to the
    // port alone (no group joined, the interface setting unused).
    enum class Reception { multicastGroup, portOnly };

    // queue: the family's class queue, the socket's too.
    CueFeedConnectionHandler(const std::shared_ptr<CueFeedConnection>& connection, NetworkModel* model,
                             std::shared_ptr<SerialQueue> queue, Reception reception = Reception::multicastGroup);
    // Once a shared owner holds the handler: the socket reports to it.
    void attach(const std::weak_ptr<CueFeedConnectionHandler>& self);

    // On the class queue: one datagram. A JSON feed keeps the default, which
    // parses it and hands it to applyDatagram; a binary feed reads it itself
    // and refuses what it cannot take with refuseDatagram.
    virtual void readDatagram(std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender);
    // On the class queue: one parsed datagram. Throws StoredValueError when it
    // is not of the family's shape; nothing of it may be kept then.
    virtual void applyDatagram(const CueFeedDatagram::Value& json);
    // On the class queue: counts a dropped datagram and logs it at a limited rate.
    void refuseDatagram(const char* reason, std::string_view detail, const asio::ip::udp::endpoint& sender);
    // On the class queue, after the datagrams of one wake-up of the socket.
    virtual void finishBurst() {}
    // On the class queue: counts a datagram the family refused and logged itself.
    void countRefused() { refused_.fetch_add(1); }
    // The summaries of the refusals still held back, logged on the class queue.
    void summariseRefusals();

    // Where the family's socket binds: every interface unless it says
    // otherwise (a family bound to its interface then gets no group traffic).
    virtual bool bindsEveryInterface(const CueFeedConnection&) const { return true; }
    // The group a multicast feed joins on its interface: hostname unless the
    // family says otherwise; none joins no group.
    virtual std::optional<QString> multicastGroupOf(const CueFeedConnection& connection) const {
        return connection.hostname();
    }
    // Main thread, after each bind of a new socket, before the group is joined.
    virtual void didStartListening() {}
    // Whether datagrams are held back while the widgets are behind. A family
    // whose datagrams also carry commands reads every one, and bounds what
    // waits for its widgets itself (LatestWidgetTurn).
    virtual bool holdsBackWhileWidgetsAreBehind() const { return true; }

    std::string kindTitle() const;

private:
    void reportStatus(bool listening, const std::optional<QString>& error, bool postEvent);
    void refuse(const CueFeedDatagram::RefusedError& error, const asio::ip::udp::endpoint& sender);
    // On the class queue: the datagram that came while the widgets were behind.
    void hold(std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender);
    void dropHeld();
    void readHeld();
    void closedOnMain(const std::optional<QString>& error);
    std::optional<std::string> interfaceName() const;

    const std::shared_ptr<SerialQueue> queue_;
    const Reception reception_;
    const std::unique_ptr<UDPServer> udpServer_;
    // Main thread: whether the socket was bound on every interface at its start.
    bool boundEveryInterface_ = true;
    std::weak_ptr<CueFeedConnectionHandler> self_; // set once, before the first start
    std::atomic<std::uint64_t> refused_{0};
    WidgetTurns widgetTurns_;
    // On the class queue.
    LogRepeatFilter refusals_;
    struct HeldDatagram {
        std::vector<std::uint8_t> bytes;
        asio::ip::udp::endpoint sender;
    };
    std::optional<HeldDatagram> held_;
    bool heldWaitsForRoom_ = false;
};

} // namespace kestrin
