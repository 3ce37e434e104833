#pragma once

#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"

#include <asio/ip/udp.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kestrin {

class UDPServer;

// The owner of a server, usually the connection handler: called on the
// server's queue, one datagram at a time in arrival order.
class UDPServerDelegate {
public:
    virtual ~UDPServerDelegate() = default;
    // The bytes are valid for the call only. The sender lets a family check
    // that the datagram comes from the host it is configured for.
    virtual void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                            const asio::ip::udp::endpoint& sender) = 0;
    // After the datagrams one wake-up took from the socket (a burst), so that
    // a delegate can hand what they carried on together.
    virtual void didFinishBurst(UDPServer& server) { (void)server; }
    // Once per socket, after it closed; with the error that closed it, if any.
    virtual void didClose(UDPServer& server, const std::optional<std::error_code>& error) = 0;
};

enum class UDPServerError { couldNotJoin, isNotBound, multicastGroupNotJoined };

class UDPServerException : public std::runtime_error {
public:
    explicit UDPServerException(UDPServerError error, std::string multicastGroup = {});
    UDPServerError error() const noexcept { return error_; }
    const std::string& multicastGroup() const noexcept { return multicastGroup_; }

private:
    UDPServerError error_;
    std::string multicastGroup_;
};

// One UDP socket bound to a port on one host interface or on all, with
// multicast join and leave.
//
// Threads: the socket, the joined groups and the delegate live on one serial
// queue (the one given at creation, else the shared
// "app.kestrinhq.Kestrin.UDPServerQueue"); the delegate is called there.
// The stored interface, port and reuse flag may be set from any thread and
// are read by the next listen. The getters read atomic snapshots the queue
// publishes, so no thread waits on the queue to ask. close and the setters
// run inline on the queue and are posted from elsewhere; the state they
// leave (not listening, no port, no groups) shows at once.
//
// Socket errors are thrown as std::system_error; an interface that no longer
// exists is such an error (no such device), never a bind on every interface.
class UDPServer {
public:
    static constexpr const char* sharedQueueLabel = QueueLabels::udpServer;
    // Asked for at every bind (SO_RCVBUF).
    static constexpr int receiveBufferSize = 4 << 20;
    // interfaceName: none for every interface. Binds nothing yet.
    UDPServer(std::optional<std::string> interfaceName, std::uint16_t port,
              std::weak_ptr<UDPServerDelegate> delegate = {}, std::shared_ptr<SerialQueue> queue = nullptr);
    // Detaches the socket from this server at once (no delegate call begins
    // after; one already under way on the queue is let finish), then closes
    // it on the queue. Never waits for queued work.
    ~UDPServer();
    UDPServer(const UDPServer&) = delete;
    UDPServer& operator=(const UDPServer&) = delete;

    const std::shared_ptr<SerialQueue>& queue() const noexcept;

    // Binds on the interface's IPv4 address, or on every interface when
    // anyInterface is true or no interface is set, and begins receiving. Does
    // nothing while listening. Its errors are thrown to the caller, so it runs
    // on the queue: inline there (where handlers call it), else waiting for it.
    void listen(bool anyInterface);
    // Leaves the joined groups (their errors dropped) and closes the socket;
    // the close report follows on the queue. Does nothing when not listening;
    // never throws and never waits.
    void close() noexcept;
    // Joins on the set interface (the system's choice when none). Like
    // listen, throws to the caller and so runs on the queue.
    void joinMulticastGroup(const std::string& group);
    void leaveMulticastGroup(const std::string& group);
    // Closes; later binds let other sockets share the port (SO_REUSEADDR).
    void enablePortReuse();

    bool isListening() const;
    std::set<std::string> joinedMulticastGroups() const;
    bool reusePort() const;
    // The port actually bound while listening (the asked one, or the
    // system's pick for port 0); none otherwise.
    std::optional<std::uint16_t> boundPort() const;

    std::optional<std::string> interface() const;
    // Stores, then closes.
    void setInterface(std::optional<std::string> interfaceName);
    std::uint16_t port() const;
    // Stores, then closes.
    void setPort(std::uint16_t port);

    // The receive buffer's pages the system backs now: those datagrams
    // filled, until they are given back a moment after the last burst (the
    // delay, one second unless set). Waits for the queue; for tests.
    std::size_t receiveBufferResidentBytes() const;
    void setReceiveBufferGiveBackDelay(std::chrono::steady_clock::duration delay);

    // The least time from one burst to the next wake-up (none unless set).
    // Datagrams arriving meanwhile wait in the kernel and come as one burst,
    // in order, so a feed read once a frame costs a wake-up per spacing,
    // not per datagram. A datagram on an idle socket still wakes it at once.
    // Any thread; read after the next burst.
    void setBurstSpacing(std::chrono::steady_clock::duration spacing);
    std::chrono::microseconds burstSpacing() const;

    // Takes effect on the queue; never waits.
    void setDelegate(std::weak_ptr<UDPServerDelegate> delegate);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace kestrin
