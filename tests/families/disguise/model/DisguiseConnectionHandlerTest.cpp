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

// Its disconnected statuses never show the error itself: the status reads
// the common error label, and its lines say the error is not shown.
TEST_F(DisguiseHandlerTest, TheTransportLinesTellWhetherTheErrorIsShown) {
    auto server = std::make_unique<test::FramedOSCServer>(test::FramedOSCServer::Framing::slip);
    const std::uint16_t serverPort = server->port();
    const std::size_t before = test::appLines().size();
    const std::string title = localized("CONNECTION_DISGUISE_TITLE").toStdString();
    const std::string id = connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    connection->setHostname(QStringLiteral("127.0.0.1"));
    connection->setPort(serverPort);
    connection->setMethod(OSCTransportMethod::tcpClient);
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }));
    ASSERT_TRUE(spinUntil([&] { return server->hasClient(); }));
    server.reset();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status().statusCase() == ConnectionStatus::Case::disconnected; }));
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disconnected(std::nullopt, false));
    EXPECT_TRUE(spinUntil([&] {
        return test::appLinesSince(before, "[Network] Disconnected from " + title +
                                               " at [127.0.0.1] for connection disconnected(nil, false) (" + id + ")")
                   .size() == 1;
    }));

    // Nobody listens there now: the failure's text is kept, not shown.
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status().error().has_value(); }));
    const auto failed = connection->info().status();
    EXPECT_EQ(failed.statusCase(), ConnectionStatus::Case::disconnected);
    EXPECT_FALSE(failed.showError());
    EXPECT_EQ(failed.label().detail, localized("CONNECTION_COMMON_STATUS_DISCONNECTED_ERROR_LABEL"));
    const std::string error = failed.error()->toStdString();
    EXPECT_TRUE(spinUntil([&] {
        return test::appLinesSince(before, "[Network] Disconnected from " + title + " with error " + error +
                                               " for connection disconnected(Optional(\"" + error + "\"), false) [127.0.0.1] (" +
                                               id + ")")
                   .size() == 1;
    }));
}

} // namespace
} // namespace kestrin
