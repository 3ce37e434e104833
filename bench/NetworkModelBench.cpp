// The network heartbeat's cost on the main thread with 100 handlers backed by
// real UDP sockets, and how long a dead transport stays down. Opens sockets:
// run inside a network namespace (see scripts/test-in-namespace).
#include "BenchSupport.h"
#include "app/AppCoordinator.h"
#include "foundation/MainQueue.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/NetworkModel.h"
#include "models/network/transport/UDPServer.h"
#include "models/settings/PortableSettings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class BenchConnection : public Connection {
public:
    BenchConnection() : Connection("bench") {}
    ConnectionKind kind() const override { return ConnectionKind::sts; }
};

// A handler whose only state is whether its socket listens. It never asks for a stop or a restart,
// so the work left to the model is starting and reviving.
class BenchHandler : public ConnectionHandlerOf<BenchConnection>, public UDPServerDelegate {
public:
    using ConnectionHandlerOf::ConnectionHandlerOf;
    bool isStopRequired() override { return false; }
    bool isStartRequired() override { return !server->isListening(); }
    bool isRestartRequired() override { return false; }
    void restart() override { start(); }
    // Only posts the work to the server's queue, so the socket is not yet listening when this
    // returns. The lambda holds its own reference to the server, which keeps it alive until listen
    // has run. A failed listen leaves isListening false, and the next revive tries again.
    void start() override {
        server->queue()->async([s = server] {
            try {
                s->listen(false);
            } catch (const std::exception&) {
            }
        });
    }
    void stop() override { server->close(); }
    // For a running transport this is a single isListening check, the case the tick benchmark
    // measures a hundred times over.
    void revive() override {
        if (!server->isListening()) start();
    }
    void didReceive(UDPServer&, std::span<const std::uint8_t>, const asio::ip::udp::endpoint&) override {}
    void didClose(UDPServer&, const std::optional<std::error_code>&) override {}
    // Filled in after construction, because the server takes the handler as its delegate and the
    // handler must exist first.
    std::shared_ptr<UDPServer> server;
};

// Keeps the main thread's events running while it waits, since the model's work arrives there. It
// returns after ten seconds even if the condition still doesn't hold.
void spinUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

struct Setup {
    explicit Setup(int handlers, std::chrono::milliseconds heartbeat) {
        auto kind = ConnectionKindDescriptor::forClass<BenchConnection>(
            [](const std::shared_ptr<BenchConnection>& c, NetworkModel& m, const HandlerContext&) {
                auto h = std::make_shared<BenchHandler>(c, &m);
                h->server = std::make_shared<UDPServer>(std::nullopt, 0, h);
                return h;
            });
        // Registered before the coordinator exists and any connection is set, so that the handlers
        // are built as BenchHandler; the static casts in this file depend on that.
        previous = ConnectionHandlerFactory::registerKind(ConnectionKind::sts, kind);
        coordinator = std::make_unique<AppCoordinator>();
        model = coordinator->networkModel();
        model->setTiming({5ms, heartbeat});
        auto* document = coordinator->portableSettings();
        // Clears the actions connections, leaving the bench connections set below.
        document->setActionsConnections({});
        std::vector<EquatableConnection> list;
        for (int i = 0; i < handlers; ++i) list.push_back({connections.emplace_back(makeConnection<BenchConnection>())});
        document->setConnections(list);
        model->start();
        spinUntil([&] { return allListening(); });
    }
    // The coordinator goes first, while the bench kind is still registered; only then does the
    // factory get its former entry back.
    ~Setup() {
        coordinator.reset();
        ConnectionHandlerFactory::restore(ConnectionKind::sts, previous);
    }
    bool allListening() const {
        for (const auto& h : model->handlers(ConnectionKind::sts))
            if (!std::static_pointer_cast<BenchHandler>(h)->server->isListening()) return false;
        return true;
    }

    std::optional<ConnectionKindDescriptor> previous;
    std::vector<std::shared_ptr<BenchConnection>> connections;
    std::unique_ptr<AppCoordinator> coordinator;
    NetworkModel* model = nullptr;
};

// What a tick does on the main thread: compare the interface list, then ask
// every handler's transport whether it runs.
void BM_HeartbeatTickMainThread(benchmark::State& state) {
    // With a heartbeat of one hour the model's own tick stays out of the run, and only the calls
    // in the loop are timed.
    Setup setup(int(state.range(0)), 1h);
    auto interfaces = setup.model->interfaces();
    for (auto _ : state) {
        // The list handed back is the model's own, so the comparison finds no change, as on an
        // ordinary tick.
        setup.model->setInterfaces(interfaces);
        setup.model->reviveHandlers();
    }
    state.counters["handlers"] = double(state.range(0));
}
BENCHMARK(BM_HeartbeatTickMainThread)->Arg(100)->Unit(benchmark::kMicrosecond);

// From a transport's death to listening again, heartbeat at the given
// interval (ms): the wait for the next tick plus the revival itself.
void BM_DeathToListening(benchmark::State& state) {
    Setup setup(100, std::chrono::milliseconds(state.range(0)));
    auto victim = std::static_pointer_cast<BenchHandler>(setup.model->handlers(ConnectionKind::sts)[0]);
    for (auto _ : state) {
        // Closes the socket behind the model's back and calls nothing to revive it, so recovery is
        // left to the heartbeat. From the second round on, the death follows right after a
        // revival, so the wait tends towards a full interval rather than half of one.
        victim->server->close();
        const auto closed = std::chrono::steady_clock::now();
        spinUntil([&] { return victim->server->isListening(); });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count());
    }
}
// The time is set by hand, from the closed socket to the listening one. The count is fixed at 20,
// since each round waits for a heartbeat: at 200 ms that is about four seconds.
BENCHMARK(BM_DeathToListening)->Arg(50)->Arg(200)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrin

int main(int argc, char** argv) { return kestrin::bench::runWithQt(argc, argv); }
