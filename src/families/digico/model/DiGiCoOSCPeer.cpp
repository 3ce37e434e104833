#include "families/digico/model/DiGiCoOSCPeer.h"

#include "models/network/NetworkInterface.h"

#include <asio/ip/address.hpp>
#include <asio/ip/udp.hpp>

namespace kestrin {

std::shared_ptr<DiGiCoOSCPeer> DiGiCoOSCPeer::make(std::optional<std::string> interfaceName, std::string remoteHost,
                                                   std::uint16_t localPort, std::uint16_t remotePort,
                                                   std::weak_ptr<DiGiCoOSCPeerDelegate> delegate,
                                                   std::shared_ptr<SerialQueue> queue) {
    auto peer = std::make_shared<DiGiCoOSCPeer>(std::move(interfaceName), std::move(remoteHost), localPort, remotePort,
                                                std::move(delegate), std::move(queue));
    peer->server_->setDelegate(peer);
    return peer;
}

DiGiCoOSCPeer::DiGiCoOSCPeer(std::optional<std::string> interfaceName, std::string remoteHost, std::uint16_t localPort,
                             std::uint16_t remotePort, std::weak_ptr<DiGiCoOSCPeerDelegate> delegate,
                             std::shared_ptr<SerialQueue> queue)
    : interface_(std::move(interfaceName)), localPort_(localPort), remoteHost_(std::move(remoteHost)),
      remotePort_(remotePort), delegate_(std::move(delegate)), queue_(std::move(queue)),
      server_(std::make_shared<UDPServer>(interface_, localPort_, std::weak_ptr<UDPServerDelegate>(), queue_)) {}

DiGiCoOSCPeer::~DiGiCoOSCPeer() {
    if (sender_) {
        std::error_code ec;
        sender_->close(ec);
    }
}

bool DiGiCoOSCPeer::isRunning() const { return server_->isListening(); }

void DiGiCoOSCPeer::setRemoteHost(std::string host) {
    if (host == remoteHost_) return;
    remoteHost_ = std::move(host);
    remoteAddress_.reset();
    if (isRunning()) resolve();
}

void DiGiCoOSCPeer::start() {
    if (isRunning()) return;
    server_->listen(!interface_ || interface_->empty());
    if (!sender_) {
        asio::ip::udp::socket socket(queue_->executor());
        socket.open(asio::ip::udp::v4());
        if (interface_ && !interface_->empty()) {
            // Queries leave from the interface the connection names.
            if (const auto address = ipv4AddressOfInterface(*interface_))
                socket.bind(asio::ip::udp::endpoint(asio::ip::make_address_v4(*address), 0));
        }
        sender_.emplace(std::move(socket));
    }
    resolve();
}

void DiGiCoOSCPeer::stop() {
    if (sender_) {
        std::error_code ec;
        sender_->close(ec);
        sender_.reset();
    }
    server_->close();
}

void DiGiCoOSCPeer::resolve() {
    std::error_code ec;
    const auto literal = asio::ip::make_address(remoteHost_, ec);
    if (!ec) {
        remoteAddress_ = literal;
        return;
    }
    if (resolving_ == remoteHost_) return;
    resolving_ = remoteHost_;
    auto resolver = std::make_shared<asio::ip::udp::resolver>(queue_->executor());
    resolver->async_resolve(asio::ip::udp::v4(), remoteHost_, "",
                            queue_->bind([weak = weak_from_this(), resolver, host = remoteHost_](
                                             const std::error_code& error,
                                             asio::ip::udp::resolver::results_type results) {
                                const auto self = weak.lock();
                                if (!self || self->remoteHost_ != host) return;
                                self->resolving_.clear();
                                if (!error && !results.empty()) self->remoteAddress_ = results.begin()->endpoint().address();
                            }));
}

void DiGiCoOSCPeer::send(const OSCMessage& message) {
    if (!isRunning() || !sender_) throw std::system_error(std::make_error_code(std::errc::not_connected), "peer is not running");
    if (!remoteAddress_)
        throw std::system_error(std::make_error_code(std::errc::host_unreachable), "host " + remoteHost_ + " not resolved");
    const auto bytes = encodeOSCPacket(OSCPacket(message));
    sender_->send_to(asio::buffer(bytes), asio::ip::udp::endpoint(*remoteAddress_, remotePort_));
}

void DiGiCoOSCPeer::didReceive(UDPServer&, std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender) {
    if (const auto delegate = delegate_.lock()) delegate->peerDidReceive(*this, datagram, sender);
}

void DiGiCoOSCPeer::didClose(UDPServer&, const std::optional<std::error_code>& error) {
    if (const auto delegate = delegate_.lock()) delegate->peerDidClose(*this, error);
}

} // namespace kestrin
