// The application's camera and microphone source, wired as the running
// program has it: the synthetic camera and the test sound server into the
// recording engine's intake.
#include "app/AppCoordinator.h"
#include "models/capture/AVFModel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "platform/SyntheticCamera.h"

#include "support/Fixtures.h"
#include "support/GrantedAccess.h"
#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

using test::GrantedAccess;

TEST(CaptureWiringTest, AStartedApplicationDeliversCameraFramesAndSoundToTheEngine) {
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    setenv(SyntheticCamera::environmentVariable, "testsrc2=size=320x240:rate=25,format=nv12", 1);
    {
        DeviceSettings settings;
        AppCoordinator coordinator;
        coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
        coordinator.setDeviceSettings(&settings);
        ASSERT_NE(coordinator.avfModel(), nullptr);
        coordinator.start(false);
        auto& intake = coordinator.recordingModel()->intake();
        ASSERT_TRUE(test::spinUntil([&] { return intake.frameSize().has_value(); }, 5s));
        EXPECT_EQ(*intake.frameSize(), (std::pair<std::int32_t, std::int32_t>{320, 240}));

        // The microphone is applied through the recording model, which holds
        // its first buffers back for a moment after the switch.
        auto* model = coordinator.recordingModel();
        ASSERT_TRUE(test::spinUntil([&] {
            const auto chosen = coordinator.captureSourceEngine()->audioCaptureDevice();
            return chosen && !chosen->uniqueId.isEmpty() && !model->stateSnapshot().audioSwitching;
        }, 5s));
        const auto microphone = coordinator.captureSourceEngine()->audioCaptureDevice();
        ASSERT_TRUE(microphone);
        const std::string name = microphone->uniqueId.toStdString();
        const int channels = name == "kestrin_44k_2ch" ? 2 : name == "kestrin_48k_1ch" ? 1 : 8;
        const std::uint32_t rate = name == "kestrin_44k_2ch" ? 44100 : name == "kestrin_48k_1ch" ? 48000 : 96000;
        const int bytes = name == "kestrin_96k_8ch" ? 4 : 2;
        ASSERT_TRUE(test::TestSoundServer::feed(
            name, test::TestSoundServer::tone(bytes, channels, rate, 0.3, std::vector<double>(channels, 0.5))));
        ASSERT_TRUE(test::spinUntil([&] { return intake.audioInput().has_value(); }, 5s));
        EXPECT_EQ(intake.audioInput()->sampleRate, double(rate));
        EXPECT_EQ(intake.audioInput()->channels, std::uint32_t(channels));
        coordinator.stop(true);
        test::spinFor(50ms);
    }
    unsetenv(SyntheticCamera::environmentVariable);
}

} // namespace
} // namespace kestrin
