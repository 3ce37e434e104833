#include "models/network/transport/OSCTCPClient.h"

#include "models/network/transport/OSCTCPStream.h"

#include <asio/connect.hpp>

#include <atomic>

namespace kestrin {

struct OSCTCPClient::Impl : std::enable_shared_from_this<Impl> {
    std::string host;
    std::uint16_t port = 0;
    OSCTransportFraming framing;
    std::shared_ptr<SerialQueue> queue;
    std::weak_ptr<OSCTCPDelegate> delegate;

    // On the queue.
    std::optional<asio::ip::tcp::resolver> resolver;
    std::optional<asio::ip::tcp::socket> connecting;
    std::shared_ptr<OSCTCPStream> stream;
    std::uint64_t generation = 0;
    std::size_t maximumPacketSize = maximumOSCPacketSize;

    std::atomic<bool> connected{false};

    void connect() {
        if (stream || connecting) {
            return;
        }
        const auto attempt = ++generation;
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
            self->connecting.emplace(self->queue->executor());
            asio::async_connect(*self->connecting, results,
                                self->queue->bind([self, attempt](const std::error_code& ec, const asio::ip::tcp::endpoint&) {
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
            }));
        }));
    }

    void failed(const std::error_code& ec) {
        if (auto target = delegate.lock()) {
            target->didDisconnect(asio::ip::tcp::endpoint(), ec);
        }
    }

    void adopt(asio::ip::tcp::socket socket) {
        stream = std::make_shared<OSCTCPStream>(std::move(socket), framing, queue, delegate,
                                                [weak = weak_from_this()](OSCTCPStream& closed) {
            if (auto self = weak.lock(); self && self->stream.get() == &closed) {
                self->stream.reset();
                self->connected = false;
            }
        }, maximumPacketSize);
        connected = true;
        stream->start();
    }

    void close() {
        ++generation;
        resolver.reset();
        if (connecting) {
            std::error_code ignored;
            connecting->close(ignored);
            connecting.reset();
        }
        if (auto closing = std::move(stream)) {
            stream.reset();
            closing->close();
        }
        connected = false;
    }
};

OSCTCPClient::OSCTCPClient(std::string host, std::uint16_t port, OSCTransportFraming framing,
                           std::shared_ptr<SerialQueue> queue, std::weak_ptr<OSCTCPDelegate> delegate)
    : impl_(std::make_shared<Impl>()) {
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

void OSCTCPClient::connect() {
    impl_->queue->async([impl = impl_] { impl->connect(); });
}

void OSCTCPClient::close() {
    impl_->queue->async([impl = impl_] { impl->close(); });
}

bool OSCTCPClient::isConnected() const { return impl_->connected.load(); }

void OSCTCPClient::send(const OSCPacket& packet) {
    auto bytes = encodeOSCPacket(packet);
    impl_->queue->async([impl = impl_, bytes = std::move(bytes)]() mutable {
        if (impl->stream) {
            impl->stream->send(std::move(bytes));
        }
    });
}

void OSCTCPClient::setMaximumPacketSize(std::size_t size) {
    impl_->queue->async([impl = impl_, size] { impl->maximumPacketSize = size; });
}

} // namespace kestrin
