// What the operator hears of an OSC actions server, through the network
// model that runs it: one event when it listens, one when it cannot, however
// often the model tries again.
#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/actions/OSCActionsConnectionHandler.h"
#include "models/network/NetworkModel.h"
#include "support/FakeComputerName.h"
#include "support/Fixtures.h"
#include "support/NetworkModelFakes.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace osc_actions_events_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

class OSCActionsEventsTest : public test::NetworkModelFixture {
protected:
    void SetUp() override {
        NetworkModelFixture::SetUp();
        auto env = model->environment();
        // Not the system's name: watching it starts Qt's D-Bus thread.
        env.discovery = {std::make_shared<test::FakeComputerName>(), {}};
        model->setEnvironment(env);
    }

    std::shared_ptr<OSCActionsConnection> addSource(OSCActionsConnection::Method method, std::uint16_t port) {
        auto c = makeOSCActionsConnection();
        c->info().setName("Remote");
        c->setMethod(method);
        c->setPort(port);
        c->setEnabled(true);
        auto list = document->actionsConnections();
        list.push_back(c);
        document->setActionsConnections(list);
        return c;
    }

    // The actions events of that severity and text, once the posted ones are in.
    int events(AppEventSeverity severity, const std::string& key) const {
        spinFor(20ms);
        int count = 0;
        for (const auto& e : coordinator->eventStore()->events())
            if (e.category == AppEventCategory::actions && e.severity == severity && e.message.key == key) ++count;
        return count;
    }
};

TEST_F(OSCActionsEventsTest, AServerThatListensOrCannotTellsTheOperatorOnce) {
    // A TCP port another program listens on.
    asio::io_context io;
    asio::ip::tcp::acceptor taken(io, asio::ip::tcp::endpoint(asio::ip::tcp::v4(), 0));
    const auto busyPort = taken.local_endpoint().port();
    auto udp = addSource(OSCActionsConnection::Method::udp, test::freeUdpPort());
    auto tcp = addSource(OSCActionsConnection::Method::tcpServer, busyPort);

    model->start();
    ASSERT_TRUE(spinUntil([&] { return udp->info().status() == ConnectionStatus::listening(); }, 2s));
    ASSERT_TRUE(spinUntil([&] { return tcp->info().status().statusCase() == ConnectionStatus::Case::disconnected; }, 2s));
    EXPECT_EQ(events(AppEventSeverity::info, "EVENT_MESSAGE_CONNECTION_CONNECTED"), 1);
    EXPECT_EQ(events(AppEventSeverity::warning, "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 1);
    const auto failed = tcp->info().status();

    // The revivals try the taken port again: the same failure is not told again.
    for (int i = 0; i < 3; ++i) {
        model->reviveHandlers();
        OSCActionsConnectionHandler::queue()->sync([] {});
        spinFor(20ms);
    }
    EXPECT_EQ(tcp->info().status(), failed);
    EXPECT_EQ(events(AppEventSeverity::warning, "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 1);
    bool named = false;
    for (const auto& e : coordinator->eventStore()->events())
        if (e.message.key == "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR")
            named = !e.message.arguments.empty() &&
                    e.message.arguments.front() == LocalizedStringResource::Argument(QStringLiteral("Remote"));
    EXPECT_TRUE(named);

    // Once the port is free, the next revival listens and says so. One
    // revival: another while a slow start is still on its way would start
    // the server over and tell it twice.
    taken.close();
    model->reviveHandlers();
    ASSERT_TRUE(spinUntil([&] { return tcp->info().status() == ConnectionStatus::listening(); }, 5s));
    EXPECT_EQ(events(AppEventSeverity::info, "EVENT_MESSAGE_CONNECTION_CONNECTED"), 2);
    model->stop(false);
}

TEST_F(OSCActionsEventsTest, APortNoSocketCanTakeIsAFailureToStart) {
    auto source = addSource(OSCActionsConnection::Method::udp, 0);
    source->setPort(70000);
    model->start();
    const auto outOfRange = ConnectionStatus::disconnected(localized("NETWORK_MODEL_PORT_OUT_OF_RANGE_ERROR"));
    ASSERT_TRUE(spinUntil([&] { return source->info().status() == outOfRange; }, 2s));
    model->reviveHandlers();
    EXPECT_EQ(events(AppEventSeverity::warning, "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 1);
    model->stop(false);
}

} // namespace
} // namespace osc_actions_events_test
} // namespace kestrin
