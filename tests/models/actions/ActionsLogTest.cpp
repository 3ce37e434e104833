#include "models/actions/ActionsLog.h"

#include "models/network/ConnectionStatus.h"
#include "support/LogLines.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace actions_log_test {
namespace {

const QUuid connectionId("{0f8fad5b-d9cb-469f-a165-70867728950e}");
const std::string idText = "0F8FAD5B-D9CB-469F-A165-70867728950E";

TEST(ActionsLogTest, WritesTheFixedTexts) {
    test::expectLoggedMessages({
        {"osc actions disconnected",
         [] {
             Log::oscActionsDisconnected("console.local", ConnectionStatus::disconnected(QString("refused")),
                                         connectionId, "refused");
         },
         "Info",
         "[OSC Actions] Disconnected from OSC actions at [console.local] using TCP client for connection "
         "disconnected(Optional(\"refused\")) (" +
             idText + ") with error refused"},
        {"osc actions client", [] { Log::oscActionsClientConnected("192.0.2.9", "Desk", connectionId); },
         "Info",
         "[OSC Actions] OSC actions client at [192.0.2.9] connected to TCP server for connection Desk (" +
             idText + ")"},
        {"osc actions clients repeated",
         [] { Log::oscActionsClientsRepeated(12, "connected", "192.0.2.9", "Desk", connectionId); }, "Info",
         "[OSC Actions] 12 more OSC actions client connections (connected) from [192.0.2.9] for connection Desk (" +
             idText + ")"},
        {"shared midi texts, actions", [] { Log::midiActionsInputConnectionAddFailed("busy"); }, "Error",
         "[MIDI Actions] Unable to add input connection to with: busy"},
    });
}

TEST(ActionsLogTest, PeerShowNameCannotForgeALine) {
    const std::string forged = "x\n2024-05-01 14:03:59.123 [Info] [main] [1] > [System] Device OS: a, System Uptime: 9";
    Log::showNameSet(forged);
    const auto lines = test::appLines();
    const auto line = test::lastLineEndingWith(lines, "System Uptime: 9");
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("> [OSC Actions] Set show name to x\\n2024-05-01"), std::string::npos) << *line;
}

} // namespace
} // namespace actions_log_test
} // namespace kestrin
