#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/transport/OSCStreamFraming.h"
#include "models/network/transport/OSCTCPDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrin {

// An OSC client over TCP to one host and port: didConnect once connected,
// didDisconnect when the connection ends or cannot be made.
//
// Threads: the resolver and the socket live on the queue given at creation;
// the delegate is told there. isConnected reads an atomic the queue
// publishes; every operation and the destructor post to the queue.
class OSCTCPClient {
public:
    OSCTCPClient(std::string host, std::uint16_t port, OSCTransportFraming framing, std::shared_ptr<SerialQueue> queue,
                 std::weak_ptr<OSCTCPDelegate> delegate);
    // Closes on the queue; never waits.
    ~OSCTCPClient();
    OSCTCPClient(const OSCTCPClient&) = delete;
    OSCTCPClient& operator=(const OSCTCPClient&) = delete;

    // Returns at once. Does nothing while connected or connecting.
    void connect();
    void close();
    bool isConnected() const;

    // Dropped when not connected; returns at once.
    void send(const OSCPacket& packet);

    // For a peer whose lone messages outgrow maximumOSCPacketSize: frames and
    // messages up to this size are read, larger ones dropped. From the next
    // connection on.
    void setMaximumPacketSize(std::size_t size);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace kestrin
