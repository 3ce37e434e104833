#include "foundation/Formatters.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/Log.h"
#include "foundation/LogDestination.h"
#include "models/network/ConnectionKind.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/NetworkInterface.h"

#include <QRegularExpression>
#include <QUuid>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace kestrin {
namespace {
namespace fs = std::filesystem;

std::vector<std::string> linesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> appLines() {
    EXPECT_TRUE(Log::flush());
    return linesOf(Log::logger().openFileHandlePath());
}

// The message part of the last application line that ends with the text.
std::optional<std::string> lastLineEndingWith(const std::vector<std::string>& lines, const std::string& tail) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->size() >= tail.size() && it->compare(it->size() - tail.size(), tail.size(), tail) == 0) return *it;
    }
    return std::nullopt;
}

// ---- Escaping outside text ----

struct EscapeCase {
    std::string input;
    std::size_t maxBytes;
    std::string expected;
};

TEST(LogEscapedTest, EscapesControlsAndCutsAtCharacterBoundaries) {
    const std::vector<EscapeCase> cases = {
        {"plain text", 512, "plain text"},
        {"a\r\nb", 512, "a\\r\\nb"},
        {"tab\there", 512, "tab\\there"},
        {"\x1b[31mred", 512, "\\x1b[31mred"},
        {std::string("nul\0end", 7), 512, "nul\\x00end"},
        {"del\x7f", 512, "del\\x7f"},
        {"caf\xC3\xA9 \xE2\x9C\x93", 512, "caf\xC3\xA9 \xE2\x9C\x93"},             // UTF-8 kept
        {"bad\xFFutf\xC3", 512, "bad\\xffutf\\xc3"},                              // broken bytes escaped
        {"\xED\xA0\x80", 512, "\\xed\\xa0\\x80"},                                 // surrogate is not UTF-8
        {"abcdefgh", 8, "abcdefgh"},                                               // fits exactly
        {"abcdefghi", 8, "abcde\xE2\x80\xA6"},                                     // cut, marked, within the cap
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 8, "\xC3\xA9\xC3\xA9\xE2\x80\xA6"}, // never half a character
        {"ab\ncdef", 6, "ab\xE2\x80\xA6"},                                         // never half an escape
        {"abcdef", 2, ""},
        {"", 512, ""},
    };
    for (const auto& c : cases) {
        const std::string result = Log::escaped(c.input, c.maxBytes);
        EXPECT_EQ(result, c.expected) << "input: " << Log::escaped(c.input, 4096);
        EXPECT_LE(result.size(), c.maxBytes);
    }
}

TEST(LogEscapedTest, PeerTextCannotForgeALine) {
    const std::string forged = "x\n2024-05-01 14:03:59.123 [Info] [main] [1] > [System] Device OS: a, System Uptime: 9";
    Log::showNameSet(forged);
    const auto lines = appLines();
    const auto line = lastLineEndingWith(lines, "System Uptime: 9");
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("> [OSC Actions] Set show name to x\\n2024-05-01"), std::string::npos) << *line;
}

// ---- Launch message ----

struct LaunchCase {
    const char* version;
    const char* build;
    const char* channel;
    std::int64_t beta;
    const char* date;
    const char* expected;
};

TEST(LogLaunchMessageTest, FollowsBuildTextChannelAndDate) {
    const std::vector<LaunchCase> cases = {
        {"2.1.0", "123", "release", 0, "", "Launched Kestrin 2.1.0"},
        {"2.1.0", "123", "beta", 4, "", "Launched Kestrin 2.1.0 Beta 4 (123)"},
        {"2.1.0", "12a", "release", 0, "", "Launched Kestrin"},
        {"2.1.0", "12a", "beta", 4, "", "Launched Kestrin"},
        {"2.1.0", "", "release", 0, "", "Launched Kestrin"},
        {"2.1.0", "+", "release", 0, "", "Launched Kestrin"},
        {"2.1.0", " 123", "release", 0, "", "Launched Kestrin"},
        {"2.1.0", "+0123", "beta", 4, "", "Launched Kestrin 2.1.0 Beta 4 (123)"},
        {"2.1.0", "-5", "beta", 1, "", "Launched Kestrin 2.1.0 Beta 1 (-5)"},
        {"2.1.0", "9223372036854775807", "beta", 2, "", "Launched Kestrin 2.1.0 Beta 2 (9223372036854775807)"},
        {"2.1.0", "-9223372036854775808", "beta", 2, "", "Launched Kestrin 2.1.0 Beta 2 (-9223372036854775808)"},
        {"2.1.0", "9223372036854775808", "release", 0, "", "Launched Kestrin"},
        {"2.1.0", "123", "release", 0, "2024-05-01", "Launched Kestrin 2.1.0 [2024-05-01]"},
        {"2.1.0", "123", "beta", 4, "2024-05-01", "Launched Kestrin 2.1.0 Beta 4 (123) [2024-05-01]"},
        {"", "7", "release", 0, "", "Launched Kestrin "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Log::launchMessage(c.version, c.build, c.channel, c.beta, c.date), c.expected)
            << c.build << " " << c.channel;
    }
}

// ---- Device description ----

TEST(LogDeviceDescriptionTest, MemoryInDecimalGigabytesWithFixedForm) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {17'179'869'184ull, "17.18 GB"},
        {16'000'000'000ull, "16 GB"},
        {1'500'000'000ull, "1.5 GB"},
        {4'994'999'999ull, "4.99 GB"},
        {4'995'000'000ull, "5 GB"},
        {0, "0 GB"},
        {std::uint64_t(std::numeric_limits<std::int64_t>::max()), "9223372036.85 GB"},
        {std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1, "unknown"},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(Log::physicalMemoryText(bytes), expected) << bytes;

    EXPECT_EQ(Log::deviceSystemDescription("Debian GNU/Linux 12 (bookworm)", 8, 17'179'869'184ull, 90061),
              "Device OS: Debian GNU/Linux 12 (bookworm), CPU Count: 8, Memory: 17.18 GB, System Uptime: " +
                  TimeInterval::uptimeText(90061).toStdString());
}

// ---- Catalogue texts ----

const QUuid connectionId("{0f8fad5b-d9cb-469f-a165-70867728950e}");
const std::string idText = "0F8FAD5B-D9CB-469F-A165-70867728950E";

struct MessageCase {
    const char* name;
    std::function<void()> log;
    std::string level;
    std::string message; // with its category prefix
};

TEST(LogCatalogueTest, WritesTheFixedTexts) {
    NetworkInterface eth;
    eth.name = "eth0";
    eth.address = "192.0.2.1";
    eth.netmask = "255.255.255.0";
    NetworkInterface bare;
    bare.name = "wl0";
    const std::vector<MessageCase> cases = {
        {"channel counts from 1", [] { Log::audioChannelOutputToggled(0, "Left", true); }, "Info",
         "[Recording] Audio channel 1 (Left) enabled for output"},
        {"discarded channel name", [] { Log::audioChannelNameDiscarded("Mic", 3); }, "Error",
         "[Recording] Discarded the name Mic for audio channel 4, which is no longer delivered"},
        {"unassigned path", [] { Log::recordingPathUnavailable(std::nullopt); }, "Error",
         "[Recording] Recording path (unassigned) is unavailable, storing to desktop"},
        {"cue snapshot path", [] { Log::cueSnapshotPathUnavailable("/media/show"); }, "Error",
         "[Recording] Cue snapshot path (/media/show) is unavailable, storing to desktop"},
        {"append without error", [] { Log::videoAppendFailed(std::nullopt); }, "Error",
         "[Recording] Appending a video sample buffer failed due to error no error description"},
        {"preferred audio format", [] { Log::audioFormatSwitched("48 kHz / 24 bit", std::nullopt); }, "Info",
         "[Recording] Switched audio device to format 48 kHz / 24 bit with requested format {preferred}"},
        {"audio configured", [] { Log::audioRecordingConfigured("AAC", std::nullopt, false); }, "Info",
         "[Recording] Audio recording configured with codec AAC, bit depth not set, channel layout assignment "
         "disabled"},
        {"setting changed", [] { Log::settingChanged("Zoom", "1.0", "2.5"); }, "Info",
         "[Recording] {Setting} Zoom: 1.0 -> 2.5"},
        {"escaped device name", [] { Log::cameraSwitched("Cam\r\n1", "usb-1"); }, "Info",
         "[Recording] Switched to camera Cam\\r\\n1 (usb-1)"},
        {"eos discovery without interface", [] { Log::eosDiscoveryStartFailed(std::nullopt); }, "Info",
         "[Network] [Eos] Failed to start discovery services on interface [none]"},
        {"no interfaces", [] { Log::interfacesDiscovered({}); }, "Info", "[Network] Discovered interfaces: []"},
        {"interfaces", [&] { Log::interfacesDiscovered({eth, bare}); }, "Info",
         "[Network] Discovered interfaces: [{interface: eth0 192.0.2.1|255.255.255.0}, {interface: wl0 ??|??}]"},
        {"qlab connected by discovery",
         [] { Log::qlabWorkspaceConnected(std::nullopt, ConnectionStatus::connected(), connectionId, true); }, "Info",
         "[Network] Connected to QLab workspace using server discovery for connection connected (" + idText +
             ") | View: Y"},
        {"qlab disconnected with error",
         [] {
             Log::qlabWorkspaceDisconnected(Log::HostPort{"192.0.2.5", 53000}, ConnectionStatus::disconnected(),
                                            connectionId, "timed out");
         },
         "Info",
         "[Network] Disconnected from QLab workspace using 192.0.2.5:53000 for connection disconnected(nil) (" +
             idText + ") with error: timed out"},
        {"qlab permissions",
         [] { Log::qlabWorkspacePermissionsChanged(ConnectionStatus::listening(), connectionId, false); }, "Info",
         "[Network] QLab workspace permissions changed for connection listening (" + idText + ") | View: N"},
        {"osc actions disconnected",
         [] {
             Log::oscActionsDisconnected("console.local", ConnectionStatus::disconnected(QString("refused")),
                                         connectionId, "refused");
         },
         "Info",
         "[OSC Actions] Disconnected from OSC actions at [console.local] using TCP client for connection "
         "disconnected(Optional(\"refused\")) (" +
             idText + ") with error refused"},
        {"osc actions client", [] { Log::oscActionsClientConnected("192.0.2.9:5000", "Desk", connectionId); },
         "Info",
         "[OSC Actions] OSC actions client at [192.0.2.9:5000] connected to TCP server for connection Desk (" +
             idText + ")"},
        {"osc address escaped", [] { Log::oscSendFailed("/eos/\x1b[2J"); }, "Error",
         "[OSC] Failed to send OSC message /eos/\\x1b[2J"},
        {"eos ping over controls", [] { Log::eosPingSent("14:03:59.123", true); }, "Info",
         "[Eos] Eos ping sent at 14:03:59.123 for controls"},
        {"eos ping", [] { Log::eosPingResponseReceived("14:03:59.200", "0.077", false); }, "Info",
         "[Eos] Eos ping response received at 14:03:59.200 difference 0.077"},
        {"shared midi texts", [] { Log::ma2InputAddFailed("busy"); }, "Error",
         "[grandMA2] Unable to add input with: busy"},
        {"shared midi texts, actions", [] { Log::midiActionsInputConnectionAddFailed("busy"); }, "Error",
         "[MIDI Actions] Unable to add input connection to with: busy"},
        {"open without file name", [] { Log::settingsFileOpenFailed(std::nullopt, "gone"); }, "Error",
         "[File] [Open] failed opening because gone"},
        {"directory url", [] { Log::directoryCreateFailed(fs::path("/tmp/show files")); }, "Error",
         "[Settings] Failed to create directory at file:///tmp/show%20files/"},
        {"device settings created", [] { Log::deviceSettingsCreated("the file is missing"); }, "Info",
         "[File] Created new persistent device settings because the file is missing"},
        {"update choice", [] { Log::updateSkipped("2.2.0"); }, "Info",
         "[Updater] User opted to skip an update to 2.2.0"},
        {"layout", [] { Log::channelLayoutAttached("Stereo", 2u); }, "Info",
         "[Recording] Attached channel layout Stereo for 2 channel audio (input had no channel layout)"},
        {"sacn", [] { Log::sacnInterfaceChangeFailed("no such device"); }, "Error",
         "[sACN] Failed to change interfaces with error no such device"},
    };
    for (const auto& c : cases) c.log();
    const auto lines = appLines();
    for (const auto& c : cases) {
        const auto line = lastLineEndingWith(lines, "> " + c.message);
        ASSERT_TRUE(line) << c.name << ": missing " << c.message;
        EXPECT_NE(line->find(" [" + c.level + "] "), std::string::npos) << c.name << ": " << *line;
    }
}

TEST(LogCatalogueTest, DeviceListsSpanLinesAndEmptyListLeavesOneEmptyLine) {
    Log::avFoundationDevicesDiscovered({}, true);
    Log::deckLinkDevicesDiscovered({"Card 1\n  1080p\x1b", "Card 2"}, false);
    ASSERT_TRUE(Log::flush());
    const auto lines = linesOf(Log::deviceLogger().openFileHandlePath());
    ASSERT_GE(lines.size(), 10u);
    const std::vector<std::string> tail(lines.end() - 10, lines.end());
    EXPECT_NE(tail[0].find("> [Device Info] Discovered AVFoundation Video Devices:"), std::string::npos) << tail[0];
    EXPECT_EQ(tail[1], "**********");
    EXPECT_EQ(tail[2], "");
    EXPECT_EQ(tail[3], "**********");
    EXPECT_NE(tail[4].find("> [Device Info] Discovered DeckLink Audio Devices:"), std::string::npos) << tail[4];
    EXPECT_EQ(tail[5], "**********");
    EXPECT_EQ(tail[6], "Card 1");
    EXPECT_EQ(tail[7], "  1080p\\x1b");
    EXPECT_EQ(tail[8], "Card 2");
    EXPECT_EQ(tail[9], "**********");
}

TEST(LogCatalogueTest, LaunchRecordWritesBothLogsAndOneLinePerConnectionKind) {
    const std::vector<ConnectionKind> kinds = {ConnectionKind::eos, ConnectionKind::qLab, ConnectionKind::eos};
    Log::settingsLoaded("Gala\nNight", kinds);
    const auto lines = appLines();
    const std::string launch = Log::launchMessage();

    std::size_t start = lines.size();
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i].find("> [System] " + launch) != std::string::npos &&
            lines[i].size() == lines[i].find("> [System] ") + 11 + launch.size()) {
            start = i;
            break;
        }
    }
    ASSERT_LT(start + 24, lines.size() + 1) << "launch record not found";
    auto message = [&](std::size_t i) { return lines[start + i].substr(lines[start + i].find("> ") + 2); };
    EXPECT_TRUE(QRegularExpression(
                    R"(^\[System\] Device OS: .+, CPU Count: \d+, Memory: (\d+(\.\d+)? GB|unknown), System Uptime: .+$)")
                    .match(QString::fromStdString(message(1)))
                    .hasMatch())
        << message(1);
    EXPECT_EQ(message(2).rfind("[System] Launch Path: /", 0), 0u) << message(2);
    EXPECT_EQ(message(3), "[System] Loaded settings named: Gala\\nNight");
    const auto& all = allConnectionKinds();
    ASSERT_EQ(all.size(), 20u);
    for (std::size_t k = 0; k < all.size(); ++k) {
        const int count = all[k] == ConnectionKind::eos ? 2 : all[k] == ConnectionKind::qLab ? 1 : 0;
        EXPECT_EQ(message(4 + k), fmt::format("[System] Loaded {} {} connections", count,
                                              title(all[k]).resolved().toStdString()));
    }

    const auto device = linesOf(Log::deviceLogger().openFileHandlePath());
    ASSERT_FALSE(device.empty());
    const std::string tail = "> [System] " + launch;
    bool found = false;
    for (const auto& line : device) found = found || (line.size() >= tail.size() && line.ends_with(tail));
    EXPECT_TRUE(found);
}

} // namespace
} // namespace kestrin
