#pragma once

// Plain sockets on loopback for the transport and handler tests: a datagram
// from nowhere in particular, whether a port is taken, and a listening
// socket made to fail.

#include <asio/ip/address.hpp>

#include <cstdint>
#include <vector>

namespace kestrin::test {

inline const asio::ip::address loopback = asio::ip::make_address("127.0.0.1");

// One datagram from an ephemeral port.
void sendDatagram(std::uint16_t port, const std::vector<std::uint8_t>& bytes,
                  const asio::ip::address& to = loopback);
// Whether nobody holds the port: a socket that shares nothing can bind it.
bool udpPortFree(std::uint16_t port);
// A UDP port the kernel hands out as free now, for tests that run side by side.
std::uint16_t freeUdpPort();
// Connections a server closed linger in TIME_WAIT, so this binds as servers
// do (address reuse); a listening socket still refuses it.
bool tcpPortFree(std::uint16_t port);
// Breaks this process's TCP socket listening on the port, as a failing
// network stack would: its pending accept fails (EINVAL on Linux). Whether
// one was found.
bool breakListeningSocket(std::uint16_t port);

} // namespace kestrin::test
