// A peer that connects to a custom OSC TCP server and closes at once, again
// and again, through the application's own wiring: the coordinator's
// document holds the connection, and the events view shows the coordinator's
// event list as the inspector does. Reports how late the main thread's 10 ms
// timer ever ran during the storm and after it, the process's CPU, how many
// events the list took and how often it told the view. Goals: the main
// thread at most 100 ms late, the view told at most a few times a second.
// Run inside a network namespace:
//   bench_TCPConnectStormBench [seconds, default 60] [connections per second, default 1000]
// CI builds this program but never runs it.
#include "app/AppCoordinator.h"
#include "families/customosc/model/CustomOSCConnection.h"
#include "foundation/EventStore.h"
#include "foundation/MainQueue.h"
#include "foundation/QtMessageLog.h"
#include "models/network/EquatableConnection.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "views/common/EventListView.h"

#include "BenchSupport.h"

#include <fmt/format.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace kestrin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint16_t port = 39372;

// Connects and closes at once.
void connectAndClose(std::uint64_t, std::atomic<std::uint64_t>& made) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) ++made;
    ::close(fd);
}
} // namespace

int main(int argc, char** argv) {
    const auto home = bench::privateHome();
    QtMessageLog::install();
    QApplication app(argc, argv);
    attachMainQueue();
    const int seconds = bench::argument(argc, argv, 1, 60);
    const int rate = bench::argument(argc, argv, 2, 1000);

    auto coordinator = std::make_unique<AppCoordinator>();
    auto connection = makeConnection<CustomOSCConnection>();
    connection->setMethod(OSCTransportMethod::tcpServer);
    connection->setPort(port);
    connection->setEnabled(true);
    coordinator->portableSettings()->setConnections({EquatableConnection{connection}});
    coordinator->networkModel()->start();
    if (!bench::spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }, 5s)) {
        fmt::print(stderr, "the custom OSC server did not listen (run inside a network namespace)\n");
        return 1;
    }
    EventStore& events = *coordinator->eventStore();
    InspectorEventsView view(events);
    view.resize(320, 800);
    view.show();
    bench::spinUntil([] { return false; }, 500ms);
    int notified = 0;
    QObject::connect(&events, &EventStore::eventsChanged, &events, [&] { ++notified; });

    bench::Lateness lateness;
    lateness.start();
    const double cpuBefore = bench::processCPUSeconds();
    {
        std::atomic<std::uint64_t> made{0};
        bench::PacedPeer storm("storm", std::uint64_t(rate), std::chrono::seconds(seconds),
                               [&](std::uint64_t i) { connectAndClose(i, made); });
        bench::runLoopUntil([&] { return storm.done(); }, std::chrono::seconds(seconds + 10));
        const double worstDuring = lateness.worstMilliseconds();
        // The storm's own thread stands for the peer: left out.
        const double cpu = bench::processCPUSeconds() - cpuBefore - storm.cpuSeconds();
        const int notifiedDuring = notified;
        bench::spinUntil([] { return false; }, 3s);
        fmt::print("TCP connect storm, {} connections a second for {} s: {} made\n", rate, seconds, made.load());
        fmt::print("main thread: at worst {:.1f} ms late during the storm, {:.1f} ms with the 3 s after it (goal at "
                   "most 100 ms); process CPU {:.2f} cores\n",
                   worstDuring, lateness.worstMilliseconds(), cpu / seconds);
        fmt::print("events: {} in the list, the view told {} times during the storm ({:.1f} a second)\n",
                   events.events().size(), notifiedDuring, double(notifiedDuring) / seconds);
    }
    coordinator->stop(true);
    bench::spinUntil([] { return false; }, 50ms);
    coordinator.reset();
    return 0;
}
