#include "support/Sockets.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>

#include <algorithm>
#include <random>
#include <system_error>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrin::test {

void sendDatagram(std::uint16_t port, const std::vector<std::uint8_t>& bytes, const asio::ip::address& to) {
    asio::io_context io;
    asio::ip::udp::socket socket(io, asio::ip::udp::endpoint(asio::ip::udp::v4(), 0));
    socket.send_to(asio::buffer(bytes), {to, port});
}

bool udpPortFree(std::uint16_t port) {
    asio::io_context io;
    asio::ip::udp::socket socket(io, asio::ip::udp::v4());
    std::error_code ec;
    socket.bind({asio::ip::udp::v4(), port}, ec);
    return !ec;
}

std::uint16_t freeUdpPort() {
    // Below the kernel's ephemeral range (32768 and up), where the suite's
    // other programs' outgoing sockets take their ports: a number handed out
    // here is not taken by a client between the probe and the test's bind.
    // Free for TCP too, as tests listen on it both ways; random, as the
    // suite's programs run side by side.
    static std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto port = static_cast<std::uint16_t>(20000 + random() % 12000);
        if (udpPortFree(port) && tcpPortFree(port)) return port;
    }
    asio::io_context io;
    asio::ip::udp::socket probe(io, asio::ip::udp::endpoint(asio::ip::udp::v4(), 0));
    return probe.local_endpoint().port();
}

bool tcpPortFree(std::uint16_t port) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::v4());
    acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    std::error_code ec;
    acceptor.bind({asio::ip::tcp::v4(), port}, ec);
    if (!ec) acceptor.listen(1, ec);
    return !ec;
}

bool breakListeningSocket(std::uint16_t port) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const int highest = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536));
    for (int fd = 0; fd < highest; ++fd) {
        int listening = 0;
        socklen_t length = sizeof listening;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening) continue;
        sockaddr_in address{};
        socklen_t addressLength = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0) continue;
        if (address.sin_family != AF_INET || ntohs(address.sin_port) != port) continue;
        return ::shutdown(fd, SHUT_RDWR) == 0;
    }
    return false;
}

} // namespace kestrin::test
