#include "support/MulticastSender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kestrin::test {

MulticastSender::MulticastSender(const std::string& interfaceAddress) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("no UDP socket");
    in_addr address{};
    if (::inet_pton(AF_INET, interfaceAddress.c_str(), &address) != 1) throw std::runtime_error("bad address");
    ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &address, sizeof address);
    const unsigned char loop = 1;
    ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    const int buffer = 4 << 20;
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
}

MulticastSender::~MulticastSender() {
    if (fd_ >= 0) ::close(fd_);
}

bool MulticastSender::send(const std::string& to, std::uint16_t port, const std::string& bytes) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    if (::inet_pton(AF_INET, to.c_str(), &target.sin_addr) != 1) return false;
    return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) ==
           static_cast<ssize_t>(bytes.size());
}

} // namespace kestrin::test
