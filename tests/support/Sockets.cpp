#include "support/Sockets.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>

#include <system_error>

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

} // namespace kestrin::test
