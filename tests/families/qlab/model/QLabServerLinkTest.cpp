// A QLab server's own client against the fake QLab server: what its link
// writes to the log as it is made, used and closed, a host that refuses it,
// and a message that cannot be sent reaching the server's log line.
#include "families/qlab/model/QLabServer.h"

#include "models/network/osc/OSCArgument.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/peers/FakeQLabServer.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::appLinesSince;
using test::spinUntil;

TEST(QLabServerLink, TheClientsLinkIsLoggedAndAFailedSendReachesTheServersLine) {
    test::FakeQLabServer fake;
    fake.setWorkspaces({test::FakeQLabWorkspace{}});
    const auto before = test::appLines().size();
    const auto count = [&](const std::string& text) { return appLinesSince(before, text).size(); };

    auto server = QLabServer::subscribed(QUuid::createUuid(), QStringLiteral("127.0.0.1"), fake.port(), {});
    ASSERT_TRUE(server);
    server->requestWorkspaces();
    ASSERT_TRUE(spinUntil([&] { return server->workspaces().size() == 1; }, 5s));
    EXPECT_EQ(count("[NWTcpOSC] Connecting"), 1u);
    EXPECT_EQ(count("[NWTcpOSC] Client Setup"), 1u);
    EXPECT_EQ(count("[NWTcpOSC] Client Ready"), 1u);
    EXPECT_TRUE(test::lastLineEndingWith(appLinesSince(before, "[QLab Server] "), "[QLab Server] Connected"));

    // Larger than any frame the link carries: the send fails, and says so.
    server->connect(OSCMessage{"/workspaces", {OSCArguments::string(std::string(9u << 20, 'x'))}});
    ASSERT_TRUE(spinUntil([&] { return count("[QLab Server] Failed to send OSC Message with error: ") == 1; }, 3s));
    EXPECT_EQ(count("[NWTcpOSC] Failed to send data with error "), 1u);
    // The link itself goes on.
    EXPECT_TRUE(server->isClientConnected());

    server->disconnectClient();
    ASSERT_TRUE(spinUntil([&] { return count("[NWTcpOSC] Client Cancelled") == 1; }, 3s));
    EXPECT_EQ(count("[NWTcpOSC] Disconnecting"), 1u);
    EXPECT_EQ(count("[NWTcpOSC] Client Failed: "), 0u);

    // Nothing listens there: the connection waits, and nothing else is told.
    auto refused = QLabServer::subscribed(QUuid::createUuid(), QStringLiteral("127.0.0.1"), 1, {});
    ASSERT_TRUE(refused);
    refused->requestWorkspaces();
    ASSERT_TRUE(spinUntil([&] { return count("[NWTcpOSC] Client Waiting: ") == 1; }, 3s));
    EXPECT_FALSE(refused->isClientConnected());
    EXPECT_EQ(count("[NWTcpOSC] Client Ready"), 1u);
}

} // namespace
} // namespace kestrin
