#include "support/MulticastSender.h"

#include "support/Fixtures.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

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

bool MulticastSender::flood(const std::string& to, std::uint16_t port, const std::vector<std::string>& datagrams,
                            int total) {
    using namespace std::chrono_literals;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < total; ++i) {
        if (!send(to, port, datagrams[std::size_t(i) % datagrams.size()])) return false;
        if (i % 100 == 99) std::this_thread::sleep_until(start + (i + 1) * 100us);
    }
    return true;
}

bool countSettles(const std::function<std::uint64_t()>& count, std::uint64_t total) {
    using namespace std::chrono_literals;
    std::uint64_t seen = 0;
    return spinUntil(
        [&] {
            const auto now = count();
            if (now == total) return true;
            if (now == seen && now > 0) {
                spinFor(300ms);
                return count() == now;
            }
            seen = now;
            return false;
        },
        20s);
}

} // namespace kestrin::test
