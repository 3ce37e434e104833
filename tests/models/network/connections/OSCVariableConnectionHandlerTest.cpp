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

} // namespace
} // namespace kestrin
