// The custom OSC and disguise families share one class template per side
// (OSCVariableConnection, OSCVariableConnectionHandler): registration, one
// table entry per address variable, and the interface each transport honours.
// Sockets on loopback inside the test namespace.
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "families/customosc/model/CustomOSCConnection.h"
#include "families/customosc/model/CustomOSCConnectionHandler.h"
#include "families/disguise/model/DisguiseConnection.h"
#include "families/disguise/model/DisguiseConnectionHandler.h"
#include "support/Fixtures.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <type_traits>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::sendDatagram;
using test::spinUntil;
using test::tcpPortFree;
using test::udpPortFree;
using Method = OSCTransportMethod;

// Both families through one typed suite.
template <class C, class H>
struct Family {
    using Connection = C;
    using Handler = H;
};
template <class F>
class OSCValueHandlerTest : public ::testing::Test {};
using Families = ::testing::Types<Family<CustomOSCConnection, CustomOSCConnectionHandler>,
                                  Family<DisguiseConnection, DisguiseConnectionHandler>>;
TYPED_TEST_SUITE(OSCValueHandlerTest, Families);

TYPED_TEST(OSCValueHandlerTest, RegisteredAndBuiltWithOneEntryPerVariable) {
    using C = typename TypeParam::Connection;
    using H = typename TypeParam::Handler;
    const auto kind = C().kind();
    auto made = std::dynamic_pointer_cast<C>(ConnectionTypeRegistry::make(kind));
    ASSERT_TRUE(made);
    made->setVariables({OSCAddressVariable(0, "/a/b"), OSCAddressVariable(1, "/c"), OSCAddressVariable(0, "/a/b")});
    made->setEnabled(false);
    auto descriptor = ConnectionHandlerFactory::descriptor(kind);
    ASSERT_TRUE(descriptor);
    ASSERT_TRUE(descriptor->queue);
    EXPECT_EQ(descriptor->queue->label(), H::queueLabel);

    auto handler = H::make(made, nullptr);
    EXPECT_EQ(made->info().status(), ConnectionStatus::disabled());
    EXPECT_NE(handler->udpServer(), nullptr);
    EXPECT_EQ(handler->addressVariableArguments().size(), 2u);
    for (const auto& [variable, value] : handler->addressVariableArguments()) EXPECT_EQ(value, typename H::Arguments{});

    // A new connection's twenty variables, one entry each.
    auto fresh = makeConnection<C>();
    EXPECT_EQ(H::make(fresh, nullptr)->addressVariableArguments().size(), 20u);
}

TYPED_TEST(OSCValueHandlerTest, UDPIgnoresTheInterfaceAndTCPServerHonoursIt) {
    using C = typename TypeParam::Connection;
    using H = typename TypeParam::Handler;
    auto connection = makeConnection<C>();
    connection->setInterface("no-such-interface");
    // The two families run as two processes side by side: one port each.
    const std::uint16_t port = std::is_same_v<C, CustomOSCConnection> ? 39117 : 39118;
    connection->setPort(port);
    auto handler = H::make(connection, nullptr);
    // New, it is off: starting it opens nothing.
    handler->start();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_FALSE(handler->isStartRequired());
    EXPECT_TRUE(udpPortFree(port));
    connection->setEnabled(true);
    EXPECT_TRUE(handler->isStartRequired());
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }, 2s));
    sendDatagram(port, encodeOSCPacket(OSCMessage{"/value", {OSCArguments::int32(1)}}));
    EXPECT_TRUE(spinUntil([&] { return handler->lastMessage() && handler->lastMessage()->address == "/value"; }, 2s));
    EXPECT_FALSE(handler->hasReceivedData()) << "these handlers never note received data";
    handler->stop();
    EXPECT_TRUE(spinUntil([&] { return udpPortFree(port); }, 2s));

    connection->setMethod(Method::tcpServer);
    EXPECT_TRUE(handler->isRestartRequired());
    handler->restart();
    EXPECT_TRUE(spinUntil([&] {
        return connection->info().status().statusCase() == ConnectionStatus::Case::disconnected;
    }, 2s)) << "a server on an interface that does not exist must not listen on every one";
    connection->setInterface("");
    handler->restart();
    EXPECT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }, 2s));
    handler->stop();
    EXPECT_TRUE(spinUntil([&] { return tcpPortFree(port); }, 2s));
}


// A listener on every local address that tells from which address its one
// client came.
class PeerAddressListener {
public:
    PeerAddressListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~PeerAddressListener() {
        if (client_ >= 0) ::close(client_);
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    // The address of the next client, waiting at most a second.
    std::optional<std::string> acceptedFrom() {
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, 1000) != 1) return std::nullopt;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (client_ >= 0) ::close(client_);
        client_ = ::accept(fd_, reinterpret_cast<sockaddr*>(&peer), &length);
        if (client_ < 0) return std::nullopt;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        return std::string(text);
    }

private:
    int fd_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
};

// The answers look at the transport of the method now set: a method changed
// on a disabled connection still needs its transport made (and left
// stopped), and a connection that is gone needs its handler stopped.
TYPED_TEST(OSCValueHandlerTest, TheAnswersFollowTheTransportOfTheMethodNowSet) {
    using C = typename TypeParam::Connection;
    using H = typename TypeParam::Handler;
    auto connection = makeConnection<C>();
    auto handler = H::make(connection, nullptr);
    EXPECT_FALSE(handler->isStartRequired());
    EXPECT_FALSE(handler->isStopRequired());
    connection->setMethod(Method::tcpServer);
    EXPECT_TRUE(handler->isStartRequired());
    EXPECT_TRUE(handler->isRestartRequired());
    handler->restart();
    EXPECT_NE(handler->tcpServer(), nullptr);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_FALSE(handler->isStartRequired());
    EXPECT_FALSE(handler->isRestartRequired());

    connection.reset();
    EXPECT_TRUE(handler->isStopRequired());
    EXPECT_FALSE(handler->isStartRequired());
    EXPECT_FALSE(handler->isRestartRequired());
}

// The disguise client connects from the chosen interface's address and
// moves when the interface changes; the custom OSC client leaves the
// choice to the system.
TYPED_TEST(OSCValueHandlerTest, OnlyTheDisguiseClientConnectsFromTheChosenInterface) {
    using C = typename TypeParam::Connection;
    using H = typename TypeParam::Handler;
    constexpr bool fromInterface = std::is_same_v<C, DisguiseConnection>;
    PeerAddressListener listener;
    auto connection = makeConnection<C>();
    connection->setMethod(Method::tcpClient);
    connection->setHostname(QStringLiteral("127.0.0.1"));
    connection->setPort(listener.port());
    connection->setEnabled(true);
    auto handler = H::make(connection, nullptr);
    handler->start();
    EXPECT_EQ(listener.acceptedFrom(), "127.0.0.1");

    // en-kt0 is the test namespace's veth end, 192.0.2.1.
    connection->setInterface(QStringLiteral("en-kt0"));
    EXPECT_EQ(handler->isRestartRequired(), fromInterface);
    handler->restart();
    EXPECT_EQ(listener.acceptedFrom(), fromInterface ? "192.0.2.1" : "127.0.0.1");
    handler->stop();
}

} // namespace
} // namespace kestrin
