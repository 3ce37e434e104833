#include "models/network/NetworkTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(NetworkTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_NETWORK_TEXTS), "network.json");
}

TEST(NetworkTextsTest, EventTextResolvesWithItsArguments) {
    const auto text = Texts::eventMessageConnectionDisconnectedError("Eos", "timed out");
    EXPECT_EQ(text.key, "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR");
    EXPECT_EQ(text.resolved(), "Eos disconnected: timed out");
}

} // namespace
} // namespace kestrin
