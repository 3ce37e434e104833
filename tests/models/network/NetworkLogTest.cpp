#include "models/network/NetworkLog.h"

#include "models/network/ConnectionStatus.h"
#include "models/network/NetworkInterface.h"
#include "families/eos/model/EosLog.h"
#include "families/ma2/model/MA2Log.h"
#include "families/midi/model/MIDILog.h"
#include "families/qlab/model/QLabLog.h"
#include "families/otp/model/OTPLog.h"
#include "families/sts/model/STSLog.h"
#include "support/LogLines.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace kestrin {
namespace {

const QUuid connectionId("{0f8fad5b-d9cb-469f-a165-70867728950e}");
const std::string idText = "0F8FAD5B-D9CB-469F-A165-70867728950E";

TEST(NetworkLogTest, WritesTheFixedTexts) {
    NetworkInterface eth;
    eth.name = "eth0";
    eth.address = "192.0.2.1";
    eth.netmask = "255.255.255.0";
    NetworkInterface bare;
    bare.name = "wl0";
    test::expectLoggedMessages({
        {"eos discovery without interface", [] { Log::eosDiscoveryStartFailed(std::nullopt); }, "Info",
         "[Network] [Eos] Failed to start discovery services on interface [none]"},
        {"no interfaces", [] { Log::interfacesDiscovered({}); }, "Info", "[Network] Discovered interfaces: []"},
        {"interfaces", [&] { Log::interfacesDiscovered({eth, bare}); }, "Info",
         "[Network] Discovered interfaces: [{interface: eth0 192.0.2.1|255.255.255.0}, {interface: wl0 ??|??}]"},
        // A workspace's lines name the connection by its status and identifier.
        {"qlab connected by discovery",
         [] { Log::qlabWorkspaceConnected(std::nullopt, ConnectionStatus::connected(), connectionId, true); }, "Info",
         "[Network] Connected to QLab workspace using server discovery for connection connected (" + idText +
             ") | View: Y"},
        {"qlab connected by host",
         [] {
             Log::qlabWorkspaceConnected(Log::HostPort{"192.0.2.5", 53000},
                                         ConnectionStatus::connectedErrors(QStringLiteral("No view")), connectionId,
                                         false);
         },
         "Info",
         "[Network] Connected to QLab workspace using 192.0.2.5:53000 for connection "
         "connectedErrors(Optional(\"No view\")) (" + idText + ") | View: N"},
        {"qlab disconnected with error",
         [] {
             Log::qlabWorkspaceDisconnected(Log::HostPort{"192.0.2.5", 53000},
                                            ConnectionStatus::disconnected(QStringLiteral("timed out"), true),
                                            connectionId, "timed out");
         },
         "Info",
         "[Network] Disconnected from QLab workspace using 192.0.2.5:53000 for connection "
         "disconnected(Optional(\"timed out\")) (" + idText + ") with error: timed out"},
        {"qlab disconnected, the status escaped",
         [] {
             Log::qlabWorkspaceDisconnected(std::nullopt, ConnectionStatus::disconnected(QStringLiteral("Desk\x1b"), true),
                                            connectionId);
         },
         "Info",
         "[Network] Disconnected from QLab workspace using server discovery for connection "
         "disconnected(Optional(\"Desk\\x1b\")) (" + idText + ")"},
        {"qlab permissions",
         [] {
             Log::qlabWorkspacePermissionsChanged(ConnectionStatus::connectedErrors(QStringLiteral("No view")),
                                                  connectionId, false);
         },
         "Info",
         "[Network] QLab workspace permissions changed for connection connectedErrors(Optional(\"No view\")) (" +
             idText + ") | View: N"},
        {"osc address escaped", [] { Log::oscSendFailed("/eos/\x1b[2J"); }, "Error",
         "[OSC] Failed to send OSC message /eos/\\x1b[2J"},
        {"eos ping over controls", [] { Log::eosPingSent("14:03:59.123", true); }, "Info",
         "[Eos] Eos ping sent at 14:03:59.123 for controls"},
        {"eos ping", [] { Log::eosPingResponseReceived("14:03:59.200", "0.077", false); }, "Info",
         "[Eos] Eos ping response received at 14:03:59.200 difference 0.077"},
        {"shared midi texts", [] { Log::ma2InputAddFailed("busy"); }, "Error",
         "[grandMA2] Unable to add input with: busy"},
        {"shared midi texts, midi", [] { Log::midiInputConnectionAddFailed("busy"); }, "Error",
         "[MIDI] Unable to add input connection to with: busy"},
        {"midi service", [] { Log::midiServiceStartFailed("no sequencer"); }, "Error",
         "[MIDI] Unable to start MIDI service with: no sequencer"},
        {"otp", [] { Log::otpParseFailed("short packet"); }, "Error",
         "[OTP] Failed to parse OTP message with error: short packet"},
        {"sacn", [] { Log::sacnInterfaceChangeFailed("no such device"); }, "Error",
         "[sACN] Failed to change interfaces with error no such device"},
        {"sts", [] { Log::stsParseFailed("not bound"); }, "Error",
         "[STS] Failed to parse STS message with error: not bound"},
    });
}

} // namespace
} // namespace kestrin
