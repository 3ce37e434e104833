#include "models/network/NetworkTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace network_texts_test {
namespace {

TEST(NetworkTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_NETWORK_TEXTS), "network.json");
}

TEST(NetworkTextsTest, EventTextResolvesWithItsArguments) {
    const auto text = Texts::eventMessageConnectionDisconnectedError("Eos", "timed out");
    EXPECT_EQ(text.key, "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR");
    EXPECT_EQ(text.resolved(), "Eos disconnected: timed out");

    // The client texts take the client's address first, then the connection's name.
    struct Case {
        LocalizedStringResource text;
        const char* expected;
    };
    const Case cases[] = {
        {Texts::eventMessageConnectionClientConnected("192.0.2.5", "Desk"), "Desk: client 192.0.2.5 connected."},
        {Texts::eventMessageConnectionClientDisconnected("192.0.2.5", "Desk"), "Desk: client 192.0.2.5 disconnected."},
        {Texts::eventMessageConnectionClientConnectionsCoalesced("Desk", "192.0.2.5", 596),
         "Desk: 596 more connections from client 192.0.2.5 in the last second."},
        {Texts::eventMessageConnectionClientConnectionsCoalesced("Desk", "192.0.2.5", 1),
         "Desk: 1 more connection from client 192.0.2.5 in the last second."},
        {Texts::eventMessageConnectionOtherClientsConnectionsCoalesced("Desk", 12),
         "Desk: 12 more connections from other clients in the last second."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text.resolved(), c.expected) << c.text.key;
}

} // namespace
} // namespace network_texts_test
} // namespace kestrin
