// Tracked points and levels as a show sends them, through the application's
// own wiring with four widgets bound: PosiStageNet at 1,000 datagrams a
// second of 50 moving trackers, and sACN at 44 packets a second on each of
// 10 universes (440 a second), every packet new values. The coordinator's
// PSN and sACN handlers read them, two PSN widgets (trackers 1 and 2) and
// two sACN widgets (universes 1 and 2) show them in the active composition,
// drawn over a paced 720p30 camera. In the same phase a bare thread
// receives the same packets with recvfrom and parses them (the trackers
// into a table by number, the levels into a table by universe). Each round
// has a quiet phase and a traffic phase; the application's intake is the
// process CPU of the traffic phase less the quiet phase, the senders and the
// bare thread, and is set against the bare thread's CPU. The same is shown
// by thread, the camera's threads apart, as their swing between phases is
// larger than the intake. Goal: at most 1.5 times the bare thread. Run
// inside a network namespace:
//   bench_TrackedPointsWidgetsBench [seconds per phase, default 10] [rounds, default 3]
// CI builds this program but never runs it.
#include "app/AppCoordinator.h"
#include "families/psn/model/PSNConnection.h"
#include "families/psn/model/PSNMessages.h"
#include "families/psn/widgets/PSNWidget.h"
#include "families/sacn/model/SACNConnection.h"
#include "families/sacn/widgets/SACNWidget.h"
#include "foundation/AllocatorSettings.h"
#include "foundation/MainQueue.h"
#include "foundation/QtMessageLog.h"
#include "models/device/PermissionsModel.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/network/sacn/SACNPacketReader.h"
#include "models/network/services/SACNPackets.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "support/PacedCaptureSource.h"

#include "BenchPSN.h"
#include "BenchSupport.h"

#include <fmt/format.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace kestrin;
using namespace std::chrono_literals;

namespace {

constexpr int trackers = 50;
constexpr std::uint64_t psnRate = 1000;
constexpr int universes = 10;
constexpr std::uint64_t sacnRate = 44 * universes;
constexpr std::uint16_t psnPort = 56571;

class GrantedAccess : public MediaAccess {
public:
    int authorizationStatus(Media) override { return authorized; }
    void requestAccess(Media, std::function<void(bool)> answer) override { answer(true); }
};

in_addr_t psnGroup() { return ::inet_addr(PSNConnection::defaultHostname); }

// The i-th datagram of each source, sent over loopback.
class Senders {
public:
    Senders() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        in_addr loopback{htonl(INADDR_LOOPBACK)};
        ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
        packet_.cid.fill(0x42);
        packet_.sourceName = "bench";
    }
    ~Senders() { ::close(fd_); }
    // The trackers move with every datagram.
    void psn(std::uint64_t i) {
        const auto d = bench::psnDataDatagram(0, int(i), trackers, trackers);
        send(d.data(), d.size(), psnGroup(), psnPort);
    }
    // The universes in turn, each packet new levels.
    void sacn(std::uint64_t i) {
        packet_.universe = std::uint16_t(1 + i % universes);
        packet_.sequence = std::uint8_t(i / universes);
        packet_.slots.assign(512, std::uint8_t(i / universes));
        const auto d = sacn::encode(packet_);
        send(d.data(), d.size(), htonl(sacn::multicastAddress(packet_.universe)), sacn::port);
    }

private:
    void send(const void* data, std::size_t size, in_addr_t group, std::uint16_t port) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = group;
        ::sendto(fd_, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    const int fd_;
    sacn::DataPacket packet_;
};

int groupSocket(std::uint16_t port, const std::vector<in_addr_t>& groups) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    const int off = 0;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    for (const auto group : groups) {
        ip_mreqn request{};
        request.imr_multiaddr.s_addr = group;
        request.imr_ifindex = int(if_nametoindex("lo"));
        ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
    }
    return fd;
}

// A bare receiver of the same packets: recvfrom, then the trackers into a
// table by number and the levels into a table by universe.
class BareReceiver {
public:
    BareReceiver() {
        std::vector<in_addr_t> groups;
        for (int u = 1; u <= universes; ++u) groups.push_back(htonl(sacn::multicastAddress(std::uint16_t(u))));
        fds_[0] = {groupSocket(psnPort, {psnGroup()}), POLLIN, 0};
        fds_[1] = {groupSocket(sacn::port, groups), POLLIN, 0};
        thread_ = std::thread([this] { run(); });
    }
    ~BareReceiver() {
        stop();
        for (const auto& p : fds_) ::close(p.fd);
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Once stopped.
    double cpuSeconds() const { return cpuSeconds_; }
    std::uint64_t trackersRead() const { return trackersRead_; }
    std::uint64_t levelsRead() const { return levelsRead_; }
    double lastX(int tracker) const { return points_[std::size_t(tracker)].position[0]; }

private:
    void run() {
        pthread_setname_np(pthread_self(), "bare");
        std::vector<std::uint8_t> buffer(65536);
        while (!stop_) {
            if (::poll(fds_.data(), fds_.size(), 50) <= 0) continue;
            for (std::size_t s = 0; s < fds_.size(); ++s) {
                if (!(fds_[s].revents & POLLIN)) continue;
                sockaddr_in from{};
                socklen_t size = sizeof from;
                ssize_t n = 0;
                while ((n = ::recvfrom(fds_[s].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                       &size)) >= 0) {
                    const std::span<const std::uint8_t> datagram(buffer.data(), std::size_t(n));
                    if (s == 0) readPSN(datagram);
                    else readSACN(datagram);
                }
            }
        }
        timespec cpu{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        cpuSeconds_ = double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9;
    }
    void readPSN(std::span<const std::uint8_t> datagram) {
        const auto located = psn::locatePacket(datagram);
        const auto* list = std::get_if<psn::TrackerList>(&located);
        if (!list) return;
        psn::readTrackers(datagram, *list, AutoPoint::SourcePositionUnits::meters, AutoPoint::SourceRotationUnits::radians,
                          [&](const NumberedCoordinates& point) {
                              if (point.number < points_.size()) points_[point.number] = point;
                              ++trackersRead_;
                          });
    }
    void readSACN(std::span<const std::uint8_t> datagram) {
        const auto read = sacn::readDataPacket(datagram);
        const auto* packet = std::get_if<sacn::DataPacketView>(&read);
        if (!packet || packet->universe > universes || packet->startCode != sacn::levelsStartCode) return;
        std::memcpy(levels_[packet->universe].data(), packet->slots.data(), packet->slots.size());
        ++levelsRead_;
    }

    std::array<pollfd, 2> fds_{};
    std::array<NumberedCoordinates, trackers> points_{};
    std::array<std::array<std::uint8_t, 512>, universes + 1> levels_{};
    std::atomic<bool> stop_{false};
    std::uint64_t trackersRead_ = 0;
    std::uint64_t levelsRead_ = 0;
    double cpuSeconds_ = 0;
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv) {
    settleAllocator(); // as the program does
    const auto home = bench::privateHome();
    QtMessageLog::install();
    QGuiApplication app(argc, argv);
    attachMainQueue();
    const int seconds = bench::argument(argc, argv, 1, 10);
    const int rounds = bench::argument(argc, argv, 2, 3);

    auto coordinator = std::make_unique<AppCoordinator>();
    coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    auto& model = *coordinator->recordingModel();
    model.setActiveVideoFrameRate(std::pair{30, 1});
    auto* document = coordinator->portableSettings();
    const auto psn = std::dynamic_pointer_cast<PSNConnection>(document->addConnection(ConnectionKind::psn));
    psn->setPort(psnPort);
    psn->setInterface("lo");
    psn->setEnabled(true);
    std::vector<std::shared_ptr<SACNConnection>> sacns;
    for (int u = 1; u <= universes; ++u) {
        auto connection = std::dynamic_pointer_cast<SACNConnection>(document->addConnection(ConnectionKind::sACN));
        connection->setInterface("lo");
        connection->setUniverse(std::uint16_t(u));
        connection->setEnabled(true);
        sacns.push_back(connection);
    }

    const auto composition = document->composition(document->addComposition(Resolution(1280, 720)));
    std::vector<std::shared_ptr<Widget>> widgets;
    std::vector<QUuid> order;
    for (int n = 1; n <= 2; ++n) {
        auto tracker = PSNWidget::make(true, QPointF(10, 10 + n * 60), QSizeF(600, 50), WidgetAlignment::topLeading, true);
        tracker->connection()->setConnectionId(psn->id());
        tracker->setAddress(QString::number(n));
        tracker->setComposition(composition.get());
        order.push_back(tracker->id());
        widgets.push_back(std::move(tracker));
        auto level = SACNWidget::make(true, QPointF(650, 10 + n * 60), QSizeF(600, 50), WidgetAlignment::topLeading, true);
        level->connection()->setConnectionId(sacns[std::size_t(n - 1)]->id());
        level->setAddress(1);
        level->setComposition(composition.get());
        order.push_back(level->id());
        widgets.push_back(std::move(level));
    }
    composition->setWidgets(widgets);
    composition->setWidgetsZOrder(order);
    document->activateComposition(composition->id(), std::nullopt);

    coordinator->networkModel()->start();
    auto camera = std::make_unique<test::PacedCaptureSource>(model, 1280, 720, /*withAudio=*/false);
    if (!bench::spinUntil([&] { return model.intake().hasCompositedFrame(); }, 10s)) return 1;
    coordinator->compositionModel()->start();
    // The camera's resolution brought its default composition: ours again.
    document->activateComposition(composition->id(), std::nullopt);
    if (!bench::spinUntil([&] { return psn->info().status() == ConnectionStatus::listening(); }, 10s)) {
        fmt::print(stderr, "the PSN input did not listen (run inside a network namespace)\n");
        return 1;
    }
    if (!bench::spinUntil([&] { return coordinator->compositionModel()->handlerCount() >= widgets.size(); }, 10s)) {
        fmt::print(stderr, "the widgets were not installed\n");
        return 1;
    }
    bench::spinFor(3s);
    const auto feeds = coordinator->networkModel()->service<ConnectionWidgetFeeds>();
    const auto shown = [&] {
        QStringList texts;
        feeds->queue()->sync([&] {
            for (const auto& connection : {psn->id(), sacns[0]->id(), sacns[1]->id()})
                for (const auto& feed : feeds->feeds(connection))
                    if (const auto h = std::dynamic_pointer_cast<WidgetTextHandler>(feed)) texts << h->text();
        });
        texts.sort();
        return texts.join(QStringLiteral(" | ")).toStdString();
    };

    fmt::print("PSN {} trackers at {}/s, sACN {} universes at {}/s in all; 2 PSN and 2 sACN widgets over a 720p30 "
               "camera; {} s a phase, {} rounds\n",
               trackers, psnRate, universes, sacnRate, seconds, rounds);
    const auto phase = std::chrono::seconds(seconds);
    for (int round = 1; round <= rounds; ++round) {
        const double quietBefore = bench::processCPUSeconds();
        const auto quietThreads = bench::threadCPUSeconds();
        bench::spinFor(phase);
        const double quiet = bench::processCPUSeconds() - quietBefore;
        const auto quietEndThreads = bench::threadCPUSeconds();
        const auto quietCores = bench::threadCores(quietThreads, quietEndThreads, double(seconds));

        const double before = bench::processCPUSeconds();
        const auto threadsBefore = bench::threadCPUSeconds();
        const auto begin = std::chrono::steady_clock::now();
        BareReceiver receiver;
        Senders senders;
        double peers = 0;
        std::uint64_t psnSent = 0, sacnSent = 0;
        {
            bench::PacedPeer psnPeer("psn", psnRate, phase, [&](std::uint64_t i) { senders.psn(i); });
            bench::PacedPeer sacnPeer("sacn", sacnRate, phase, [&](std::uint64_t i) { senders.sacn(i); });
            bench::runLoopUntil([&] { return psnPeer.done() && sacnPeer.done(); }, phase + 10s);
            peers = psnPeer.cpuSeconds() + sacnPeer.cpuSeconds();
            psnSent = psnPeer.sent();
            sacnSent = sacnPeer.sent();
        }
        // What is still on its way arrives.
        bench::spinFor(100ms);
        receiver.stop();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        const auto threadsAfter = bench::threadCPUSeconds();
        const double traffic = bench::processCPUSeconds() - before;
        // The quiet phase's rate over the traffic phase's length.
        const double intake = traffic - quiet * elapsed / double(seconds) - peers - receiver.cpuSeconds();
        fmt::print("round {}: sent {} PSN, {} sACN; bare recvfrom + parse {:.2f}% of a core ({} trackers, {} level "
                   "packets read) | handlers with widgets {:.2f}% (process {:.2f}%, quiet {:.2f}%) | ratio {:.2f} "
                   "(goal at most 1.5)\n",
                   round, psnSent, sacnSent, 100 * receiver.cpuSeconds() / elapsed, receiver.trackersRead(),
                   receiver.levelsRead(), 100 * intake / elapsed, 100 * (traffic - peers - receiver.cpuSeconds()) / elapsed,
                   100 * quiet / double(seconds), receiver.cpuSeconds() > 0 ? intake / receiver.cpuSeconds() : 0);
        // What grows from the quiet phase is the intake's, wherever it runs.
        fmt::print("round {}: threads: {} (quiet: {}); pictures {:.1f} ms apart\n", round,
                   bench::threadCores(threadsBefore, threadsAfter, elapsed), quietCores,
                   std::chrono::duration<double, std::milli>(feeds->framePeriod()).count());
        // The same by thread: the camera's two threads run the frame path in
        // both phases and swing by up to 1.5% of a core between
        // them, more than the intake itself; every other thread of the
        // program (the handlers, the widget queue, the main thread) is set
        // against the bare thread on its own, and the camera's swing shown apart.
        // A thread that used less than in the quiet phase did none of the
        // intake: the busier machine ran its same work faster (the camera's
        // threads do too), so it counts as nothing rather than against the rest.
        std::string grownThreads;
        double shrunk = 0;
        const auto grown = [&](bool camera) {
            double sum = 0;
            for (const auto& [name, used] : threadsAfter) {
                if (name == "bare" || name == "psn" || name == "sacn") continue;
                if ((name == "pacedCamera" || name == "videoCapture") != camera) continue;
                const auto at = threadsBefore.find(name);
                const auto quietAt = quietThreads.find(name);
                const auto quietEnd = quietEndThreads.find(name);
                const double quietRate = quietEnd == quietEndThreads.end()
                                             ? 0.0
                                             : (quietEnd->second - (quietAt == quietThreads.end() ? 0.0 : quietAt->second)) /
                                                   double(seconds);
                const double more = used - (at == threadsBefore.end() ? 0.0 : at->second) - quietRate * elapsed;
                if (camera || more > 0) sum += more;
                else shrunk += more;
                if (!camera && std::abs(more) >= 0.0005 * elapsed)
                    grownThreads += fmt::format("{} {:+.2f}%, ", name, 100 * more / elapsed);
            }
            return sum;
        };
        const double intakeThreads = grown(false);
        fmt::print("round {}: by thread: intake {:.2f}% of a core ({}) | ratio {:.2f} (goal at most 1.5; with the "
                   "threads that shrank {:.2f}) | camera threads {:+.2f}% against the quiet phase\n",
                   round, 100 * intakeThreads / elapsed, grownThreads.substr(0, grownThreads.size() - 2),
                   receiver.cpuSeconds() > 0 ? intakeThreads / receiver.cpuSeconds() : 0,
                   receiver.cpuSeconds() > 0 ? (intakeThreads + shrunk) / receiver.cpuSeconds() : 0,
                   100 * grown(true) / elapsed);
        fmt::print("round {}: widgets show {} (bare: tracker 1 at x {:.2f} m)\n", round, shown(),
                   receiver.lastX(1) / 1000.0);
    }
    camera.reset();
    coordinator->stop(true);
    bench::spinFor(50ms);
    coordinator.reset();
    return 0;
}
