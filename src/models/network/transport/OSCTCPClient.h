#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/transport/OSCStreamFraming.h"
#include "models/network/transport/OSCTCPDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace kestrin {

// How a client's connection goes, for an owner that logs it: connecting and
// disconnecting on the caller's thread, the rest on the client's queue.
class OSCTCPClientTrace {
public:
    virtual ~OSCTCPClientTrace() = default;
    virtual void connecting(bool alreadyConnected) = 0;
    virtual void disconnecting(bool alreadyDisconnected) = 0;
    // A new connection is being made: its address looked up, then reached.
    virtual void setUp() = 0;
    virtual void preparing() = 0;
    virtual void ready() = 0;
    // The connection could not be made (for now): the owner asks again.
    virtual void waiting(const std::error_code& error) = 0;
    // A made connection broke.
    virtual void failed(const std::error_code& error) = 0;
    // The connection was closed, by the owner or in order by the peer.
    virtual void cancelled() = 0;
    virtual void sendFailed(const std::error_code& error) = 0;
    // A read failed; the link then ends with failed().
    virtual void receiveFailed(const std::error_code& error) { (void)error; }
    // The peer ended its side: no more data will come.
    virtual void receivedEnd() {}
    // A received frame is no OSC packet (the description of why).
    virtual void parseFailed(const std::string& description) { (void)description; }
};

// An OSC client over TCP to one host and port: didConnect once connected,
// didDisconnect when the connection ends or cannot be made.
//
// Threads: the resolver and the socket live on the queue given at creation;
// the delegate is told there. isConnected reads an atomic the queue
// publishes; every operation and the destructor post to the queue.
class OSCTCPClient {
public:
    OSCTCPClient(std::string host, std::uint16_t port, OSCTransportFraming framing, std::shared_ptr<SerialQueue> queue,
                 std::weak_ptr<OSCTCPDelegate> delegate, std::shared_ptr<OSCTCPClientTrace> trace = nullptr);
    // Closes on the queue; never waits.
    ~OSCTCPClient();
    OSCTCPClient(const OSCTCPClient&) = delete;
    OSCTCPClient& operator=(const OSCTCPClient&) = delete;

    // The interface whose IPv4 address the connection leaves from, from the
    // next connection on; none lets the system choose. Returns at once.
    void setInterface(std::optional<std::string> interfaceName);

    // Returns at once. Does nothing while connected or connecting.
    void connect();
    // Ends the connection once it is made; an attempt still under way goes
    // on, and its connection is reported as usual.
    void disconnect();
    // Ends the connection or the attempt, whichever there is.
    void close();
    bool isConnected() const;

    // Dropped when not connected; returns at once. failed, when given, is
    // called on the queue with the error when the packet could not be
    // written (the link broke, or it was closed, before its bytes went out).
    using SendFailed = std::function<void(const std::error_code& error)>;
    void send(const OSCPacket& packet, SendFailed failed = {});

    // For a peer whose lone messages outgrow maximumOSCPacketSize: frames and
    // messages up to this size are read, larger ones dropped. From the next
    // connection on.
    void setMaximumPacketSize(std::size_t size);
    // How frames that do not decode are told; each one by default. From the
    // next connection on.
    void setDecodeFailures(OSCDecodeFailures decodeFailures);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace kestrin
