// Position and level intake on the network: PosiStageNet at 1,000 trackers
// x 60 Hz (25 datagrams a frame) and sACN at 100 universes x 44 Hz, sent by
// a child process over loopback, read (a) by a bare recvfrom loop that parses
// them (the trackers into a table by number, the levels into a table by
// universe), and (b) by the application's handlers (PSN: socket, chunk reader,
// tracked-point store and its publication to the main thread; sACN: one
// receiver per universe on shared sockets, reader, merge, levels). Prints the receiving
// process's CPU time per second of traffic and the ratio to the bare loop.
// Run inside a network namespace (loopback with a multicast route):
//   bench_TrackingIntakeBench [seconds] [rounds] [psn|sacn|latency]
// (the last, for a profile of one scenario: both when absent; latency
// prints, per PSN frame, the time from its first datagram's send to the
// store holding its last datagram, and no CPU).
#include "BenchPSN.h"
#include "BenchSupport.h"
#include "foundation/MainQueue.h"
#include "families/psn/model/PSNConnectionHandler.h"
#include "families/psn/model/PSNMessages.h"
#include "families/sacn/model/SACNConnectionHandler.h"
#include "models/network/sacn/SACNPacketReader.h"
#include "models/network/services/SACNPackets.h"

#include <QCoreApplication>

#include <fmt/format.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace kestrin;
using kestrin::bench::argument;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int psnTrackers = 1000;
constexpr int psnRate = 60;
constexpr int psnPerDatagram = 40;
constexpr int universes = 100;
constexpr int sacnRate = 44;
constexpr std::uint16_t psnPort = 56570;

// stamp: the steady clock when the frame's first datagram left.
std::string psnDatagram(int first, int frame, std::uint64_t stamp) {
    return bench::psnDataDatagram(first, frame, psnTrackers, psnPerDatagram, stamp);
}

// The child: sends for the given seconds at the scenario's rate.
int sender(const std::string& kind, int seconds) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    in_addr loopback{htonl(INADDR_LOOPBACK)};
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
    const int rate = kind == "psn" ? psnRate : sacnRate;
    const auto interval = std::chrono::nanoseconds(1'000'000'000LL / rate);
    const auto start = Clock::now();
    std::uint8_t sequence = 0;
    for (int frame = 0; frame < rate * seconds; ++frame) {
        std::this_thread::sleep_until(start + interval * frame);
        if (kind == "psn") {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(psnPort);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const auto stamp = std::uint64_t(Clock::now().time_since_epoch().count());
            for (int first = 0; first < psnTrackers; first += psnPerDatagram) {
                const auto d = psnDatagram(first, frame, stamp);
                ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
        } else {
            sacn::DataPacket packet;
            packet.cid.fill(0x42);
            packet.sourceName = "bench";
            packet.sequence = sequence++;
            packet.slots.assign(512, std::uint8_t(frame));
            for (int u = 1; u <= universes; ++u) {
                packet.universe = std::uint16_t(u);
                const auto d = sacn::encode(packet);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(sacn::port);
                to.sin_addr.s_addr = htonl(sacn::multicastAddress(std::uint16_t(u)));
                ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
        }
    }
    ::close(fd);
    return 0;
}

// Runs the scenario while the main thread serves its queue; CPU seconds per
// second of traffic, and the datagrams counted.
struct Result {
    double cpuPerSecond = 0;
    std::uint64_t datagrams = 0;
};
template <class Count>
Result measure(const char* self, const std::string& kind, int seconds, Count count) {
    const double cpu = bench::cpuWhileChildRuns(self, {"send", kind, std::to_string(seconds)});
    return {cpu / seconds, count()};
}

// A bare loop: one socket on the PSN port, or for sACN sockets of 20 groups
// each (the system's limit per socket), read as they become ready, each
// datagram parsed: the trackers into a table by number, the levels into one
// by universe.
Result bare(const char* self, const std::string& kind, int seconds) {
    const int groupsPerSocket = 20;
    const int socketCount = kind == "psn" ? 1 : (universes + groupsPerSocket - 1) / groupsPerSocket;
    std::vector<pollfd> fds;
    for (int i = 0; i < socketCount; ++i) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const int off = 0;
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
        const int big = 4 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(kind == "psn" ? psnPort : sacn::port);
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        if (kind != "psn")
            for (int u = 1 + i * groupsPerSocket; u <= std::min(universes, (i + 1) * groupsPerSocket); ++u) {
                ip_mreqn request{};
                request.imr_multiaddr.s_addr = htonl(sacn::multicastAddress(std::uint16_t(u)));
                request.imr_ifindex = int(if_nametoindex("lo"));
                ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
            }
        fds.push_back({fd, POLLIN, 0});
    }
    std::atomic<bool> running{true};
    std::atomic<std::uint64_t> received{0};
    std::vector<NumberedCoordinates> points(psnTrackers);
    std::vector<std::array<std::uint8_t, 512>> levels(universes + 1);
    const bool psnKind = kind == "psn";
    std::thread reader([&] {
        std::vector<std::uint8_t> buffer(65536);
        while (running.load()) {
            if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
            for (auto& p : fds) {
                if (!(p.revents & POLLIN)) continue;
                sockaddr_in from{};
                socklen_t size = sizeof from;
                ssize_t n = 0;
                while ((n = ::recvfrom(p.fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size)) >= 0) {
                    const std::span<const std::uint8_t> datagram(buffer.data(), std::size_t(n));
                    if (psnKind) {
                        const auto located = psn::locatePacket(datagram);
                        const auto* list = std::get_if<psn::TrackerList>(&located);
                        if (!list) continue;
                        psn::readTrackers(datagram, *list, AutoPoint::SourcePositionUnits::meters,
                                          AutoPoint::SourceRotationUnits::radians, [&](const NumberedCoordinates& point) {
                                              if (point.number < points.size()) points[point.number] = point;
                                          });
                    } else {
                        const auto read = sacn::readDataPacket(datagram);
                        const auto* packet = std::get_if<sacn::DataPacketView>(&read);
                        if (!packet || packet->universe > universes) continue;
                        std::memcpy(levels[packet->universe].data(), packet->slots.data(), packet->slots.size());
                    }
                    received.fetch_add(1, std::memory_order_relaxed);
                }
            }
        }
    });
    const auto result = measure(self, kind, seconds, [&] { return received.load(); });
    running = false;
    reader.join();
    for (const auto& p : fds) ::close(p.fd);
    return result;
}

// The application's handler on the benchmark's port, with its connection,
// which the handler does not keep alive.
struct PSNInput {
    std::shared_ptr<PSNConnection> connection;
    std::shared_ptr<PSNConnectionHandler> handler;
};
PSNInput makePSNInput() {
    auto connection = makePSNConnection();
    connection->setInterface("lo");
    connection->setHostname("127.0.0.1");
    connection->setPort(psnPort);
    connection->setEnabled(true);
    auto handler = PSNConnectionHandler::make(connection, nullptr, nullptr);
    return {std::move(connection), std::move(handler)};
}

Result psnHandler(const char* self, int seconds) {
    const auto [connection, handler] = makePSNInput();
    handler->start();
    std::size_t points = 0;
    const auto result = measure(self, "psn", seconds, [&] {
        PSNConnectionHandler::queue()->sync([&] { points = handler->automationInput().pointCount(); });
        return std::uint64_t(points);
    });
    handler->stop();
    return result;
}

// Passes the socket's calls on to the handler and notes, after each
// datagram has gone into the store, how long ago its frame began to leave.
class LatencyProbe : public UDPServerDelegate {
public:
    explicit LatencyProbe(std::shared_ptr<PSNConnectionHandler> handler) : handler_(std::move(handler)) {}
    void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) override {
        handler_->didReceive(server, datagram, sender);
        std::uint64_t stamp = 0;
        if (datagram.size() >= 16) std::memcpy(&stamp, datagram.data() + 8, sizeof stamp);
        const auto now = std::uint64_t(Clock::now().time_since_epoch().count());
        if (stamp != frameStamp_) {
            if (frameStamp_ != 0) lastInStore.push_back(double(lastSeen_ - frameStamp_) / 1000.0);
            frameStamp_ = stamp;
            firstInStore.push_back(double(now - stamp) / 1000.0);
        }
        lastSeen_ = now;
    }
    void didFinishBurst(UDPServer& server) override {
        handler_->didFinishBurst(server);
        ++bursts;
    }
    void didClose(UDPServer& server, const std::optional<std::error_code>& error) override {
        handler_->didClose(server, error);
    }
    // Microseconds, one per frame; on the handler's queue.
    std::vector<double> firstInStore, lastInStore;
    std::uint64_t bursts = 0;

private:
    std::shared_ptr<PSNConnectionHandler> handler_;
    std::uint64_t frameStamp_ = 0, lastSeen_ = 0;
};

void psnLatency(const char* self, int seconds) {
    const auto [connection, handler] = makePSNInput();
    auto probe = std::make_shared<LatencyProbe>(handler);
    handler->udpServer().setDelegate(probe);
    handler->start();
    bench::cpuWhileChildRuns(self, {"send", "psn", std::to_string(seconds)});
    handler->stop();
    PSNConnectionHandler::queue()->sync([] {});
    const auto quantile = bench::percentile;
    const auto frames = probe->lastInStore.size();
    fmt::print("PSN latency over {} frames, {} bursts ({:.2f} a frame): first datagram in the store "
               "median {:.0f} us; last datagram in the store median {:.0f} us, p90 {:.0f} us, p99 {:.0f} us, "
               "max {:.0f} us\n",
               frames, probe->bursts, frames ? double(probe->bursts) / double(frames) : 0.0,
               quantile(probe->firstInStore, 0.5),
               quantile(probe->lastInStore, 0.5), quantile(probe->lastInStore, 0.9), quantile(probe->lastInStore, 0.99),
               quantile(probe->lastInStore, 1.0));
}

Result sacnHandlers(const char* self, int seconds) {
    std::vector<std::shared_ptr<SACNConnection>> connections;
    std::vector<std::shared_ptr<SACNConnectionHandler>> handlers;
    for (int u = 1; u <= universes; ++u) {
        auto connection = makeSACNConnection();
        connection->setInterface("lo");
        connection->setUniverse(std::uint16_t(u));
        connection->setEnabled(true);
        auto handler = SACNConnectionHandler::make(connection, nullptr, nullptr);
        handler->start();
        connections.push_back(connection);
        handlers.push_back(handler);
    }
    const auto result = measure(self, "sacn", seconds, [&] {
        std::uint64_t lit = 0;
        for (const auto& h : handlers) lit += h->levels()[0] != 0 ? 1 : 0;
        return lit;
    });
    for (const auto& h : handlers) h->stop();
    return result;
}

void print(const char* name, const Result& bareLoop, const Result& handlers, const char* what) {
    fmt::print("{:<5} bare recvfrom + parse {:7.2f} ms CPU/s ({} datagrams) | handlers {:7.2f} ms CPU/s ({} {}) | ratio {:.2f}\n",
               name, bareLoop.cpuPerSecond * 1000, bareLoop.datagrams, handlers.cpuPerSecond * 1000,
               handlers.datagrams, what, bareLoop.cpuPerSecond > 0 ? handlers.cpuPerSecond / bareLoop.cpuPerSecond : 0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "send") return sender(argv[2], std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    attachMainQueue();
    const int seconds = argument(argc, argv, 1, 10);
    const int rounds = argument(argc, argv, 2, 3);
    const std::string only = argc > 3 ? argv[3] : "";
    fmt::print("PSN {} trackers x {} Hz ({} datagrams/s); sACN {} universes x {} Hz; {} s a side, {} rounds\n",
               psnTrackers, psnRate, psnRate * psnTrackers / psnPerDatagram, universes, sacnRate, seconds, rounds);
    // The sides alternate, so that what else the machine does weighs on both.
    for (int round = 1; round <= rounds; ++round) {
        fmt::print("round {}\n", round);
        if (only == "latency") {
            psnLatency(argv[0], seconds);
            continue;
        }
        if (only != "sacn") {
            const auto psnBare = bare(argv[0], "psn", seconds);
            const auto psn = psnHandler(argv[0], seconds);
            print("PSN", psnBare, psn, "points held");
        }
        if (only != "psn") {
            const auto sacnBare = bare(argv[0], "sacn", seconds);
            const auto sacnInput = sacnHandlers(argv[0], seconds);
            print("sACN", sacnBare, sacnInput, "universes with levels");
        }
    }
    return 0;
}
