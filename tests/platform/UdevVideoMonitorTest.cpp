/*
 * Checks the two pure helpers, one turning a udev action into an event kind and one picking a
 * device link, and then runs a real monitor through two start and stop rounds.
 */
#include "platform/UdevVideoMonitor.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kestrin {
namespace {

TEST(UdevVideoMonitorTest, ActionsMapToEventKinds) {
    using Kind = VideoDeviceEvent::Kind;
    // Actions without a video event kind, the empty one included, must give no value and not fall
    // back to changed.
    const std::pair<const char*, std::optional<Kind>> cases[] = {
        {"add", Kind::added}, {"remove", Kind::removed}, {"change", Kind::changed},
        {"bind", std::nullopt}, {"unbind", std::nullopt}, {"move", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [action, kind] : cases)
        EXPECT_EQ(videoDeviceEventKind(action), kind) << action;
}

TEST(UdevVideoMonitorTest, TheStableNameIsTheByIdLink) {
    EXPECT_EQ(byIdLink({"/dev/v4l/by-path/pci-0000:00:14.0-usb-0:2:1.0-video-index0",
                        "/dev/v4l/by-id/usb-Desk_Cam_1234-video-index0"}),
              "/dev/v4l/by-id/usb-Desk_Cam_1234-video-index0");
    EXPECT_EQ(byIdLink({"/dev/v4l/by-path/platform-video-index0"}), "");
    // The bare directory prefix, with no name after it, counts as no link.
    EXPECT_EQ(byIdLink({"/dev/v4l/by-id/"}), "");
    EXPECT_EQ(byIdLink({}), "");
}

TEST(UdevVideoMonitorTest, StartsAndStopsPromptlyAndAgain) {
    UdevVideoMonitor monitor;
    // The second round shows that stop leaves the monitor fit to start again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(monitor.start([](const VideoDeviceEvent&) {}));
        const auto before = std::chrono::steady_clock::now();
        monitor.stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    }
    // Stopping a monitor that is already stopped must do no harm.
    monitor.stop();
}

} // namespace
} // namespace kestrin
