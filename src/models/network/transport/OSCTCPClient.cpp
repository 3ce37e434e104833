#include "models/network/transport/OSCTCPClient.h"

#include "models/network/NetworkInterface.h"
#include "models/network/transport/OSCTCPStream.h"

#include <asio/connect.hpp>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace kestrin {

// The stream reports to the client, which traces the link's end and hands
// every report on to its delegate.
struct OSCTCPClient::Impl : OSCTCPDelegate, std::enable_shared_from_this<Impl> {
    std::string host;
    std::uint16_t port = 0;
    OSCTransportFraming framing;
    std::shared_ptr<SerialQueue> queue;
    std::weak_ptr<OSCTCPDelegate> delegate;
    std::shared_ptr<OSCTCPClientTrace> trace;

    // On the queue.
    std::optional<std::string> interfaceName;
    std::optional<asio::ip::tcp::resolver> resolver;
    std::optional<asio::ip::tcp::socket> connecting;
    std::shared_ptr<OSCTCPStream> stream;
    std::uint64_t generation = 0;
    std::size_t maximumPacketSize = maximumOSCPacketSize;
    OSCDecodeFailures decodeFailures = OSCDecodeFailures::eachFrame;

    std::atomic<bool> connected{false};

    void connect() {
        if (stream || connecting) {
            return;
        }
        const auto attempt = ++generation;
        if (trace) trace->setUp();
        resolver.emplace(queue->executor());
        resolver->async_resolve(host, std::to_string(port),
                                queue->bind([self = shared_from_this(), attempt](
                                                const std::error_code& ec, asio::ip::tcp::resolver::results_type results) {
            if (attempt != self->generation) {
                return;
            }
            self->resolver.reset();
            if (ec) {
                self->failed(ec);
                return;
            }
            if (self->trace) self->trace->preparing();
            self->connecting.emplace(self->queue->executor());
            auto connected = self->queue->bind([self, attempt](const std::error_code& ec) {
                if (attempt != self->generation || !self->connecting) {
                    return;
                }
                auto socket = std::move(*self->connecting);
                self->connecting.reset();
                if (ec) {
                    self->failed(ec);
                    return;
                }
                self->adopt(std::move(socket));
            });
            if (!self->interfaceName) {
                asio::async_connect(*self->connecting, results,
                                    [connected](const std::error_code& ec, const asio::ip::tcp::endpoint&) mutable {
                                        connected(ec);
                                    });
                return;
            }
            // From the interface's own address: one IPv4 peer address is tried.
            std::error_code refused;
            const auto local = self->localEndpoint(refused);
            const auto remote = std::find_if(results.begin(), results.end(),
                                             [](const auto& entry) { return entry.endpoint().address().is_v4(); });
            if (!refused && remote == results.end())
                refused = std::make_error_code(std::errc::address_family_not_supported);
            if (!refused) self->connecting->open(asio::ip::tcp::v4(), refused);
            if (!refused) self->connecting->bind(local, refused);
            if (refused) {
                self->connecting.reset();
                self->failed(refused);
                return;
            }
            self->connecting->async_connect(remote->endpoint(), std::move(connected));
        }));
    }

    // Port 0: the system picks the local port, on the interface's address.
    asio::ip::tcp::endpoint localEndpoint(std::error_code& ec) const {
        const auto text = ipv4AddressOfInterface(*interfaceName);
        if (!text) {
            ec = std::error_code(ENODEV, std::system_category());
            return {};
        }
        return {asio::ip::make_address_v4(*text, ec), 0};
    }

    // The connection could not be made.
    void failed(const std::error_code& ec) {
        if (trace) trace->waiting(ec);
        if (auto target = delegate.lock()) {
            target->didDisconnect(asio::ip::tcp::endpoint(), ec);
        }
    }

    void didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint& peer) override {
        if (auto target = delegate.lock()) target->didReceivePacket(std::move(packet), peer);
    }
    void didFailToDecodeData(const OSCParseError& error, std::size_t receivedBytes,
                             const asio::ip::tcp::endpoint& peer) override {
        if (trace) trace->parseFailed(error.what());
        if (auto target = delegate.lock()) target->didFailToDecodeData(error, receivedBytes, peer);
    }
    void didFailToReceive(const std::error_code& error, const asio::ip::tcp::endpoint& peer) override {
        if (trace) trace->receiveFailed(error);
        if (auto target = delegate.lock()) target->didFailToReceive(error, peer);
    }
    void didConnect(const asio::ip::tcp::endpoint& peer) override {
        if (trace) trace->ready();
        if (auto target = delegate.lock()) target->didConnect(peer);
    }
    void didDisconnect(const asio::ip::tcp::endpoint& peer, const std::optional<std::error_code>& error) override {
        if (trace) {
            if (error) {
                trace->failed(*error);
            } else {
                if (!closing) trace->receivedEnd();
                trace->cancelled();
            }
        }
        if (auto target = delegate.lock()) target->didDisconnect(peer, error);
    }

    void adopt(asio::ip::tcp::socket socket) {
        stream = std::make_shared<OSCTCPStream>(std::move(socket), framing, queue,
                                                std::weak_ptr<OSCTCPDelegate>(shared_from_this()),
                                                [weak = weak_from_this()](OSCTCPStream& closed) {
            if (auto self = weak.lock(); self && self->stream.get() == &closed) {
                self->stream.reset();
                self->connected = false;
            }
        }, maximumPacketSize, decodeFailures);
        connected = true;
        stream->start();
    }

    void close() {
        ++generation;
        // An attempt still under way ends here, unreported to the delegate.
        if (trace && (resolver || connecting)) trace->cancelled();
        resolver.reset();
        if (connecting) {
            std::error_code ignored;
            connecting->close(ignored);
            connecting.reset();
        }
        closeStream();
    }

    void disconnect() {
        if (stream) closeStream();
    }

    void closeStream() {
        if (auto open = std::move(stream)) {
            stream.reset();
            closing = true;
            open->close();
            closing = false;
        }
        connected = false;
    }

    // On the queue: the stream ends because this side closed it.
    bool closing = false;
};

OSCTCPClient::OSCTCPClient(std::string host, std::uint16_t port, OSCTransportFraming framing,
                           std::shared_ptr<SerialQueue> queue, std::weak_ptr<OSCTCPDelegate> delegate,
                           std::shared_ptr<OSCTCPClientTrace> trace)
    : impl_(std::make_shared<Impl>()) {
    impl_->trace = std::move(trace);
    impl_->host = std::move(host);
    impl_->port = port;
    impl_->framing = framing;
    impl_->queue = std::move(queue);
    impl_->delegate = std::move(delegate);
}

OSCTCPClient::~OSCTCPClient() {
    // The queued work holds the socket state, not this object: nothing waits.
    impl_->queue->async([impl = impl_] { impl->close(); });
}

void OSCTCPClient::setInterface(std::optional<std::string> interfaceName) {
    impl_->queue->async([impl = impl_, name = std::move(interfaceName)] { impl->interfaceName = name; });
}

void OSCTCPClient::connect() {
    if (impl_->trace) impl_->trace->connecting(isConnected());
    impl_->queue->async([impl = impl_] { impl->connect(); });
}

void OSCTCPClient::disconnect() {
    if (impl_->trace) impl_->trace->disconnecting(!isConnected());
    impl_->queue->async([impl = impl_] { impl->disconnect(); });
}

void OSCTCPClient::close() {
    if (impl_->trace) impl_->trace->disconnecting(!isConnected());
    impl_->queue->async([impl = impl_] { impl->close(); });
}

bool OSCTCPClient::isConnected() const { return impl_->connected.load(); }

void OSCTCPClient::send(const OSCPacket& packet, SendFailed failed) {
    // Told on the queue, as a failed write is; nothing to tell without a
    // trace or a caller that asks.
    SendFailed told;
    if (impl_->trace || failed)
        told = [weak = std::weak_ptr<Impl>(impl_), failed = std::move(failed)](const std::error_code& error) {
            if (const auto self = weak.lock(); self && self->trace) self->trace->sendFailed(error);
            if (failed) failed(error);
        };
    std::vector<std::uint8_t> bytes;
    try {
        bytes = encodeOSCPacket(packet);
    } catch (const std::length_error&) {
        // Larger than any packet: it cannot be sent at all.
        impl_->queue->async([impl = impl_, told = std::move(told)] {
            if (impl->stream && told) told(std::make_error_code(std::errc::message_size));
        });
        return;
    }
    if (bytes.empty()) return;
    impl_->queue->async([impl = impl_, bytes = std::move(bytes), told = std::move(told)]() mutable {
        if (impl->stream) impl->stream->send(std::move(bytes), std::move(told));
    });
}

void OSCTCPClient::setMaximumPacketSize(std::size_t size) {
    impl_->queue->async([impl = impl_, size] { impl->maximumPacketSize = size; });
}

void OSCTCPClient::setDecodeFailures(OSCDecodeFailures decodeFailures) {
    impl_->queue->async([impl = impl_, decodeFailures] { impl->decodeFailures = decodeFailures; });
}

} // namespace kestrin
