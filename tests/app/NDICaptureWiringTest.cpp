// The NDI source in the running application: the coordinator loads the NDI
// runtime (here the fake one), and the senders it finds reach the recording
// screen, a stored NDI choice is applied, its frames reach the recording and
// its capture events reach the operator.
#include "app/AppCoordinator.h"
#include "foundation/EventStore.h"
#include "models/capture/ndi/NDIModel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"

#include "support/FakeNdiRuntimeControls.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

using NDICaptureWiringTest = test::FakeNdiRuntimeHomeTest;

TEST_F(NDICaptureWiringTest, AStoredSenderIsListedAppliedAndRecordedFromWithItsEventPosted) {
    // The fake runtime's one sender.
    const VideoCaptureDevice sender{CaptureFramework::ndi, QStringLiteral("Runtime sender (1)"), false, {}};
    DeviceSettings settings;
    settings.setVideoCaptureDevice(sender);
    AppCoordinator coordinator;
    ASSERT_NE(coordinator.ndiModel(), nullptr) << "the fake NDI runtime did not load";
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<test::GrantedAccess>()));
    coordinator.setDeviceSettings(&settings);
    coordinator.start(false);
    auto* model = coordinator.recordingModel();

    const auto listed = [&] {
        const auto& devices = model->view().videoCaptureDevicesList();
        return std::any_of(devices.begin(), devices.end(),
                           [&](const DiscoveredVideoDevice& d) { return d.device.uniqueId == sender.uniqueId; });
    };
    EXPECT_TRUE(test::spinUntil(listed, 10s));
    EXPECT_TRUE(test::spinUntil(
        [&] { return model->screenMirror().videoCaptureDevice().framework == CaptureFramework::ndi; }, 10s));
    EXPECT_EQ(model->screenMirror().videoCaptureDevice().uniqueId, sender.uniqueId);
    // No camera runs here: a frame can only have come from the sender.
    EXPECT_TRUE(test::spinUntil([&] { return model->intake().hasCompositedFrame(); }, 10s));
    const auto switched = [&] {
        const auto& events = coordinator.eventStore()->events();
        return std::any_of(events.begin(), events.end(), [&](const AppEvent& event) {
            return event.message.key == "EVENT_MESSAGE_CAPTURE_VIDEO_SWITCHED";
        });
    };
    EXPECT_TRUE(test::spinUntil(switched, 5s));

    // Capture stops with the recording side; the choice stays for the next start.
    coordinator.stop(true);
    EXPECT_TRUE(test::spinUntil([&] { return coordinator.ndiModel()->videoReceiver() == nullptr; }, 5s));
    EXPECT_EQ(settings.videoCaptureDevice(), sender);
    test::spinFor(50ms);
}

// The sender's sound is stereo and says so: the input's log line names its layout.
TEST_F(NDICaptureWiringTest, TheSendersAudioFormatIsLoggedWithItsChannelLayout) {
    // The clocked sender sends stereo sound with its pictures.
    test::FakeNdiRuntimeControls runtime(KESTRIN_FAKE_NDI_RUNTIME);
    ASSERT_TRUE(runtime.loaded()) << dlerror();
    runtime.useClock(true);
    const QString name = QStringLiteral("Runtime sender (1)");
    DeviceSettings settings;
    settings.setVideoCaptureDevice(VideoCaptureDevice{CaptureFramework::ndi, name, false, {}});
    settings.setAudioCaptureDevice(AudioCaptureDevice{CaptureFramework::ndi, name, true, {QString(), 0}});
    AppCoordinator coordinator;
    ASSERT_NE(coordinator.ndiModel(), nullptr) << "the fake NDI runtime did not load";
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<test::GrantedAccess>()));
    coordinator.setDeviceSettings(&settings);
    const auto before = test::appLines().size();
    coordinator.start(false);
    const std::string line = "[Recording] Audio input format: 2 channels, 48000.0 Hz, 32-bit float, channel layout Stereo";
    EXPECT_TRUE(test::spinUntil([&] { return !test::appLinesSince(before, line).empty(); }, 15s));
    EXPECT_TRUE(test::appLinesSince(before, "channel layout none").empty());

    coordinator.stop(true);
    EXPECT_TRUE(test::spinUntil([&] { return coordinator.ndiModel()->videoReceiver() == nullptr; }, 5s));
    test::spinFor(50ms);
}

} // namespace
} // namespace kestrin
