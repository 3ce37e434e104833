#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/transport/OSCStreamFraming.h"
#include "models/network/transport/OSCTCPDelegate.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrin {

// An OSC server over TCP: listens on a port of one host interface (its IPv4
// address) or of all, accepts clients and reads framed packets from each.
// An interface that no longer exists fails the listen (no such device), never
// a bind on every interface.
//
// Threads: the acceptor and the clients live on the queue given at creation,
// whatever thread asks; the delegate is told there. The getters read atomics
// the queue publishes; close, send and the destructor post to the queue.
//
// Any host may connect: the clients are capped per server and per address, a
// client beyond either cap is closed at once (one line, then a summary per
// interval, never a line per connection), and a client that sends nothing
// for idleTimeout is closed.
struct OSCTCPServerLimits {
    std::size_t maxClients = 64;
    std::size_t maxClientsPerAddress = 8;
    std::chrono::steady_clock::duration idleTimeout = std::chrono::minutes(30);
};

class OSCTCPServer {
public:
    using Limits = OSCTCPServerLimits;

    OSCTCPServer(std::optional<std::string> interfaceName, std::uint16_t port, OSCTransportFraming framing,
                 std::shared_ptr<SerialQueue> queue, std::weak_ptr<OSCTCPDelegate> delegate, Limits limits = {});
    // Closes on the queue; never waits.
    ~OSCTCPServer();
    OSCTCPServer(const OSCTCPServer&) = delete;
    OSCTCPServer& operator=(const OSCTCPServer&) = delete;

    // Throws std::system_error when the port cannot be bound. Does nothing
    // while listening. Its error is thrown to the caller, so it runs on the
    // queue: inline there (where handlers call it), else waiting for it.
    void listen();
    // Stops listening and disconnects every client; the delegate hears of
    // it (didStopListening), as of a listening socket that fails. A failed
    // accept of one connection, or one for want of file descriptors, leaves
    // the server listening.
    void close();
    bool isListening() const;
    // The port bound while listening (the system's pick for port 0).
    std::optional<std::uint16_t> boundPort() const;
    std::size_t clientCount() const;

    // To every connected client; returns at once.
    void send(const OSCPacket& packet);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace kestrin
