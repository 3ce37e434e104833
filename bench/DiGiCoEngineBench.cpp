// The console side of the DiGiCo meters benchmark on its own, without the
// recording: the connection handler, its engine and store mirror the tests'
// fake console (128 inputs), one widget handler stands for the meters
// benchmark's strip (channels 1 to 20; it reads its channels from each
// console it is given and draws nothing), and the meters benchmark's bundle
// of 128 new fader levels is sent to the engine's port, bundle after bundle.
//
// Lockstep (the default): each bundle is sent once the widget was handed the
// previous one, so every bundle makes exactly one update and one delivery.
// Prints the process CPU per bundle; for steady instruction counts run it
// under callgrind, whose first dump (".1", every thread) holds the bundles
// only:
//   valgrind --tool=callgrind bench_DiGiCoEngineBench 300
// and divide its total by the bundles.
// Paced: the bundles go out every thirtieth of a second, as the meters
// benchmark sends them, and the CPU of the process and of its busier
// threads is printed per second.
//   bench_DiGiCoEngineBench [bundles, default 600] [1: paced at 30 Hz, default 0: lockstep]
// It opens sockets: run it inside a network namespace.
#include "families/digico/model/DiGiCoConnection.h"
#include "families/digico/model/DiGiCoConnectionHandler.h"
#include "families/digico/model/WidgetDiGiCoHandler.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "models/network/osc/OSCPacket.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Sockets.h"
#include "support/peers/DiGiCoConsolePeer.h"

#include "BenchSupport.h"

#include <fmt/format.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KESTRIN_CALLGRIND_ZERO() CALLGRIND_ZERO_STATS
#define KESTRIN_CALLGRIND_DUMP() CALLGRIND_DUMP_STATS_AT("bundles")
#else
#define KESTRIN_CALLGRIND_ZERO() ((void)0)
#define KESTRIN_CALLGRIND_DUMP() ((void)0)
#endif

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace kestrin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int channels = 128;
constexpr int shown = 20;

// The meters benchmark's level of fader n in bundle `frame`.
float levelAt(std::uint64_t frame, int n) { return float(-40.0 + 30.0 * std::sin(double(frame) * 0.2 + n)); }

std::vector<std::uint8_t> bundleAt(std::uint64_t frame) {
    OSCBundle bundle{OSCTimeTag::immediate(), {}};
    for (int n = 1; n <= channels; ++n)
        bundle.elements.push_back(OSCPacket(OSCMessage{"/Input_Channels/" + std::to_string(n) + "/fader",
                                                       {OSCArguments::float32(levelAt(frame, n))}}));
    return encodeOSCPacket(OSCPacket(std::move(bundle)));
}

// Stands for the strip: affected by its twenty inputs, reads them from each
// console, and tells the main thread when input 1 shows the awaited level.
class StripStandIn : public WidgetDiGiCoHandler {
public:
    explicit StripStandIn(QUuid connectionId) : connectionId_(connectionId) {}
    QUuid digicoConnectionId() const override { return connectionId_; }
    bool isAffected(const DiGiCoStateKeys& keys) const override {
        for (const auto& key : keys)
            if (key.keyCase() == DiGiCoStateKey::Case::channel && key.busType() == DiGiCoBusType::input &&
                key.number() >= 1 && key.number() <= shown)
                return true;
        return false;
    }
    void update(const DiGiCoConsole& console) override {
        ++updates_;
        double sum = 0;
        for (int n = 1; n <= shown; ++n)
            if (const auto* channel = console.channel(DiGiCoBusType::input, n); channel && channel->decibels)
                sum += *channel->decibels;
        checksum_ = sum;
        const auto* first = console.channel(DiGiCoBusType::input, 1);
        if (first && first->decibels && *first->decibels == awaited_.load() && !reached_.exchange(true)) {
            if (auto* loop = loop_.load()) postToMain([loop] { loop->quit(); });
        }
    }

    // Main thread: the next level of input 1 to wait for, and the loop to end then.
    void await(double level, QEventLoop* loop) {
        loop_ = loop;
        awaited_ = level;
        reached_ = false;
    }
    bool reached() const { return reached_.load(); }
    std::uint64_t updates() const { return updates_.load(); }
    double checksum() const { return checksum_.load(); }

private:
    const QUuid connectionId_;
    std::atomic<double> awaited_{std::nan("")};
    std::atomic<bool> reached_{false};
    std::atomic<QEventLoop*> loop_{nullptr};
    std::atomic<std::uint64_t> updates_{0};
    std::atomic<double> checksum_{0};
};

bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    check.start(10);
    if (!condition()) loop.exec();
    return condition();
}

// CPU seconds so far of the process's threads, by name.
std::map<std::string, double> threadCPUSeconds() {
    std::map<std::string, double> seconds;
    const double tick = double(::sysconf(_SC_CLK_TCK));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 13; ++i) rest >> field; // state to cmajflt
        double user = 0, system = 0;
        rest >> user >> system;
        seconds[line.substr(open + 1, close - open - 1)] += (user + system) / tick;
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    attachMainQueue();
    const int bundles = bench::argument(argc, argv, 1, 600);
    const bool paced = bench::argument(argc, argv, 2, 0) == 1;

    const auto receivePort = test::freeUdpPort();
    test::DiGiCoConsolePeer console(receivePort);
    console.fill(channels);
    auto connection = makeDiGiCoConnection();
    connection->setHostname(QStringLiteral("127.0.0.1"));
    connection->setSendPort(console.port());
    connection->setReceivePort(receivePort);
    connection->setEnabled(true);
    auto feeds = std::make_shared<test::FakeWidgetFeeds>();
    auto strip = std::make_shared<StripStandIn>(connection->id());
    feeds->add(connection->id(), strip);
    NetworkModel model;
    auto handler = DiGiCoConnectionHandler::make(connection, &model, feeds);
    handler->start();
    if (!spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }, 10s)) {
        fmt::print(stderr, "the fake console did not answer (run inside a network namespace)\n");
        return 1;
    }
    // Settled: every query answered, the mirror whole.
    const auto settled = [&] {
        bool whole = false;
        handler->engine()->inspect([&](const DiGiCoConsoleEngine& e) {
            whole = e.pendingQueryCount() == 0 && e.console().channelCounts.size() == allDiGiCoBusTypes().size();
            for (int n = 1; whole && n <= channels; ++n) {
                const auto* c = e.console().channel(DiGiCoBusType::input, n);
                whole = c && c->isFullyReported();
            }
        });
        return whole;
    };
    if (!spinUntil(settled, 20s)) {
        fmt::print(stderr, "the mirror did not fill\n");
        return 1;
    }
    spinUntil([] { return false; }, 300ms);

    std::vector<std::vector<std::uint8_t>> datagrams;
    datagrams.reserve(std::size_t(bundles));
    for (int k = 1; k <= bundles; ++k) datagrams.push_back(bundleAt(std::uint64_t(k)));
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(receivePort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto sendBundle = [&](int k) {
        const auto& datagram = datagrams[std::size_t(k - 1)];
        ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    };

    const auto updatesBefore = strip->updates();
    const auto threadsBefore = threadCPUSeconds();
    const double cpuBefore = bench::processCPUSeconds();
    const auto begin = Clock::now();
    int missed = 0;
    if (!paced) {
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        KESTRIN_CALLGRIND_ZERO();
        for (int k = 1; k <= bundles; ++k) {
            strip->await(double(levelAt(std::uint64_t(k), 1)), &loop);
            sendBundle(k);
            guard.start(2000);
            if (!strip->reached()) loop.exec();
            if (!strip->reached()) ++missed;
        }
        KESTRIN_CALLGRIND_DUMP();
    } else {
        std::thread sender([&] {
            auto next = Clock::now();
            for (int k = 1; k <= bundles; ++k) {
                sendBundle(k);
                next += std::chrono::microseconds(33'333);
                std::this_thread::sleep_until(next);
            }
        });
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(bundles * 33 + 300), &loop, &QEventLoop::quit);
        loop.exec();
        sender.join();
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    const double cpu = bench::processCPUSeconds() - cpuBefore;
    const auto threadsAfter = threadCPUSeconds();
    ::close(fd);
    const auto updates = strip->updates() - updatesBefore;

    fmt::print("DiGiCo engine, {} bundles of {} fader levels, {}\n", bundles, channels,
               paced ? "paced at 30 Hz" : "each once the previous one reached the widget");
    fmt::print("widget updates {} (checksum {:.3f}), bundles not seen by the widget {}\n", updates, strip->checksum(),
               missed);
    fmt::print("process CPU {:.3f} s in {:.2f} s: {:.1f} us per bundle, {:.4f} cores\n", cpu, elapsed,
               1e6 * cpu / bundles, cpu / elapsed);
    std::string threads;
    for (const auto& [name, seconds] : threadsAfter) {
        const auto was = threadsBefore.find(name);
        const double used = seconds - (was == threadsBefore.end() ? 0.0 : was->second);
        if (used > 0) threads += fmt::format("{} {:.4f}, ", name, used / elapsed);
    }
    fmt::print("threads (cores): {}\n", threads.empty() ? std::string("none") : threads.substr(0, threads.size() - 2));

    handler->stop();
    spinUntil([&] { return !handler->isRunning(); }, 2s);
    handler.reset();
    return missed == 0 ? 0 : 1;
}
