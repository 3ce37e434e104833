#include "models/network/transport/OSCTCPServer.h"

#include "foundation/LogRepeatFilter.h"
#include "models/network/NetworkInterface.h"
#include "models/network/NetworkLog.h"
#include "models/network/transport/OSCTCPStream.h"

#include <asio/ip/address_v4.hpp>
#include <asio/steady_timer.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <list>
#include <mutex>
#include <vector>

namespace kestrin {

namespace {

enum class AcceptFailure { fatal, retry, retryLater };

// The errors of one connection in the backlog, or of resources short for a
// moment, leave the listening socket as it was; any other ends it.
AcceptFailure acceptFailure(const std::error_code& ec) {
    if (ec.category() != asio::error::get_system_category()) return AcceptFailure::fatal;
    switch (ec.value()) {
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        // The connection waits in the backlog: an accept at once fails again.
        return AcceptFailure::retryLater;
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case EINTR:
    case EAGAIN:
    case ETIMEDOUT:
    case ENETDOWN:
    case ENETUNREACH:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENONET:
    case EOPNOTSUPP:
        return AcceptFailure::retry;
    default:
        return AcceptFailure::fatal;
    }
}

constexpr auto acceptRetryDelay = std::chrono::milliseconds(100);

} // namespace

struct OSCTCPServer::Impl : std::enable_shared_from_this<Impl> {
    std::optional<std::string> interfaceName;
    std::uint16_t port = 0;
    OSCTransportFraming framing;
    std::shared_ptr<SerialQueue> queue;
    std::weak_ptr<OSCTCPDelegate> delegate;
    Limits limits;

    // Cleared by the server's destructor: a server gone is told nothing. A
    // destructor waits only for a report under way; recursive, since the
    // delegate may release the server from within its report.
    std::recursive_mutex ownerMutex;
    OSCTCPServer* owner = nullptr;

    // On the queue.
    std::optional<asio::ip::tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> idleTimer;
    std::optional<asio::steady_timer> retryTimer;
    LogRepeatFilter refusals;
    std::list<std::shared_ptr<OSCTCPStream>> clients;
    std::uint64_t generation = 0; // accepts of an older acceptor are ignored

    std::atomic<bool> listening{false};
    std::atomic<int> boundPort{-1};
    std::atomic<std::size_t> clientCount{0};

    void listen() {
        if (acceptor) {
            return;
        }
        auto address = asio::ip::address_v4::any();
        if (interfaceName) {
            const auto text = ipv4AddressOfInterface(*interfaceName);
            if (!text) {
                throw std::system_error(std::error_code(ENODEV, std::system_category()),
                                        "no IPv4 address on interface " + *interfaceName);
            }
            address = asio::ip::make_address_v4(*text);
        }
        asio::ip::tcp::acceptor next(queue->executor());
        const asio::ip::tcp::endpoint endpoint(address, port);
        next.open(endpoint.protocol());
        next.set_option(asio::ip::tcp::acceptor::reuse_address(true));
        next.bind(endpoint);
        next.listen();
        boundPort = next.local_endpoint().port();
        acceptor.emplace(std::move(next));
        listening = true;
        accept(++generation);
        watchIdle(generation);
    }

    // Closes clients silent for the idle timeout, checked a few times per timeout.
    void watchIdle(std::uint64_t forGeneration) {
        const auto period = std::clamp<std::chrono::steady_clock::duration>(limits.idleTimeout / 4,
                                                                           std::chrono::milliseconds(10),
                                                                           std::chrono::minutes(1));
        if (!idleTimer) idleTimer.emplace(queue->executor());
        idleTimer->expires_after(period);
        idleTimer->async_wait(queue->bind([self = shared_from_this(), forGeneration](const std::error_code& ec) {
            if (ec || forGeneration != self->generation || !self->acceptor) return;
            const auto now = std::chrono::steady_clock::now();
            std::vector<std::shared_ptr<OSCTCPStream>> idle;
            for (const auto& client : self->clients) {
                if (now - client->lastReceived() >= self->limits.idleTimeout) idle.push_back(client);
            }
            for (const auto& client : idle) client->close();
            self->watchIdle(forGeneration);
        }));
    }

    // A client beyond a cap is closed before anyone hears of it.
    bool refuse(const asio::ip::tcp::socket& socket) {
        std::error_code ec;
        const auto peer = socket.remote_endpoint(ec);
        if (ec) return true;
        std::size_t fromPeer = 0;
        for (const auto& client : clients) {
            if (client->peer().address() == peer.address()) ++fromPeer;
        }
        const bool full = clients.size() >= limits.maxClients;
        if (!full && fromPeer < limits.maxClientsPerAddress) return false;
        const std::string source = peer.address().to_string();
        const auto verdict = refusals.note("refused", source);
        if (verdict.logInFull) {
            Log::oscError(fmt::format("Refused a TCP connection from {} to port {}: {}", source, boundPort.load(),
                                      full ? fmt::format("the server holds its limit of {} connections", limits.maxClients)
                                           : fmt::format("that address holds its limit of {} connections",
                                                         limits.maxClientsPerAddress)));
        }
        if (verdict.repeats > 0) logRefusals(verdict.repeats, verdict.source);
        return true;
    }
    void logRefusals(std::uint64_t count, std::string_view source) {
        Log::oscError(fmt::format("Refused {} more TCP connections from {} to port {} beyond the limits", count,
                                  source, boundPort.load()));
    }

    void accept(std::uint64_t forGeneration) {
        acceptor->async_accept(queue->bind([self = shared_from_this(), forGeneration](const std::error_code& ec,
                                                                                      asio::ip::tcp::socket socket) {
            if (forGeneration != self->generation || !self->acceptor || ec == asio::error::operation_aborted) {
                return;
            }
            if (!ec) {
                if (self->refuse(socket)) {
                    std::error_code ignored;
                    socket.close(ignored);
                } else {
                    self->adopt(std::move(socket));
                }
                self->accept(forGeneration);
                return;
            }
            switch (acceptFailure(ec)) {
            case AcceptFailure::retry: self->accept(forGeneration); return;
            case AcceptFailure::retryLater: self->acceptLater(forGeneration); return;
            case AcceptFailure::fatal:
                self->shutDown();
                self->stopped(ec);
                return;
            }
        }));
    }

    void acceptLater(std::uint64_t forGeneration) {
        if (!retryTimer) retryTimer.emplace(queue->executor());
        retryTimer->expires_after(acceptRetryDelay);
        retryTimer->async_wait(queue->bind([self = shared_from_this(), forGeneration](const std::error_code& ec) {
            if (ec || forGeneration != self->generation || !self->acceptor) return;
            self->accept(forGeneration);
        }));
    }

    void adopt(asio::ip::tcp::socket socket) {
        auto stream = std::make_shared<OSCTCPStream>(std::move(socket), framing, queue, delegate,
                                                     [weak = weak_from_this()](OSCTCPStream& closed) {
            if (auto self = weak.lock()) {
                self->clients.remove_if([&](const auto& client) { return client.get() == &closed; });
                self->clientCount = self->clients.size();
            }
        });
        clients.push_back(stream);
        clientCount = clients.size();
        stream->start();
    }

    void close() {
        if (shutDown()) stopped(std::nullopt);
    }

    // Whether it was listening.
    bool shutDown() {
        ++generation;
        refusals.drain([&](std::string_view, std::string_view source, std::uint64_t count) { logRefusals(count, source); });
        if (idleTimer) idleTimer->cancel();
        if (retryTimer) retryTimer->cancel();
        const bool wasListening = acceptor.has_value();
        if (acceptor) {
            std::error_code ignored;
            acceptor->close(ignored);
            acceptor.reset();
        }
        auto closing = std::move(clients);
        clients.clear();
        for (auto& client : closing) {
            client->close();
        }
        clientCount = 0;
        listening = false;
        boundPort = -1;
        return wasListening;
    }

    void stopped(const std::optional<std::error_code>& error) {
        std::lock_guard lock(ownerMutex);
        if (!owner) return;
        if (auto target = delegate.lock()) target->didStopListening(*owner, error);
    }
};

OSCTCPServer::OSCTCPServer(std::optional<std::string> interfaceName, std::uint16_t port, OSCTransportFraming framing,
                           std::shared_ptr<SerialQueue> queue, std::weak_ptr<OSCTCPDelegate> delegate, Limits limits)
    : impl_(std::make_shared<Impl>()) {
    impl_->limits = limits;
    impl_->interfaceName = std::move(interfaceName);
    impl_->port = port;
    impl_->framing = framing;
    impl_->queue = std::move(queue);
    impl_->delegate = std::move(delegate);
    impl_->owner = this;
}

OSCTCPServer::~OSCTCPServer() {
    {
        std::lock_guard lock(impl_->ownerMutex);
        impl_->owner = nullptr;
    }
    // The queued work holds the socket state, not this object: nothing waits.
    impl_->queue->async([impl = impl_] { impl->close(); });
}

void OSCTCPServer::listen() {
    std::exception_ptr failure;
    impl_->queue->sync([&] {
        try {
            impl_->listen();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void OSCTCPServer::close() {
    impl_->queue->async([impl = impl_] { impl->close(); });
}

bool OSCTCPServer::isListening() const { return impl_->listening.load(); }

std::optional<std::uint16_t> OSCTCPServer::boundPort() const {
    const int port = impl_->boundPort.load();
    return port < 0 ? std::nullopt : std::optional<std::uint16_t>(static_cast<std::uint16_t>(port));
}

std::size_t OSCTCPServer::clientCount() const { return impl_->clientCount.load(); }

void OSCTCPServer::send(const OSCPacket& packet) {
    auto bytes = encodeOSCPacket(packet);
    impl_->queue->async([impl = impl_, bytes = std::move(bytes)] {
        for (auto& client : impl->clients) {
            client->send(bytes);
        }
    });
}

} // namespace kestrin
