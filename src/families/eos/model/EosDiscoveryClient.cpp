/*
 * Sends datagrams over an IPv4 UDP socket that is opened on the first send and optionally tied to
 * one network interface. The destination host may be changed between sends and is guarded by a
 * mutex. The socket has no lock, so calls to open and send must not overlap.
 */
#include "families/eos/model/EosDiscoveryClient.h"

#include "models/network/NetworkInterface.h"

#include <asio/ip/udp.hpp>

#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace kestrin {

struct EosDiscoveryClient::Socket {
    explicit Socket(SerialQueue::Executor& executor) : socket(executor) {}
    asio::ip::udp::socket socket;
};

EosDiscoveryClient::EosDiscoveryClient(std::optional<std::string> interfaceName, std::string host, std::uint16_t port,
                                       std::shared_ptr<SerialQueue> queue)
    : interfaceName_(std::move(interfaceName)), port_(port), queue_(std::move(queue)), host_(std::move(host)) {}

// Socket is a complete type here, which a unique_ptr to it needs for its destruction.
EosDiscoveryClient::~EosDiscoveryClient() = default;

std::string EosDiscoveryClient::host() const {
    std::lock_guard lock(hostMutex_);
    return host_;
}

void EosDiscoveryClient::setHost(std::string host) {
    std::lock_guard lock(hostMutex_);
    host_ = std::move(host);
}

// Works on a local socket and hands it to the member only at the end, so a failure on the way
// closes the new socket and leaves the member unchanged.
bool EosDiscoveryClient::open() {
    auto socket = std::make_unique<Socket>(queue_->executor());
    std::error_code ec;
    socket->socket.open(asio::ip::udp::v4(), ec);
    if (ec) return false;
    const int fd = socket->socket.native_handle();
    const int one = 1;
    const int zero = 0;
    // Without this option the system refuses to send to a broadcast address.
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) return false;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &zero, sizeof zero);
    if (interfaceName_ && !interfaceName_->empty()) {
        // A broadcast leaves by the interface the socket is tied to. Where the
        // system refuses the tie, the interface's own address as the source
        // still picks its subnet's route.
        if (interfaceName_->size() >= IF_NAMESIZE) return false;
        if (::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, interfaceName_->c_str(),
                         static_cast<socklen_t>(interfaceName_->size())) != 0) {
            const auto address = ipv4AddressOfInterface(*interfaceName_);
            if (!address) return false;
            const auto local = asio::ip::make_address_v4(*address, ec);
            if (ec) return false;
            // Port 0 lets the system pick a free source port; only the address matters here.
            socket->socket.bind(asio::ip::udp::endpoint(local, 0), ec);
            if (ec) return false;
        }
    }
    // A full send buffer then makes send return false instead of blocking its thread.
    socket->socket.non_blocking(true, ec);
    if (ec) return false;
    socket_ = std::move(socket);
    return true;
}

bool EosDiscoveryClient::send(std::span<const std::uint8_t> datagram) {
    if (!socket_ && !open()) return false;
    std::error_code ec;
    // Only a numeric IPv4 address is accepted; a host name is not looked up and fails here.
    const auto address = asio::ip::make_address_v4(host(), ec);
    if (ec) return false;
    socket_->socket.send_to(asio::buffer(datagram.data(), datagram.size()), asio::ip::udp::endpoint(address, port_), 0,
                            ec);
    // After other errors the socket is kept and used again by the next send.
    if (ec) {
        // A socket whose interface went away stays broken: open afresh next time.
        if (ec == asio::error::no_such_device || ec == asio::error::network_down) socket_.reset();
        return false;
    }
    return true;
}

} // namespace kestrin
