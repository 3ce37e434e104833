/*
 * Receives E1.31 packets for one universe and keeps the decoded ones in arrival order for tests to
 * query. The constructor opens and joins the socket, then starts a thread that polls it and calls
 * readPending(), which a test may also call directly. Reading is serialised by readLock_ and the
 * packet list is guarded by lock_, taken in that order. Queries work on copies, so a test can
 * inspect packets while more arrive.
 */
#include "support/SACNReceiver.h"

#include "support/Fixtures.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace kestrin::test {

namespace {

std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
std::uint32_t be32(const std::uint8_t* p) {
    // The casts come before the shifts because a byte promotes to signed int, where a set top bit
    // shifted by 24 would land in the sign.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// E1.31-2016 section 4, table 4-1: a data packet, or nothing.
bool decode(const std::uint8_t* p, std::size_t n, SACNReceived& out) {
    // 126 bytes reach through the start code at offset 125, so a packet with no slots still passes
    // and every fixed offset below is in range.
    if (n < 126) return false;
    static const std::uint8_t identifier[12] = {0x41, 0x53, 0x43, 0x2d, 0x45, 0x31, 0x2e, 0x31, 0x37, 0, 0, 0};
    if (be16(p) != 0x0010 || be16(p + 2) != 0 || std::memcmp(p + 4, identifier, 12) != 0) return false;
    // Each layer's length counts from its own flags to the end of the packet.
    if ((be16(p + 16) & 0x0FFF) != n - 16 || (be16(p + 38) & 0x0FFF) != n - 38 || (be16(p + 115) & 0x0FFF) != n - 115)
        return false;
    if (be32(p + 18) != 4 || be32(p + 40) != 2 || p[117] != 2 || p[118] != 0xA1) return false;
    // The property count includes the start code: a 638-byte packet carries 513 values, which are
    // the start code and 512 slots.
    if (be16(p + 119) != 0 || be16(p + 121) != 1 || be16(p + 123) != n - 125) return false;
    out.cid.assign(p + 22, p + 38);
    const auto* name = reinterpret_cast<const char*>(p + 44);
    // The name field is 64 bytes and a name that fills it has no terminator, hence the bounded
    // length.
    out.sourceName.assign(name, strnlen(name, 64));
    out.priority = p[108];
    out.sequence = p[111];
    out.options = p[112];
    out.universe = be16(p + 113);
    out.startCode = p[125];
    out.slots.assign(p + 126, p + n);
    return true;
}

} // namespace

SACNReceiver::SACNReceiver(std::uint16_t universe, const std::string& interfaceAddress) : universe_(universe) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    const int on = 1, off = 0;
    // Must precede bind, so that several sockets that set it can share the port.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Without this, Linux also delivers groups joined by other sockets on the host to a socket
    // bound to the wildcard address.
    setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(5568);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    ip_mreq join{};
    // The universe's high and low bytes end the group address: universe 258 gives 239.255.1.2.
    const std::string group = "239.255." + std::to_string(universe >> 8) + "." + std::to_string(universe & 0xFF);
    inet_pton(AF_INET, group.c_str(), &join.imr_multiaddr);
    inet_pton(AF_INET, interfaceAddress.c_str(), &join.imr_interface);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
        setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Started last, when fd_ is settled; after a failure above there is no thread and
    // isListening() is false.
    thread_ = std::thread([this] { run(); });
}

SACNReceiver::~SACNReceiver() {
    // The thread is joined before the close, since it still polls fd_. The poll timeout keeps that
    // wait short.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

void SACNReceiver::run() {
    while (!stop_) {
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0) continue;
        readPending();
    }
}

void SACNReceiver::readPending() {
    // Held from the read to the record, so that no datagram is ever between
    // the socket and the list while another thread looks.
    std::lock_guard reading(readLock_);
    std::vector<std::uint8_t> buffer(1500);
    for (;;) {
        // Does not block even if another caller emptied the socket after poll reported data; the
        // error then ends the loop.
        const auto got = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got < 0) return;
        SACNReceived packet;
        packet.at = std::chrono::steady_clock::now();
        // Other universes' groups are not joined; a stray one is dropped all the same.
        if (!decode(buffer.data(), std::size_t(got), packet) || packet.universe != universe_) continue;
        std::lock_guard guard(lock_);
        packets_.push_back(std::move(packet));
    }
}

std::vector<SACNReceived> SACNReceiver::packets() const {
    std::lock_guard guard(lock_);
    return packets_;
}

std::vector<SACNReceived> SACNReceiver::packets(std::uint8_t startCode) const {
    std::vector<SACNReceived> out;
    // Moving is fine here: packets() returned a copy, so the stored list keeps its contents.
    for (auto& packet : packets())
        if (packet.startCode == startCode) out.push_back(std::move(packet));
    return out;
}

void SACNReceiver::clear() {
    std::lock_guard guard(lock_);
    packets_.clear();
}

bool SACNReceiver::waitFor(const std::function<bool(const SACNReceived&)>& match, std::chrono::milliseconds timeout) {
    // Starting at zero lets packets received before the call match too. Later passes test only
    // newcomers, and the min below keeps the start in range if clear() shrank the list.
    std::size_t seen = 0;
    return spinUntil(
        [&] {
            const auto all = packets();
            const bool found = std::any_of(all.begin() + std::ptrdiff_t(std::min(seen, all.size())), all.end(), match);
            seen = all.size();
            return found;
        },
        timeout);
}

std::vector<int> SACNReceiver::levels(int slot) const {
    std::vector<int> out;
    for (const auto& packet : packets(0x00))
        if (int(packet.slots.size()) >= slot) out.push_back(packet.slots[std::size_t(slot - 1)]);
    return out;
}

} // namespace kestrin::test
