#pragma once

#include "models/network/osc/OSCPacket.h"

#include <asio/ip/tcp.hpp>

#include <cstddef>
#include <optional>
#include <system_error>

namespace kestrin {

class OSCTCPServer;

// How frames that do not decode are told: each one, or once per read (the
// read's first, with the read's size) for a peer whose owner hears of the
// received bytes rather than of frames. Either way such a frame is dropped
// and the stream goes on with the next one.
enum class OSCDecodeFailures { eachFrame, oncePerRead };

// The owner of an OSC TCP client or server, told on the queue given to the
// transport at creation.
class OSCTCPDelegate {
public:
    virtual ~OSCTCPDelegate() = default;
    virtual void didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint& peer) = 0;
    virtual void didFailToDecode(const OSCParseError& error, const asio::ip::tcp::endpoint& peer) {}
    // The same, with the size of the received bytes that held the frame;
    // by default only the above.
    virtual void didFailToDecodeData(const OSCParseError& error, std::size_t receivedBytes,
                                     const asio::ip::tcp::endpoint& peer) {
        (void)receivedBytes;
        didFailToDecode(error, peer);
    }
    // A read failed (the link then ends with that error); an orderly end
    // from the peer is no failure.
    virtual void didFailToReceive(const std::error_code& error, const asio::ip::tcp::endpoint& peer) {}
    // A client connected to the server, or the client reached its server.
    virtual void didConnect(const asio::ip::tcp::endpoint& peer) {}
    // Once per connection that was made or tried; with the error that ended it, if any.
    virtual void didDisconnect(const asio::ip::tcp::endpoint& peer, const std::optional<std::error_code>& error) {}
    // The server's listening socket closed: by close(), without an error, or
    // on the error that ended it. Once per listen; never for a server that
    // is already destroyed.
    virtual void didStopListening(OSCTCPServer& server, const std::optional<std::error_code>& error) {}
};

} // namespace kestrin
