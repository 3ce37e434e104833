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

bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Connects and closes at the given rate, in slices of a millisecond.
class Storm {
public:
    Storm(int rate, std::chrono::seconds duration) : thread_([this, rate, duration] { run(rate, duration); }) {}
    ~Storm() {
        stop_ = true;
        thread_.join();
    }
    bool done() const { return done_.load(); }
    std::uint64_t made() const { return made_.load(); }

private:
    void run(int rate, std::chrono::seconds duration) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto begin = Clock::now();
        auto next = begin;
        std::uint64_t i = 0;
        while (!stop_ && Clock::now() - begin < duration) {
            next += 1ms;
            const std::uint64_t due = std::uint64_t(rate) * std::uint64_t((next - begin) / 1us) / 1'000'000;
            for (; i < due; ++i) {
                const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) ++made_;
                ::close(fd);
            }
            std::this_thread::sleep_until(next);
        }
        done_ = true;
    }

    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<std::uint64_t> made_{0};
    std::thread thread_;
};

// How late a 10 ms timer of the main thread runs, at worst.
class Lateness {
public:
    Lateness() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            worst_ = std::max(worst_, now - last_ - 10ms);
            last_ = now;
        });
    }
    void start() {
        worst_ = {};
        last_ = Clock::now();
        timer_.start();
    }
    double worstMilliseconds() const {
        const auto worst = std::max(worst_, Clock::now() - last_ - 10ms);
        return std::chrono::duration<double, std::milli>(worst).count();
    }

private:
    QTimer timer_;
    Clock::time_point last_;
    Clock::duration worst_{};
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Desktop"));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("KESTRIN_SUPPORT_DIRECTORY", (home.path() + QStringLiteral("/support")).toUtf8());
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
    if (!spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }, 5s)) {
        fmt::print(stderr, "the custom OSC server did not listen (run inside a network namespace)\n");
        return 1;
    }
    EventStore& events = *coordinator->eventStore();
    InspectorEventsView view(events);
    view.resize(320, 800);
    view.show();
    spinUntil([] { return false; }, 500ms);
    int notified = 0;
    QObject::connect(&events, &EventStore::eventsChanged, &events, [&] { ++notified; });

    Lateness lateness;
    lateness.start();
    const double cpuBefore = bench::processCPUSeconds();
    {
        Storm storm(rate, std::chrono::seconds(seconds));
        while (!storm.done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double worstDuring = lateness.worstMilliseconds();
        const double cpu = bench::processCPUSeconds() - cpuBefore;
        const int notifiedDuring = notified;
        spinUntil([] { return false; }, 3s);
        fmt::print("TCP connect storm, {} connections a second for {} s: {} made\n", rate, seconds, storm.made());
        fmt::print("main thread: at worst {:.1f} ms late during the storm, {:.1f} ms with the 3 s after it (goal at "
                   "most 100 ms); process CPU {:.2f} cores\n",
                   worstDuring, lateness.worstMilliseconds(), cpu / seconds);
        fmt::print("events: {} in the list, the view told {} times during the storm ({:.1f} a second)\n",
                   events.events().size(), notifiedDuring, double(notifiedDuring) / seconds);
    }
    coordinator->stop(true);
    spinUntil([] { return false; }, 50ms);
    coordinator.reset();
    return 0;
}
