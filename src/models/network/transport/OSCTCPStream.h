#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/transport/OSCStreamFramer.h"
#include "models/network/transport/OSCTCPDelegate.h"

#include <asio/ip/tcp.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kestrin {

// One connected TCP socket carrying framed OSC packets, on one serial queue:
// reads, cuts frames, decodes and tells the delegate; writes in order. Used by
// OSCTCPClient and OSCTCPServer; every member runs on the queue.
class OSCTCPStream : public std::enable_shared_from_this<OSCTCPStream> {
public:
    using ClosedHandler = std::function<void(OSCTCPStream&)>;
    // The most one read takes from the socket; a frame that does not decode
    // is told with the size of the read that ended it.
    static constexpr std::size_t readSize = 8192;

    OSCTCPStream(asio::ip::tcp::socket socket, OSCTransportFraming framing, std::shared_ptr<SerialQueue> queue,
                 std::weak_ptr<OSCTCPDelegate> delegate, ClosedHandler onClosed,
                 std::size_t maximumPacketSize = maximumOSCPacketSize,
                 OSCDecodeFailures decodeFailures = OSCDecodeFailures::eachFrame);

    const asio::ip::tcp::endpoint& peer() const noexcept { return peer_; }
    bool isOpen() const noexcept { return open_; }
    // When the peer last sent bytes (or the stream was made).
    std::chrono::steady_clock::time_point lastReceived() const noexcept { return lastReceived_; }

    // Begins reading; the delegate hears of the peer first.
    void start();
    // failed, when given, hears why the bytes could not be written.
    using SendFailed = std::function<void(const std::error_code& error)>;
    void send(std::vector<std::uint8_t> packetBytes, SendFailed failed = {});
    // Closes without an error; the delegate hears of it once.
    void close();

private:
    void readMore();
    void writeNext();
    void finish(const std::optional<std::error_code>& error);

    asio::ip::tcp::socket socket_;
    std::unique_ptr<OSCStreamFramer> framer_;
    std::shared_ptr<SerialQueue> queue_;
    std::weak_ptr<OSCTCPDelegate> delegate_;
    ClosedHandler onClosed_;
    std::size_t maximumPacketSize_;
    OSCDecodeFailures decodeFailures_;
    asio::ip::tcp::endpoint peer_;
    std::vector<std::uint8_t> readBuffer_;
    struct Write {
        std::vector<std::uint8_t> bytes;
        SendFailed failed;
    };
    std::deque<Write> writes_;
    bool writing_ = false;
    bool open_ = true;
    std::chrono::steady_clock::time_point lastReceived_ = std::chrono::steady_clock::now();
};

} // namespace kestrin
