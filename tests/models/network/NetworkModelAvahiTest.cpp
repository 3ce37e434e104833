// The OSC actions sources as another program on the network sees them:
// avahi-browse against the avahi-daemon that scripts/test-services runs on the
// test namespace's veth pair. Without that daemon these tests fail.
#include "support/NetworkModelFakes.h"
#include "support/AvahiBrowse.h"
#include "support/FakeComputerName.h"
#include "support/Sockets.h"

#include "models/actions/OSCActionsConnection.h"
#include "models/actions/OSCActionsConnectionHandler.h"
#include "platform/AvahiPublisher.h"
#include "platform/ComputerName.h"

#include <QList>

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>


namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::browseTimeout;
using test::spinUntil;
using test::freeUdpPort;

std::set<std::string> interfacesAdvertising(const std::string& name) {
    std::set<std::string> out;
    for (const auto& s : test::browse("_kestrin-osc._udp"))
        if (s.name == name) out.insert(s.interface + ":" + std::to_string(s.port));
    return out;
}

// Test processes run side by side in one namespace with one avahi-daemon:
// each takes a port nobody holds and a computer name of its own.
const std::uint16_t port = freeUdpPort();
const std::string booth = "Booth " + std::to_string(::getpid());
std::string advertised(const std::string& source) { return source + " on " + booth; }

class NetworkModelAvahiTest : public test::NetworkModelFixture {
protected:
    void SetUp() override {
        NetworkModelFixture::SetUp();
        ASSERT_TRUE(spinUntil([] { return AvahiPublisher::isAvailable(); }, 3000ms))
            << "avahi-daemon is not running: run the tests through scripts/test (scripts/test-services starts it)";
        auto env = model->environment();
        env.discovery.computerName = std::make_shared<test::FakeComputerName>(booth);
        model->setEnvironment(env);
        source = makeOSCActionsConnection();
        source->info().setName("Stage Left");
        source->setInterface("en-kt0");
        source->setPort(port);
        document->setActionsConnections({source});
        model->start();
        auto handlers = model->handlers(ActionsConnectionKind::osc);
        ASSERT_EQ(handlers.size(), 1u);
        handler = std::dynamic_pointer_cast<OSCActionsConnectionHandler>(handlers[0]);
        ASSERT_TRUE(handler);
        ASSERT_TRUE(spinUntil([&] { return source->info().status() == ConnectionStatus::listening(); }, 3s));
    }
    void TearDown() override {
        handler.reset();
        NetworkModelFixture::TearDown();
        SerialQueue::named("app.kestrinhq.Kestrin.discoveryService")->sync([] {});
    }

    // Applies the source as the document would once its debouncer fired.
    void apply() {
        model->applyConnectionSettings(source);
        spinFor(50ms);
    }

    std::shared_ptr<OSCActionsConnection> source;
    std::shared_ptr<OSCActionsConnectionHandler> handler;
};

TEST_F(NetworkModelAvahiTest, ServerListensAndIsAdvertisedOnItsInterfaceOnly) {
    const std::set<std::string> onKt0{"en-kt0:" + std::to_string(port)};
    EXPECT_TRUE(spinUntil([&] { return interfacesAdvertising(advertised("Stage Left")) == onKt0; }, browseTimeout))
        << "advertised on: " << interfacesAdvertising(advertised("Stage Left")).size() << " interfaces";

    // Bound to en-kt0's address: a datagram to en-kt1's address does not reach it.
    asio::io_context io;
    asio::ip::udp::socket sender(io, asio::ip::udp::endpoint(asio::ip::udp::v4(), 0));
    const auto bytes = encodeOSCPacket(OSCMessage{"/kestrin/record/start", {}});
    auto& processor = coordinator->oscActionsProcessor();
    const auto before = processor.receivedCount();
    sender.send_to(asio::buffer(bytes), {asio::ip::make_address("192.0.2.2"), port});
    spinFor(200ms);
    EXPECT_EQ(processor.receivedCount(), before);
    sender.send_to(asio::buffer(bytes), {asio::ip::make_address("192.0.2.1"), port});
    EXPECT_TRUE(spinUntil([&] { return processor.receivedCount() == before + 1; }, 2s));
}

TEST_F(NetworkModelAvahiTest, RenameRepublishesOnTheStoredPortAndDisablingWithdraws) {
    ASSERT_TRUE(spinUntil([&] { return !interfacesAdvertising(advertised("Stage Left")).empty(); }, browseTimeout));

    source->info().setName("Stage Right");
    apply();
    const std::set<std::string> onKt0{"en-kt0:" + std::to_string(port)};
    EXPECT_TRUE(spinUntil([&] {
        return interfacesAdvertising(advertised("Stage Right")) == onKt0 &&
               interfacesAdvertising(advertised("Stage Left")).empty();
    }, browseTimeout));
    EXPECT_TRUE(handler->isListening());

    source->setEnabled(false);
    apply();
    EXPECT_EQ(source->info().status(), ConnectionStatus::disabled());
    EXPECT_FALSE(handler->isListening());
    EXPECT_TRUE(spinUntil([&] { return interfacesAdvertising(advertised("Stage Right")).empty(); }, browseTimeout));
}

// What the settings document does when the show's actions id changes.
TEST_F(NetworkModelAvahiTest, ANewActionsIdIsAnnouncedAndNoneWithdrawsTheKey) {
    const auto actionsIdSeen = [&](const std::optional<std::string>& expected) {
        return spinUntil([&] {
            for (const auto& s : test::browse("_kestrin-osc._udp")) {
                if (s.name != advertised("Stage Left")) continue;
                const auto found = s.txt.find("actionsid");
                const std::optional<std::string> seen =
                    found == s.txt.end() ? std::nullopt : std::optional<std::string>(found->second);
                if (seen == expected) return true;
            }
            return false;
        }, browseTimeout);
    };
    ASSERT_TRUE(actionsIdSeen(std::nullopt));

    handler->setActionsId(42);
    EXPECT_EQ(handler->actionsId(), 42);
    EXPECT_TRUE(actionsIdSeen("42"));
    EXPECT_TRUE(handler->isListening()) << "the transport is not restarted for it";

    handler->setActionsId(std::nullopt);
    EXPECT_TRUE(actionsIdSeen(std::nullopt));
}

} // namespace
} // namespace kestrin
