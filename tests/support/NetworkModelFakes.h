// Fake connection families for the network model tests, on the shared fake
// connection: a plain one that only counts, and one backed by a real UDPServer
// socket.
#pragma once

#include "app/AppCoordinator.h"
#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/NetworkModel.h"
#include "models/network/transport/UDPServer.h"
#include "models/settings/PortableSettings.h"
#include "support/FakeConnection.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace kestrin::test {

// Counts what the model asks of it; its "transport" is a flag.
class FakeHandler : public ConnectionHandlerOf<FakeConnection> {
public:
    using ConnectionHandlerOf::ConnectionHandlerOf;

    bool isStopRequired() override {
        auto c = typedConnection();
        return (!c || !c->enabled()) && running;
    }
    bool isStartRequired() override {
        auto c = typedConnection();
        return c && c->enabled() && !running;
    }
    bool isRestartRequired() override { return false; }
    void restart() override { ++restarts; running = true; }
    void start() override {
        ++starts;
        auto c = typedConnection();
        if (c && c->enabled()) running = true;
        else if (c) c->info().setStatus(ConnectionStatus::disabled());
    }
    void stop() override { ++stops; running = false; }
    void refreshWidgets() override {
        std::lock_guard lock(mutex);
        const auto* label = SerialQueue::currentLabel();
        refreshLabels.push_back(label ? *label : std::string());
    }
    std::vector<std::string> refreshed() const {
        std::lock_guard lock(mutex);
        return refreshLabels;
    }

    std::atomic<int> starts{0}, stops{0}, restarts{0};
    std::atomic<bool> running{false};
    std::string deviceName;
    QUuid componentIdentifier;

private:
    mutable std::mutex mutex;
    std::vector<std::string> refreshLabels;
};

// A plain handler of a family that carries the device name.
class NamedFakeHandler : public FakeHandler {
public:
    using FakeHandler::FakeHandler;
    void applyDeviceName(const std::string& name) override { deviceName = name; }
};

// A real socket: start listens on the connection's interface and port.
class UDPFakeHandler : public ConnectionHandlerOf<FakeConnection>,
                       public UDPServerDelegate,
                       public std::enable_shared_from_this<UDPFakeHandler> {
public:
    static const std::shared_ptr<SerialQueue>& queue() {
        static const auto shared = SerialQueue::named("app.kestrinhq.Kestrin.UDPFakeConnectionHandler");
        return shared;
    }

    static std::shared_ptr<UDPFakeHandler> make(const std::shared_ptr<FakeConnection>& c, NetworkModel* model) {
        auto handler = std::make_shared<UDPFakeHandler>(c, model);
        std::optional<std::string> interfaceName;
        if (!c->interface().isEmpty()) interfaceName = c->interface().toStdString();
        handler->server = std::make_shared<UDPServer>(interfaceName, c->port, handler->weak_from_this(), queue());
        c->info().setStatus(c->enabled() ? ConnectionStatus::initialized() : ConnectionStatus::disabled());
        return handler;
    }

    using ConnectionHandlerOf::ConnectionHandlerOf;

    bool listening() const { return server->isListening(); }
    bool isStopRequired() override {
        auto c = typedConnection();
        return (!c || !c->enabled()) && listening();
    }
    bool isStartRequired() override {
        auto c = typedConnection();
        return c && c->enabled() && !listening();
    }
    // Only the port or the interface need a new socket.
    bool isRestartRequired() override {
        auto c = typedConnection();
        if (!c) return false;
        const auto iface = c->interface().isEmpty() ? std::nullopt : std::optional(c->interface().toStdString());
        return c->port != server->port() || iface != server->interface();
    }
    void restart() override {
        ++restarts;
        server->close();
        if (auto c = typedConnection()) {
            server->setPort(c->port);
            server->setInterface(c->interface().isEmpty() ? std::nullopt
                                                          : std::optional(c->interface().toStdString()));
        }
        start();
    }
    void start() override {
        ++starts;
        auto c = typedConnection();
        if (!c) return;
        if (!c->enabled()) {
            c->info().setStatus(ConnectionStatus::disabled());
            return;
        }
        queue()->async([server = server, weak = std::weak_ptr<FakeConnection>(c)] {
            ConnectionStatus status = ConnectionStatus::listening();
            try {
                server->listen(false);
            } catch (const std::exception& e) {
                status = ConnectionStatus::disconnected(QString::fromUtf8(e.what()));
            }
            postToMain(weak, [weak, status] {
                if (auto c = weak.lock()) c->info().setStatus(status);
            });
        });
    }
    void stop() override { server->close(); }
    void refreshWidgets() override {}
    void pushSettings(const Connection& edited) override { joinMulticastGroup(edited.hostname()); }
    void revive() override {
        if (!listening()) {
            ++revivals;
            start();
        }
    }

    void joinMulticastGroup(const QString& host) {
        std::lock_guard lock(mutex);
        pushedHosts.push_back(host);
    }
    std::vector<QString> hosts() const {
        std::lock_guard lock(mutex);
        return pushedHosts;
    }

    void didReceive(UDPServer&, std::span<const std::uint8_t>, const asio::ip::udp::endpoint&) override {}
    void didClose(UDPServer&, const std::optional<std::error_code>&) override {}

    std::shared_ptr<UDPServer> server;
    std::atomic<int> starts{0}, restarts{0}, revivals{0};

private:
    mutable std::mutex mutex;
    std::vector<QString> pushedHosts;
};

// Registers the fake families for one test and puts back what was there.
class FakeFamilies {
public:
    static constexpr ConnectionKind udpKind = ConnectionKind::sts;
    static constexpr ConnectionKind plainKind = ConnectionKind::eos;
    static constexpr ConnectionKind nameKind = ConnectionKind::otp;
    static constexpr const char* plainQueueLabel = "app.kestrinhq.Kestrin.FakeConnectionHandler";

    FakeFamilies() {
        auto udp = ConnectionKindDescriptor::forClass<FakeConnection>(
            [](const std::shared_ptr<FakeConnection>& c, NetworkModel& m, const HandlerContext&) {
                return UDPFakeHandler::make(c, &m);
            });
        udp.queue = UDPFakeHandler::queue();
        previous_.emplace_back(udpKind, ConnectionHandlerFactory::registerKind(udpKind, udp));

        auto plain = ConnectionKindDescriptor::forClass<FakeConnection>(
            [](const std::shared_ptr<FakeConnection>& c, NetworkModel& m, const HandlerContext& context) {
                return made<FakeHandler>(c, m, context);
            });
        plain.queue = SerialQueue::named(plainQueueLabel);
        previous_.emplace_back(plainKind, ConnectionHandlerFactory::registerKind(plainKind, plain));

        auto named = ConnectionKindDescriptor::forClass<FakeConnection>(
            [](const std::shared_ptr<FakeConnection>& c, NetworkModel& m, const HandlerContext& context) {
                return made<NamedFakeHandler>(c, m, context);
            });
        named.queue = plain.queue;
        named.deviceNameMaxBytes = 32;
        previous_.emplace_back(nameKind, ConnectionHandlerFactory::registerKind(nameKind, named));
    }
    ~FakeFamilies() {
        for (auto& [kind, d] : previous_) ConnectionHandlerFactory::restore(kind, std::move(d));
    }

private:
    template <class H>
    static std::shared_ptr<H> made(const std::shared_ptr<FakeConnection>& c, NetworkModel& m,
                                   const HandlerContext& context) {
        auto h = std::make_shared<H>(c, &m);
        h->deviceName = context.deviceName;
        h->componentIdentifier = context.componentIdentifier;
        return h;
    }

    std::vector<std::pair<ConnectionKind, std::optional<ConnectionKindDescriptor>>> previous_;
};

template <class H>
std::vector<std::shared_ptr<H>> typedHandlers(const NetworkModel& model, ConnectionKind kind) {
    std::vector<std::shared_ptr<H>> out;
    for (const auto& h : model.handlers(kind)) out.push_back(std::dynamic_pointer_cast<H>(h));
    return out;
}

// A coordinator with its model on short intervals, and a document that holds
// only what the test puts in.
class NetworkModelFixture : public ::testing::Test {
protected:
    static constexpr auto heartbeat = std::chrono::milliseconds(100);

    void SetUp() override {
        coordinator = std::make_unique<AppCoordinator>();
        model = coordinator->networkModel();
        document = coordinator->portableSettings();
        document->setActionsConnections({});
        model->setTiming({std::chrono::milliseconds(80), heartbeat});
        NetworkModel::Environment env;
        model->setEnvironment(env);
    }
    void TearDown() override {
        coordinator.reset();
        spinFor(std::chrono::milliseconds(10));
    }

    std::shared_ptr<FakeConnection> add(ConnectionKind kind, bool enabled, std::uint16_t port = 0) {
        auto c = makeConnection<FakeConnection>(kind, enabled);
        c->port = port;
        auto list = document->connections();
        list.push_back({c});
        document->setConnections(list);
        return c;
    }

    FakeFamilies families;
    std::unique_ptr<AppCoordinator> coordinator;
    NetworkModel* model = nullptr;
    PortableSettings* document = nullptr;
};

} // namespace kestrin::test
