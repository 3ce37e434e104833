// A disguise connection keeps a message's arguments only on the variables
// whose address is exactly the message's. Sockets on loopback inside the
// test namespace.
#include "families/disguise/model/DisguiseConnection.h"
#include "families/disguise/model/DisguiseConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "support/LibloPeer.h"
#include "support/LogLines.h"
#include "support/OSCVariableHandlerFixture.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using test::spinUntil;
using Args = std::vector<OSCArgument>;

class DisguiseHandlerTest
    : public test::OSCVariableHandlerFixture<DisguiseConnection, DisguiseConnectionHandler, ConnectionKind::disguise> {};

TEST_F(DisguiseHandlerTest, OnlyExactAddressesMatch) {
    const auto readsTrackName = addFeed({1});
    const auto readsFiller = addFeed({6, 19});
    ASSERT_TRUE(sendAndWait({"/d3/showcontrol", {OSCArguments::string("x")}}));
    drainFeeds();
    auto table = handler->addressVariableArguments();
    for (std::int64_t id = 0; id < 20; ++id)
        EXPECT_EQ(valuesOf(table, id).arguments.size(), id >= 6 ? 1u : 0u) << id;
    EXPECT_EQ(readsFiller->updates().size(), 1u);
    EXPECT_TRUE(readsTrackName->updates().empty());

    // One more component is another address.
    ASSERT_TRUE(sendAndWait({"/d3/showcontrol/trackname/more", {OSCArguments::string("no")}}));
    ASSERT_TRUE(sendAndWait({"/d3/showcontrol/trackname", {OSCArguments::string("Act 1")}}));
    drainFeeds();
    table = handler->addressVariableArguments();
    EXPECT_EQ(valuesOf(table, 1).arguments, Args{OSCArguments::string("Act 1")});
    EXPECT_TRUE(valuesOf(table, 1).extraParts.empty());
    ASSERT_EQ(readsTrackName->updates().size(), 1u);
    EXPECT_EQ(readsFiller->updates().size(), 1u);

    ASSERT_TRUE(sendAndWait({"/kestrin/record/start", {}}));
    ASSERT_EQ(forwardedMessages().size(), 1u);
    EXPECT_EQ(forwardedMessages()[0].address, "/kestrin/record/start");
}

// Its lines write a disconnected status with whether the error is shown.
TEST_F(DisguiseHandlerTest, TheTransportLinesTellWhetherTheErrorIsShown) {
    auto server = std::make_unique<test::FramedOSCServer>(test::FramedOSCServer::Framing::slip);
    const std::size_t before = test::appLines().size();
    connection->setHostname(QStringLiteral("127.0.0.1"));
    connection->setPort(server->port());
    connection->setMethod(OSCTransportMethod::tcpClient);
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }));
    ASSERT_TRUE(spinUntil([&] { return server->hasClient(); }));
    server.reset();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status().statusCase() == ConnectionStatus::Case::disconnected; }));
    const auto status = connection->info().status();
    ASSERT_FALSE(status.error());
    const std::string id = connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_TRUE(spinUntil([&] {
        return test::appLinesSince(before, "[Network] Disconnected from " +
                                               localized("CONNECTION_DISGUISE_TITLE").toStdString() +
                                               " at [127.0.0.1] for connection disconnected(nil, " +
                                               (status.showError() ? "true" : "false") + ") (" + id + ")")
                   .size() == 1;
    }));
}

} // namespace
} // namespace kestrin
