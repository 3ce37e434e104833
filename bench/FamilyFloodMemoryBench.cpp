// Floods of random and mutated datagrams on the family ports during a 720p30
// recording, through the application's own wiring: the coordinator's
// document holds one enabled connection of every family kind, and a sender
// thread sends, to each UDP port those handlers bound, a seed of the fuzz
// corpus with a few bytes changed (nine in ten) or random bytes (one in ten),
// from senders that keep changing (127/8 addresses and ports), so every table
// a handler keeps per sender, per id or per odd packet sees new keys all the
// time. Reports the resident memory before, during, at the flood's end and
// after a quiet spell; run once with floods and once without (rate 0) and
// compare. Goal: after 10 minutes of floods, within 20 MB of the run
// without. Run inside a network namespace, from the source tree's top:
//   bench_FamilyFloodMemoryBench [seconds, default 600] [datagrams per second, default 50000]
//       [quiet seconds after, default 20] [corpus folder, default fuzz/corpus] [folder to copy the logs to]
// The socket count it shows includes the flood's own 64 while it runs, and
// the memory during the flood its ring of datagrams (about 2 MB).
// CI builds this program but never runs it.
#include "app/AppCoordinator.h"
#include "foundation/AllocatorSettings.h"
#include "foundation/Log.h"
#include "foundation/MainQueue.h"
#include "foundation/QtMessageLog.h"
#include "models/device/PermissionsModel.h"
#include "models/network/ConnectionBase.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/ProcessMemory.h"
#include "support/PacedCaptureSource.h"
#include "support/ResidentMemory.h"

#include "BenchSupport.h"

#include <fmt/format.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <dirent.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

using namespace kestrin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

class GrantedAccess : public MediaAccess {
public:
    int authorizationStatus(Media) override { return authorized; }
    void requestAccess(Media, std::function<void(bool)> answer) override { answer(true); }
};

std::set<std::uint16_t> ownUDPPorts(std::size_t* sockets);

double residentMegabytes() { return double(ProcessMemory::residentBytes().value_or(0)) / (1 << 20); }
// Without the mapped files, which the kernel may drop at any time under a
// busy machine's page cache pressure.
double anonymousMegabytes() { return double(test::residentAnonymousBytes()) / (1 << 20); }

// What the allocator holds: in use, and free but kept.
std::string heapText() {
    const auto info = ::mallinfo2();
    return fmt::format("heap {:.1f} MB in use, {:.1f} MB free and kept", double(info.uordblks + info.hblkhd) / (1 << 20),
                       double(info.fordblks) / (1 << 20));
}

std::string memoryText() {
    std::size_t sockets = 0;
    ownUDPPorts(&sockets);
    return fmt::format("{:.1f} MB resident, {:.1f} MB anonymous, {}, {} UDP sockets", residentMegabytes(),
                       anonymousMegabytes(), heapText(), sockets);
}

void spinFor(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The UDP ports this process's own sockets are bound to: the namespace's
// socket table, kept to the inodes of this process's descriptors.
std::set<std::uint16_t> ownUDPPorts(std::size_t* sockets) {
    std::set<std::string> inodes;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(fds)) {
            char target[64] = {};
            const auto path = std::string("/proc/self/fd/") + entry->d_name;
            const auto length = ::readlink(path.c_str(), target, sizeof target - 1);
            const std::string link(target, length > 0 ? std::size_t(length) : 0);
            if (link.rfind("socket:[", 0) == 0) inodes.insert(link.substr(8, link.size() - 9));
        }
        ::closedir(fds);
    }
    std::set<std::uint16_t> ports;
    std::ifstream table("/proc/self/net/udp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (!inodes.count(inode) || remote != "00000000:0000") continue;
        ports.insert(std::uint16_t(std::stoul(local.substr(local.find(':') + 1), nullptr, 16)));
        if (sockets) ++*sockets;
    }
    return ports;
}

std::vector<std::string> corpusSeeds(const std::string& folder) {
    std::vector<std::string> seeds;
    std::error_code ec;
    for (const auto& target : std::filesystem::directory_iterator(folder, ec)) {
        for (const auto& seed : std::filesystem::directory_iterator(target.path(), ec)) {
            std::ifstream file(seed.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // Commands to the application itself start and stop takes, which
            // is not what is measured here.
            if (bytes.empty() || bytes.size() > 8000 || bytes.find("record") != std::string::npos ||
                bytes.find("snapshot") != std::string::npos)
                continue;
            seeds.push_back(std::move(bytes));
        }
    }
    return seeds;
}

// Sends the flood in slices of a millisecond at the given rate, from a pool
// of sockets of which one is bound afresh (another 127/8 address, another
// port) every millisecond.
class Flood {
public:
    Flood(std::vector<std::uint16_t> ports, std::vector<std::string> seeds, int rate, std::chrono::seconds duration)
        : ports_(std::move(ports)), seeds_(std::move(seeds)),
          thread_([this, rate, duration] { run(rate, duration); }) {}
    ~Flood() {
        stop_ = true;
        thread_.join();
    }
    bool done() const { return done_.load(); }
    std::uint64_t sent() const { return sent_.load(); }

private:
    int freshSocket() {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x7f000000u | (std::uint32_t(random_()) & 0x00fffffeu) | 1u);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from);
        return fd;
    }

    std::string datagram() {
        std::string bytes;
        if (seeds_.empty() || random_() % 10 == 0) {
            // Now and then as large as UDP allows, as a hostile sender may.
            bytes.resize(1 + random_() % (random_() % 20 == 0 ? 65000 : 1400));
            for (auto& byte : bytes) byte = char(random_());
            return bytes;
        }
        bytes = seeds_[random_() % seeds_.size()];
        const int changes = 1 + int(random_() % 4);
        for (int i = 0; i < changes && !bytes.empty(); ++i) {
            const auto at = random_() % bytes.size();
            switch (random_() % 4) {
            case 0: bytes[at] = char(random_()); break;
            case 1: bytes[at] = char(bytes[at] ^ (1 << (random_() % 8))); break;
            case 2: bytes.insert(at, 1 + random_() % 8, char(random_())); break;
            default: bytes.resize(std::max<std::size_t>(1, at)); break;
            }
        }
        return bytes;
    }

    // Sent in batches of one sendmmsg each, from a ring of datagrams of
    // which one in four is made afresh as it goes out: a busy machine's
    // sender keeps the rate so, and the bytes still keep changing.
    void run(int rate, std::chrono::seconds duration) {
        constexpr std::size_t batch = 64;
        std::vector<int> pool(rate > 0 ? 64 : 0);
        for (auto& fd : pool) fd = freshSocket();
        std::vector<std::string> ring(rate > 0 ? 2048 : 0);
        for (auto& bytes : ring) bytes = datagram();
        std::array<sockaddr_in, batch> to{};
        std::array<iovec, batch> vectors{};
        std::array<mmsghdr, batch> headers{};
        const auto begin = Clock::now();
        auto next = begin;
        std::uint64_t i = 0;
        std::size_t rebound = 0;
        while (!stop_ && Clock::now() - begin < duration) {
            next += 1ms;
            if (!pool.empty()) {
                ::close(pool[rebound % pool.size()]);
                pool[rebound % pool.size()] = freshSocket();
                ++rebound;
            }
            const std::uint64_t due = std::uint64_t(rate) * std::uint64_t((next - begin) / 1us) / 1'000'000;
            while (i < due && !ports_.empty() && !pool.empty()) {
                const std::size_t count = std::min<std::uint64_t>(batch, due - i);
                for (std::size_t k = 0; k < count; ++k) {
                    auto& bytes = ring[(i + k) % ring.size()];
                    if (random_() % 4 == 0) bytes = datagram();
                    to[k] = {};
                    to[k].sin_family = AF_INET;
                    to[k].sin_port = htons(ports_[(i + k) % ports_.size()]);
                    to[k].sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    vectors[k] = {bytes.data(), bytes.size()};
                    headers[k] = {};
                    headers[k].msg_hdr.msg_name = &to[k];
                    headers[k].msg_hdr.msg_namelen = sizeof to[k];
                    headers[k].msg_hdr.msg_iov = &vectors[k];
                    headers[k].msg_hdr.msg_iovlen = 1;
                }
                const int done = ::sendmmsg(pool[random_() % pool.size()], headers.data(), unsigned(count), 0);
                // A refused datagram (a full socket buffer) counts as sent: the rate is what was offered.
                i += done > 0 ? std::uint64_t(done) : count;
            }
            sent_ = i;
            std::this_thread::sleep_until(next);
        }
        for (const int fd : pool) ::close(fd);
        done_ = true;
    }

    std::vector<std::uint16_t> ports_;
    std::vector<std::string> seeds_;
    std::mt19937 random_{80};
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<std::uint64_t> sent_{0};
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv) {
    // As the program does first thing.
    settleAllocator();
    const auto home = bench::privateHome();
    QtMessageLog::install();
    QGuiApplication app(argc, argv);
    attachMainQueue();
    const int seconds = bench::argument(argc, argv, 1, 600);
    // 0 is the run without floods.
    const int rate = argc > 2 && std::string_view(argv[2]) == "0" ? 0 : bench::argument(argc, argv, 2, 50'000);
    const int quietSeconds = bench::argument(argc, argv, 3, 20);
    const std::string corpus = argc > 4 ? argv[4] : "fuzz/corpus";
    const auto seeds = corpusSeeds(corpus);

    auto coordinator = std::make_unique<AppCoordinator>();
    coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    auto& model = *coordinator->recordingModel();
    model.setStartupDelay(20ms);
    model.setActiveVideoFrameRate(std::pair{30, 1});
    auto* document = coordinator->portableSettings();
    // The document's own actions sources listen first: they are no family's
    // ports, and a flood on them would start and stop takes.
    coordinator->networkModel()->start();
    spinFor(3s);
    const auto portsBefore = ownUDPPorts(nullptr);
    std::vector<EquatableConnection> connections;
    std::set<std::int64_t> takenPorts;
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        auto connection = ConnectionTypeRegistry::make(kind);
        const auto type = ConnectionTypeRegistry::type(kind);
        if (!connection || !type) continue;
        // Two families' defaults may share a port (grandMA3's and DiGiCo's):
        // each gets one of its own, through its stored form.
        if (type->encode && type->decode) {
            auto stored = type->encode(*connection);
            for (const char* key : {"port", "receivePort"}) {
                if (!stored.contains(key) || !stored[key].is_number_integer()) continue;
                auto port = stored[key].get<std::int64_t>();
                while (takenPorts.count(port)) port += 7;
                takenPorts.insert(port);
                stored[key] = port;
            }
            if (auto decoded = type->decode(stored)) connection = decoded;
        }
        connection->setEnabled(true);
        connections.push_back({connection});
    }
    document->setConnections(connections);
    spinFor(5s);
    std::vector<std::uint16_t> ports;
    for (const auto port : ownUDPPorts(nullptr))
        if (!portsBefore.count(port)) ports.push_back(port);
    if (ports.empty()) {
        fmt::print(stderr, "no family port bound (run inside a network namespace)\n");
        return 1;
    }
    auto camera = std::make_unique<test::PacedCaptureSource>(model, 1280, 720, /*withAudio=*/false);
    if (!spinUntil([&] { return model.intake().hasCompositedFrame(); }, 10s)) return 1;
    model.toggleRecording(RecordActionSource::user);
    if (!spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }, 10s)) return 1;
    spinFor(3s);
    const double before = anonymousMegabytes();
    fmt::print("{} connections, {} UDP ports ({}), {} corpus seeds; {} datagrams a second for {} s during a 720p30 "
               "recording\n",
               connections.size(), ports.size(), fmt::join(ports, " "), seeds.size(), rate, seconds);
    fmt::print("before: {}\n", memoryText());
    std::fflush(stdout);
    double peak = before;
    double atEnd = before;
    std::uint64_t sent = 0;
    {
        Flood flood(ports, seeds, rate, std::chrono::seconds(seconds));
        QElapsedTimer sample, report, total;
        sample.start();
        report.start();
        total.start();
        while (!flood.done()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (sample.elapsed() >= 250) {
                peak = std::max(peak, anonymousMegabytes());
                sample.restart();
            }
            if (report.elapsed() >= 30'000) {
                fmt::print("  {:.0f} s: {}; {} sent\n", double(total.elapsed()) / 1000, memoryText(), flood.sent());
                std::fflush(stdout);
                report.restart();
            }
        }
        atEnd = anonymousMegabytes();
        fmt::print("flood's end: {}\n", memoryText());
        sent = flood.sent();
    }
    spinFor(std::chrono::seconds(quietSeconds));
    const double after = anonymousMegabytes();
    fmt::print("{} s later: {}\n", quietSeconds, memoryText());
    fmt::print("{} sent; anonymous resident memory: {:.1f} MB before, peak {:.1f} MB, {:.1f} MB at the flood's end, "
               "{:.1f} MB {} s later ({:+.1f} MB)\n",
               sent, before, peak, atEnd, after, quietSeconds, after - before);
    model.toggleRecording(RecordActionSource::user);
    spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 20s);
    camera.reset();
    coordinator->stop(true);
    spinFor(50ms);
    coordinator.reset();
    if (argc > 5) {
        Log::flush();
        std::error_code ec;
        std::filesystem::copy(home->path().toStdString() + "/support/Support/Logs", argv[5],
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                              ec);
    }
    return 0;
}
