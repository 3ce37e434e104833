#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/transport/OSCStreamFraming.h"
#include "models/network/transport/OSCTCPDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrin {

// An OSC server over TCP: listens on a port of one host interface (its IPv4
// address) or of all, accepts clients and reads framed packets from each.
// Socket work runs on the queue given at creation, whatever thread asks;
// the delegate is told there. An interface that no longer exists fails the
// listen (no such device), never a bind on every interface.
class OSCTCPServer {
public:
    OSCTCPServer(std::optional<std::string> interfaceName, std::uint16_t port, OSCTransportFraming framing,
                 std::shared_ptr<SerialQueue> queue, std::weak_ptr<OSCTCPDelegate> delegate);
    // Closes; waits for the queue.
    ~OSCTCPServer();
    OSCTCPServer(const OSCTCPServer&) = delete;
    OSCTCPServer& operator=(const OSCTCPServer&) = delete;

    // Throws std::system_error when the port cannot be bound. Does nothing
    // while listening.
    void listen();
    // Stops listening and disconnects every client.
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
