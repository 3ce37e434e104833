// OSC actions intake at line rate: CPU per message, allocations and loss for
// datagrams sent at a steady rate through the real UDPServer, the OSC actions
// handler and its processor, side by side with a bare thread that does the
// same work (recvmmsg batches, each datagram checked in place) and one with a
// blocking recvfrom + liblo decode, in three rounds; then a malformed flood through the same handler (CPU
// and log growth). The intake runs three times: console traffic; traffic
// under the processor's root, each burst handed over in one post; and the
// same with one post per message. Run inside a network namespace:
//   bench_OSCActionsIntakeBench [rate per second] [seconds] [flood seconds] [parts]
// parts: 1 the bare loop only, 2 the intake of console traffic only, 3 the
// intake of traffic under the processor's root only (for tracing one of
// them); otherwise all. Console traffic is not for the processor and is
// never copied out of its datagram; traffic under the root is copied and
// handed over, and matches no command.
#include "BenchSupport.h"
#include "foundation/Log.h"
#include "foundation/LogDestination.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/actions/OSCActionsConnectionHandler.h"
#include "models/actions/OSCActionsProcessor.h"
#include "platform/ComputerName.h"

#include <QCoreApplication>

#include <fmt/format.h>
#include <lo/lo.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

using kestrin::bench::argument;
using kestrin::bench::processCPUSeconds;
using namespace kestrin;
using Clock = std::chrono::steady_clock;

namespace {

std::atomic<std::uint64_t> allocations{0};

} // namespace

// Every allocation of the process, for allocations per message: malloc
// itself is replaced, so that liblo's and Qt's allocations count as much as
// C++'s (operator new allocates through it).
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}

namespace {

class BenchComputerName : public ComputerName {
public:
    BenchComputerName() : ComputerName("Bench Computer") {}
};

double threadCPUSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Counters {
    long voluntary = 0;
    long involuntary = 0;
};

Counters switches() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

// What an actions port is sent. The address changes every message, so the
// repeat filter passes all of them.
enum class Traffic {
    console,  // a console's own traffic: not for the processor, never copied
    underRoot // under the processor's root, copied and handed over, matching no command
};

std::vector<std::vector<std::uint8_t>> traffic(Traffic kind) {
    std::vector<std::vector<std::uint8_t>> out;
    for (int i = 0; i < 64; ++i) {
        const auto address = kind == Traffic::console ? fmt::format("/eos/out/event/cue/1/{}/fire", i)
                                                      : fmt::format("/kestrin/cue/1/{}/fire", i);
        out.push_back(encodeOSCPacket(OSCMessage{address, {OSCArguments::int32(i), OSCArguments::string("Act 1 open")}}));
    }
    return out;
}

// The kernel's view of a UDP socket on loopback: what waits in its queue and
// what it dropped.
struct SocketQueue {
    std::uint64_t waiting = 0;
    std::uint64_t drops = 0;
};

std::optional<SocketQueue> socketQueue(std::uint16_t port) {
    std::FILE* file = std::fopen("/proc/net/udp", "r");
    if (!file) return std::nullopt;
    char line[512];
    std::optional<SocketQueue> found;
    const std::string local = fmt::format(":{:04X}", port);
    while (std::fgets(line, sizeof line, file)) {
        unsigned slot = 0, localAddress = 0, localPort = 0, remoteAddress = 0, remotePort = 0, state = 0;
        unsigned long tx = 0, rx = 0, drops = 0;
        char rest[256] = {};
        if (std::sscanf(line, " %u: %X:%X %X:%X %X %lX:%lX %255[^\n]", &slot, &localAddress, &localPort, &remoteAddress,
                        &remotePort, &state, &tx, &rx, rest) < 9 ||
            localPort != port)
            continue;
        // The drop count is the last field of the line.
        const char* last = std::strrchr(rest, ' ');
        drops = std::strtoul(last ? last + 1 : rest, nullptr, 10);
        found = SocketQueue{rx, drops};
    }
    std::fclose(file);
    return found;
}

struct Sent {
    std::uint64_t count = 0;
    double cpuSeconds = 0; // the sender's own, to take out of the process's
    std::uint64_t allocations = 0;
};

Sent send(std::uint16_t port, int rate, int seconds, const std::vector<std::vector<std::uint8_t>>& datagrams) {
    Sent sent;
    std::thread sender([&] {
        const double cpuStart = threadCPUSeconds();
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto interval = std::chrono::nanoseconds(1'000'000'000LL / rate);
        const std::uint64_t total = static_cast<std::uint64_t>(rate) * static_cast<std::uint64_t>(seconds);
        const auto start = Clock::now();
        // Sent in ticks of a millisecond: the sleeps stay cheap and the rate holds.
        std::uint64_t i = 0;
        while (i < total) {
            const auto now = Clock::now();
            const auto due = std::min<std::uint64_t>(total, static_cast<std::uint64_t>((now - start) / interval) + 1);
            for (; i < due; ++i) {
                const auto& d = datagrams[i % datagrams.size()];
                ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(fd);
        sent.count = total;
        sent.cpuSeconds = threadCPUSeconds() - cpuStart;
    });
    sender.join();
    return sent;
}

struct Result {
    const char* name;
    std::uint64_t sent;
    std::uint64_t received;
    double cpuSeconds;
    std::uint64_t allocations;
    Counters switches;
};

void print(const Result& r) {
    const double perMessage = r.received ? r.cpuSeconds * 1e6 / static_cast<double>(r.received) : 0;
    const double loss = r.sent ? 100.0 * static_cast<double>(r.sent - std::min(r.sent, r.received)) / static_cast<double>(r.sent) : 0;
    fmt::print("{:<22} sent {:>8} received {:>8} loss {:>6.3f}%  CPU {:>6.2f} us/message  allocations {:>5.2f}/message  "
               "context switches {:>5.2f}/message\n",
               r.name, r.sent, r.received, loss, perMessage,
               r.received ? static_cast<double>(r.allocations) / static_cast<double>(r.received) : 0.0,
               r.received ? static_cast<double>(r.switches.voluntary + r.switches.involuntary) / static_cast<double>(r.received) : 0.0);
}

// The comparisons: one thread, a blocking recvfrom and liblo's decoder; and
// the like-for-like one, which does the intake's own work: datagrams taken
// in batches with recvmmsg and each checked where it lies (oscpack's
// in-place reading of the packet and its message), nothing copied out.
Result runBare(int rate, int seconds, bool batched = false) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int buffer = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t size = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    timeval timeout{0, 100'000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::atomic<bool> running{true};
    std::atomic<std::uint64_t> received{0};
    std::thread receiver([&] {
        if (batched) {
            constexpr unsigned batch = 64;
            std::vector<std::uint8_t> storage(std::size_t{batch} * 2048);
            std::vector<iovec> pieces(batch);
            std::vector<mmsghdr> headers(batch);
            std::vector<sockaddr_in> senders(batch);
            for (unsigned i = 0; i < batch; ++i) {
                pieces[i] = {storage.data() + std::size_t{i} * 2048, 2048};
                headers[i].msg_hdr.msg_iov = &pieces[i];
                headers[i].msg_hdr.msg_iovlen = 1;
                headers[i].msg_hdr.msg_name = &senders[i];
            }
            while (running.load(std::memory_order_relaxed)) {
                for (unsigned i = 0; i < batch; ++i) headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
                // The first datagram waited for, the rest of the batch taken as it is.
                const int n = ::recvmmsg(fd, headers.data(), batch, MSG_WAITFORONE, nullptr);
                for (int i = 0; i < n; ++i) {
                    try {
                        const osc::ReceivedPacket packet(reinterpret_cast<const char*>(pieces[std::size_t(i)].iov_base),
                                                         std::size_t{headers[std::size_t(i)].msg_len});
                        if (!packet.IsBundle()) {
                            const osc::ReceivedMessage message(packet);
                            benchmark::DoNotOptimize(message.AddressPattern());
                        }
                        received.fetch_add(1, std::memory_order_relaxed);
                    } catch (const osc::Exception&) {
                    }
                }
            }
            return;
        }
        std::vector<std::uint8_t> bytes(65536);
        while (running.load(std::memory_order_relaxed)) {
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const auto n = ::recvfrom(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (n <= 0) continue;
            int result = 0;
            lo_message message = lo_message_deserialise(bytes.data(), static_cast<std::size_t>(n), &result);
            if (message) {
                received.fetch_add(1, std::memory_order_relaxed);
                lo_message_free(message);
            }
        }
    });
    const auto datagrams = traffic(Traffic::console);
    const auto switchesBefore = switches();
    const double cpuBefore = processCPUSeconds();
    const auto allocationsBefore = allocations.load();
    const auto sent = send(ntohs(local.sin_port), rate, seconds, datagrams);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double cpu = processCPUSeconds() - cpuBefore - sent.cpuSeconds;
    const auto allocated = allocations.load() - allocationsBefore;
    const auto switchesAfter = switches();
    running = false;
    receiver.join();
    ::close(fd);
    return {batched ? "recvmmsg + in place" : "recvfrom + liblo", sent.count, received.load(), cpu, allocated,
            {switchesAfter.voluntary - switchesBefore.voluntary, switchesAfter.involuntary - switchesBefore.involuntary}};
}

struct Intake {
    OSCActionsProcessor processor;
    std::shared_ptr<OSCActionsConnection> connection = makeOSCActionsConnection();
    std::shared_ptr<OSCActionsConnectionHandler> handler;

    // onePostEach: the handler's sink posts every message on its own, as
    // before bursts were handed over together; for the comparison.
    explicit Intake(bool onePostEach = false) {
        connection->setMethod(OSCActionsConnection::Method::udp);
        connection->setInterface("lo");
        connection->setPort(0);
        connection->setEnabled(true);
        const DiscoveryService::Environment discovery{std::make_shared<BenchComputerName>(), {}};
        OSCActionsProcessor::Sink sink = processor.sink();
        if (onePostEach) sink = [one = sink](OSCMessage message) { one(std::move(message)); };
        handler = OSCActionsConnectionHandler::make(connection, nullptr, std::nullopt, discovery, std::move(sink));
        handler->start();
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        while (!(handler->udpServer() && handler->udpServer()->boundPort()) && Clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~Intake() { handler->stop(); }
    std::uint16_t port() const { return handler->udpServer()->boundPort().value_or(0); }
};

// Console traffic never reaches the processor: what the intake took is what
// the kernel handed over, the socket's drops aside, once its queue is empty.
Result runIntake(int rate, int seconds, Traffic kind, bool onePostEach = false) {
    Intake intake(onePostEach);
    const auto datagrams = traffic(kind);
    const auto port = intake.port();
    const auto dropsBefore = socketQueue(port).value_or(SocketQueue{}).drops;
    const auto switchesBefore = switches();
    const double cpuBefore = processCPUSeconds();
    const auto allocationsBefore = allocations.load();
    const auto sent = send(port, rate, seconds, datagrams);
    auto received = [&]() -> std::uint64_t {
        if (kind == Traffic::underRoot) return intake.processor.receivedCount();
        const auto queue = socketQueue(port);
        if (!queue || queue->waiting > 0) return 0;
        return sent.count - std::min(sent.count, queue->drops - dropsBefore);
    };
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (received() < sent.count && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300) - std::chrono::milliseconds(10));
    const double cpu = processCPUSeconds() - cpuBefore - sent.cpuSeconds;
    const auto allocated = allocations.load() - allocationsBefore;
    const auto switchesAfter = switches();
    const char* name = kind == Traffic::console ? "UDPServer + processor"
                                                : (onePostEach ? "same, one post each" : "same, under the root");
    return {name, sent.count, received(), cpu, allocated,
            {switchesAfter.voluntary - switchesBefore.voluntary, switchesAfter.involuntary - switchesBefore.involuntary}};
}

std::uintmax_t logBytes() {
    Log::flush();
    std::error_code ec;
    const auto size = std::filesystem::file_size(Log::logger().openFileHandlePath(), ec);
    return ec ? 0 : size;
}

void runFlood(int rate, int seconds, double validCPUPerSecond) {
    Intake intake;
    std::vector<std::vector<std::uint8_t>> malformed{{'/', 'b', 'a', 'd'},
                                                     {'/', 'a', 0, 0, ',', 'i', 0, 0},
                                                     {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0}};
    const auto logBefore = logBytes();
    const double cpuBefore = processCPUSeconds();
    const auto sent = send(intake.port(), rate, seconds, malformed);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double cpu = processCPUSeconds() - cpuBefore - sent.cpuSeconds;
    const auto growth = logBytes() - logBefore;
    const double cpuPerSecond = cpu / seconds;
    fmt::print("{:<22} sent {:>8} malformed  CPU {:>5.1f}% of a core ({:.2f}x the valid case)  log growth {} bytes\n",
               "malformed flood", sent.count, 100.0 * cpuPerSecond,
               validCPUPerSecond > 0 ? cpuPerSecond / validCPUPerSecond : 0.0, growth);
}

} // namespace

int main(int argc, char** argv) {
    // The log goes to a folder of its own, never the user's.
    char folder[] = "/tmp/kestrin-intake-bench-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    ::setenv("KESTRIN_SUPPORT_DIRECTORY", folder, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QCoreApplication app(argc, argv);
    const int rate = argument(argc, argv, 1, 20000);
    const int seconds = argument(argc, argv, 2, 10);
    const int floodSeconds = argument(argc, argv, 3, 30);
    const int parts = argument(argc, argv, 4, 0);
    fmt::print("{} datagrams/s for {} s on loopback, malformed flood for {} s\n", rate, seconds, floodSeconds);
    if (parts == 1 || parts == 2 || parts == 3) {
        print(parts == 1 ? runBare(rate, seconds) : runIntake(rate, seconds, parts == 2 ? Traffic::console : Traffic::underRoot));
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        return 0;
    }
    // Three rounds, the sides alternating within each: a busy machine's
    // drift falls on both alike.
    double intakeCPU = 0;
    for (int round = 1; round <= 3; ++round) {
        fmt::print("round {}\n", round);
        const auto liblo = runBare(rate, seconds);
        print(liblo);
        const auto bare = runBare(rate, seconds, true);
        print(bare);
        const auto intake = runIntake(rate, seconds, Traffic::console);
        print(intake);
        const auto underRoot = runIntake(rate, seconds, Traffic::underRoot);
        print(underRoot);
        const auto single = runIntake(rate, seconds, Traffic::underRoot, /*onePostEach=*/true);
        print(single);
        intakeCPU = intake.cpuSeconds;
        auto ratio = [&](const Result& r) {
            return (r.cpuSeconds / static_cast<double>(r.received)) / (bare.cpuSeconds / static_cast<double>(bare.received));
        };
        if (bare.received > 0 && liblo.received > 0 && intake.received > 0 && underRoot.received > 0 && single.received > 0) {
            fmt::print("CPU per message against the batched in-place loop: console traffic {:.2f}x, under the root "
                       "{:.2f}x, under the root one post each {:.2f}x; recvfrom + liblo {:.2f}x\n",
                       ratio(intake), ratio(underRoot), ratio(single), ratio(liblo));
        }
    }
    if (floodSeconds > 0) runFlood(rate, floodSeconds, intakeCPU / seconds);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
