#include "models/capture/CaptureLog.h"

#include "foundation/LogDestination.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(CaptureLogTest, WritesTheFixedTexts) {
    test::expectLoggedMessages({
        {"channel counts from 1", [] { Log::audioChannelOutputToggled(0, "Left", true); }, "Info",
         "[Recording] Audio channel 1 (Left) enabled for output"},
        {"discarded channel name", [] { Log::audioChannelNameDiscarded("Mic", 3); }, "Error",
         "[Recording] Discarded the name Mic for audio channel 4, which is no longer delivered"},
        {"preferred audio format", [] { Log::audioFormatSwitched("48 kHz / 24 bit", std::nullopt); }, "Info",
         "[Recording] Switched audio device to format 48 kHz / 24 bit with requested format {preferred}"},
        {"escaped device name", [] { Log::cameraSwitched("Cam\r\n1", "usb-1"); }, "Info",
         "[Recording] Switched to camera Cam\\r\\n1 (usb-1)"},
        {"ndi source without name", [] { Log::ndiUnsupportedPixelFormat(std::nullopt); }, "Error",
         "[NDI] An unsupported pixel format was received for NDI Source: missing"},
        {"no ndi runtime", [] { Log::ndiUnableToInitialize(); }, "Error", "[NDI] Unable to initialize NDI on this device"},
        {"ndi frame refused", [] { Log::ndiFrameRefused(std::nullopt, "frame rate 0/1"); }, "Error",
         "[NDI] A frame was refused for NDI Source missing: frame rate 0/1"},
    });
}

TEST(CaptureLogTest, DeviceListsSpanLinesAndEmptyListLeavesOneEmptyLine) {
    Log::avFoundationDevicesDiscovered({}, true);
    Log::deckLinkDevicesDiscovered({"Card 1\n  1080p\x1b", "Card 2"}, false);
    ASSERT_TRUE(Log::flush());
    const auto lines = test::linesOf(Log::deviceLogger().openFileHandlePath());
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

} // namespace
} // namespace kestrin
