// A QLab server's own client against the fake QLab server: what its link
// writes to the system journal as it is made, used and closed (the steps of
// the link are debug lines, failures error lines, the client's under the
// category "nwtcposc", the server's under "qlabkit"; none reaches the
// application's own log), a host
// that refuses it or resets it, bytes that hold no OSC packet, a message that
// cannot be sent, and a disconnect while the link is still being made.
#include "families/qlab/model/QLabServer.h"

#include "models/network/osc/OSCArgument.h"
#include "support/Fixtures.h"
#include "support/JournalLines.h"
#include "support/LogLines.h"
#include "support/peers/FakeQLabServer.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::appLinesSince;
using test::spinUntil;

class QLabServerLink : public ::testing::Test {
protected:
    static std::string_view categoryOf(const std::string& text) {
        return text.starts_with("[NWTcpOSC] ") ? "nwtcposc" : "qlabkit";
    }
    std::size_t error(const std::string& text) const {
        return journal.count(SystemLog::Level::error, categoryOf(text), text);
    }
    std::size_t debug(const std::string& text) const {
        return journal.count(SystemLog::Level::debug, categoryOf(text), text);
    }
    // Nothing of the link reaches the application's own log, at any level.
    void expectNothingInTheAppLog() const {
        for (const char* prefix : {"[NWTcpOSC] ", "[QLab Server] "}) {
            EXPECT_TRUE(appLinesSince(before, prefix).empty()) << prefix;
            EXPECT_TRUE(debugLines.containing(prefix).empty()) << prefix;
        }
    }

    std::shared_ptr<QLabServer> subscribe(std::uint16_t port) const {
        return QLabServer::subscribed(QUuid::createUuid(), QStringLiteral("127.0.0.1"), port, {});
    }

    test::JournalLines journal;
    test::DebugLines debugLines;
    const std::size_t before = test::appLines().size();
};

TEST_F(QLabServerLink, TheStepsOfTheLinkAreDebugLinesAndItsFailuresErrorLines) {
    test::FakeQLabServer fake;
    fake.setWorkspaces({test::FakeQLabWorkspace{}});
    auto server = subscribe(fake.port());
    ASSERT_TRUE(server);
    server->requestWorkspaces();
    ASSERT_TRUE(spinUntil([&] { return server->workspaces().size() == 1; }, 5s));
    ASSERT_TRUE(spinUntil([&] { return debug("[QLab Server] Connected") == 1; }, 3s));
    for (const std::string line : {"[NWTcpOSC] Connecting", "[NWTcpOSC] Client Setup", "[NWTcpOSC] Client Preparing",
                                   "[NWTcpOSC] Client Ready", "[QLab Server] Connected"}) {
        EXPECT_EQ(debug(line), 1u) << line;
    }
    EXPECT_EQ(journal.messages(SystemLog::Level::debug, "nwtcposc", "[NWTcpOSC] Connecting"), std::vector<std::string>{"[NWTcpOSC] Connecting"});

    // A frame of three bytes is no OSC packet: the client and the server
    // both say so, with the size of what arrived, and the link goes on.
    fake.sendRaw({0xC0, 'x', 'y', 'z', 0xC0});
    ASSERT_TRUE(spinUntil([&] { return error("[QLab Server] Received unknown data of size 5, with error: ") == 1; }, 3s));
    EXPECT_EQ(error("[NWTcpOSC] OSC Parser error: "), 1u);
    EXPECT_TRUE(server->isClientConnected());
    // Two such frames arriving together: the bytes received are told once.
    fake.sendRaw({0xC0, 'x', 'y', 'z', 0xC0, 0xC0, 'q', 'r', 's', 0xC0});
    ASSERT_TRUE(spinUntil([&] { return error("[QLab Server] Received unknown data of size 10, with error: ") == 1; }, 3s));
    test::spinFor(200ms);
    EXPECT_EQ(error("[QLab Server] Received unknown data of size "), 2u);
    EXPECT_EQ(error("[NWTcpOSC] OSC Parser error: "), 2u);

    // Larger than any frame the link carries: the send fails, and says so.
    server->connect(OSCMessage{"/workspaces", {OSCArguments::string(std::string(9u << 20, 'x'))}});
    ASSERT_TRUE(spinUntil([&] { return error("[QLab Server] Failed to send OSC Message with error: ") == 1; }, 3s));
    EXPECT_EQ(error("[NWTcpOSC] Failed to send data with error "), 1u);
    EXPECT_TRUE(server->isClientConnected());

    // Closed by this side: cancelled, no failure, and no end from the peer.
    server->disconnectClient();
    ASSERT_TRUE(spinUntil([&] { return debug("[NWTcpOSC] Client Cancelled") == 1; }, 3s));
    EXPECT_EQ(debug("[NWTcpOSC] Disconnecting"), 1u);
    EXPECT_TRUE(spinUntil([&] { return debug("[QLab Server] Disconnected") == 1; }, 3s));
    EXPECT_EQ(debug("[NWTcpOSC] Received nil or empty Data"), 0u);
    EXPECT_EQ(error("[NWTcpOSC] Client Failed: "), 0u);
    EXPECT_EQ(error("[QLab Server] Disconnected"), 0u);

    // Closed by the peer: its end is read, then the link is cancelled.
    server->requestWorkspaces();
    ASSERT_TRUE(spinUntil([&] { return server->isClientConnected(); }, 3s));
    fake.dropConnections();
    ASSERT_TRUE(spinUntil([&] { return debug("[NWTcpOSC] Client Cancelled") == 2; }, 3s));
    EXPECT_EQ(debug("[NWTcpOSC] Received nil or empty Data with context: "), 1u);
    EXPECT_TRUE(spinUntil([&] { return debug("[QLab Server] Disconnected") == 2; }, 3s));

    // Nothing listens there: the connection waits, and nothing else is told.
    auto refused = subscribe(1);
    ASSERT_TRUE(refused);
    refused->requestWorkspaces();
    ASSERT_TRUE(spinUntil([&] { return error("[NWTcpOSC] Client Waiting: ") == 1; }, 3s));
    EXPECT_FALSE(refused->isClientConnected());
    EXPECT_EQ(debug("[NWTcpOSC] Client Ready"), 2u);
    expectNothingInTheAppLog();
}

// A peer that resets the link: the read fails, then the link.
TEST_F(QLabServerLink, AResetLinkIsAReceiveErrorAndAFailure) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    std::thread peer([&] {
        asio::ip::tcp::socket socket(io);
        acceptor.accept(socket);
        std::this_thread::sleep_for(200ms);
        socket.set_option(asio::socket_base::linger(true, 0));
        socket.close();
    });
    auto server = subscribe(acceptor.local_endpoint().port());
    server->requestWorkspaces();
    const bool failed = spinUntil([&] { return error("[QLab Server] Disconnected with error: ") == 1; }, 5s);
    peer.join();
    ASSERT_TRUE(failed);
    EXPECT_EQ(error("[NWTcpOSC] Received NWError in receive(on:): "), 1u);
    EXPECT_EQ(error("[NWTcpOSC] Client Failed: "), 1u);
    expectNothingInTheAppLog();
}

// A workspace the server no longer lists is released, and its session ends
// as a disconnect does: with its line.
TEST_F(QLabServerLink, AWorkspaceNoLongerListedEndsItsSession) {
    test::FakeQLabServer fake;
    fake.setWorkspaces({test::FakeQLabWorkspace{}});
    auto server = subscribe(fake.port());
    server->requestWorkspaces();
    ASSERT_TRUE(spinUntil([&] { return server->workspaces().size() == 1; }, 5s));
    EXPECT_EQ(debug("[QLab Workspace] Disconnecting"), 0u);
    fake.setWorkspaces({});
    server->requestWorkspaces();
    ASSERT_TRUE(spinUntil([&] { return server->workspaces().empty(); }, 5s));
    EXPECT_EQ(debug("[QLab Workspace] Disconnecting"), 1u);
}

// A disconnect while the link is still being made leaves it going: the link
// is made and the request it waited for goes out.
TEST_F(QLabServerLink, ADisconnectWhileConnectingLeavesTheAttemptGoing) {
    test::FakeQLabServer fake;
    fake.setWorkspaces({test::FakeQLabWorkspace{}});
    auto server = subscribe(fake.port());
    server->requestWorkspaces();
    server->disconnectClient();
    EXPECT_TRUE(spinUntil([&] { return server->workspaces().size() == 1; }, 5s));
    EXPECT_TRUE(server->isClientConnected());
    EXPECT_EQ(debug("[NWTcpOSC] Disconnecting: Already disconnected"), 1u);
}

} // namespace
} // namespace kestrin
