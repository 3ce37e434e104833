// UDP intake: datagrams at a steady rate through UDPServer to its delegate
// queue (on the shared pool and on a thread of its own), against a bare
// recvfrom loop on the same kind of socket. Prints loss
// and delivery latency (send to delegate call). Run inside a network namespace:
//   bench_UDPIntakeBench [rate per second] [seconds] [payload bytes]
#include "BenchSupport.h"
#include "models/network/transport/UDPServer.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

using kestrin::bench::argument;
using namespace kestrin;
using Clock = std::chrono::steady_clock;

namespace {

struct Header {
    std::uint64_t sequence;
    std::int64_t sentNanoseconds;
};

std::int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct Tally {
    std::mutex mutex;
    std::vector<std::int64_t> latencies;
    std::uint64_t received = 0;
    std::uint64_t outOfOrder = 0;
    std::uint64_t lastSequence = 0;

    void record(const std::uint8_t* data, std::size_t size) {
        if (size < sizeof(Header)) return;
        Header header;
        std::memcpy(&header, data, sizeof header);
        const auto latency = nowNanoseconds() - header.sentNanoseconds;
        std::lock_guard lock(mutex);
        if (received > 0 && header.sequence < lastSequence) ++outOfOrder;
        lastSequence = header.sequence;
        ++received;
        latencies.push_back(latency);
    }
};

int makeSender() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    return fd;
}

// Sends at a steady rate; returns how many were sent.
std::uint64_t send(std::uint16_t port, int rate, int seconds, std::size_t payload) {
    const int fd = makeSender();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<std::uint8_t> datagram(std::max(payload, sizeof(Header)), 0x2a);
    const auto interval = std::chrono::nanoseconds(1'000'000'000LL / rate);
    const std::uint64_t total = static_cast<std::uint64_t>(rate) * static_cast<std::uint64_t>(seconds);
    const auto start = Clock::now();
    for (std::uint64_t i = 0; i < total; ++i) {
        std::this_thread::sleep_until(start + interval * static_cast<std::int64_t>(i));
        const Header header{i, nowNanoseconds()};
        std::memcpy(datagram.data(), &header, sizeof header);
        ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    ::close(fd);
    return total;
}

void report(const char* name, std::uint64_t sent, Tally& tally) {
    std::lock_guard lock(tally.mutex);
    auto& l = tally.latencies;
    std::sort(l.begin(), l.end());
    auto percentile = [&](double p) -> double {
        if (l.empty()) return 0;
        const auto index = std::min(l.size() - 1, static_cast<std::size_t>(p * static_cast<double>(l.size())));
        return static_cast<double>(l[index]) / 1000.0;
    };
    const double loss = sent ? 100.0 * static_cast<double>(sent - tally.received) / static_cast<double>(sent) : 0;
    fmt::print("{:<10} sent {:>7} received {:>7} loss {:>6.3f}% reordered {:>3}  latency us p50 {:>7.1f} p99 {:>8.1f} "
               "p99.9 {:>8.1f} max {:>9.1f}\n",
               name, sent, tally.received, loss, tally.outOfOrder, percentile(0.50), percentile(0.99),
               percentile(0.999), l.empty() ? 0.0 : static_cast<double>(l.back()) / 1000.0);
}

class Delegate : public UDPServerDelegate {
public:
    explicit Delegate(Tally& tally) : tally_(tally) {}
    void didReceive(UDPServer&, std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint&) override {
        tally_.record(datagram.data(), datagram.size());
    }
    void didClose(UDPServer&, const std::optional<std::error_code>&) override {}

private:
    Tally& tally_;
};

// On the shared pool every wake-up of the socket also wakes a second pool
// thread to take over the wait; on a thread of its own it does not.
void runServer(int rate, int seconds, std::size_t payload, SerialQueue::Kind kind) {
    Tally tally;
    auto delegate = std::make_shared<Delegate>(tally);
    auto queue = SerialQueue::make("app.kestrinhq.Kestrin.UDPIntakeBenchHandler", kind);
    UDPServer server(std::string("lo"), 0, delegate, queue);
    server.listen(false);
    const auto port = *server.boundPort();
    const auto sent = send(port, rate, seconds, payload);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server.close();
    report(kind == SerialQueue::Kind::shared ? "UDPServer" : "own thread", sent, tally);
}

void runBare(int rate, int seconds, std::size_t payload) {
    Tally tally;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t size = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    timeval timeout{0, 100'000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::atomic<bool> running{true};
    std::thread receiver([&] {
        std::vector<std::uint8_t> buffer(65536);
        while (running.load()) {
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const auto n = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (n >= 0) tally.record(buffer.data(), static_cast<std::size_t>(n));
        }
    });
    const auto sent = send(ntohs(local.sin_port), rate, seconds, payload);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    running = false;
    receiver.join();
    ::close(fd);
    report("recvfrom", sent, tally);
}

} // namespace

int main(int argc, char** argv) {
    const int rate = argument(argc, argv, 1, 20000);
    const int seconds = argument(argc, argv, 2, 10);
    const auto payload = static_cast<std::size_t>(argument(argc, argv, 3, 200));
    fmt::print("{} datagrams/s of {} bytes for {} s on loopback\n", rate, payload, seconds);
    runBare(rate, seconds, payload);
    runServer(rate, seconds, payload, SerialQueue::Kind::shared);
    runServer(rate, seconds, payload, SerialQueue::Kind::ownThread);
    return 0;
}
