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

} // namespace
} // namespace kestrin
