// A disguise connection keeps a message's arguments only on the variables
// whose address is exactly the message's. Sockets on loopback inside the
// test namespace.
#include "families/disguise/model/DisguiseConnection.h"
#include "families/disguise/model/DisguiseConnectionHandler.h"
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

} // namespace
} // namespace kestrin
