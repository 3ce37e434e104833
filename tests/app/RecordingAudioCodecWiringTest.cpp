// A change of the show's audio codec reaches the microphone in the running
// application: the show document, the coordinator's settings applier, the
// recording model and the sound-server source.
#include "app/AppCoordinator.h"
#include "models/capture/AVFModel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/SyntheticCamera.h"

#include "support/Fixtures.h"
#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class GrantedAccess : public MediaAccess {
public:
    int authorizationStatus(Media) override { return authorized; }
    void requestAccess(Media, std::function<void(bool)> answer) override { answer(true); }
};

class RecordingAudioCodecWiringTest : public test::SupportRootTest {
protected:
    void SetUp() override {
        SupportRootTest::SetUp();
        setenv(SyntheticCamera::environmentVariable, "testsrc2=size=320x240:rate=25,format=nv12", 1);
    }
    void TearDown() override {
        unsetenv(SyntheticCamera::environmentVariable);
        SupportRootTest::TearDown();
    }
};

TEST_F(RecordingAudioCodecWiringTest, AACMovesAHighRateMicrophoneToARateItTakesAndLinearPCMLeavesIt) {
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    DeviceSettings settings;
    // The test sound server's 96 kHz source.
    settings.setAudioCaptureDevice({CaptureFramework::avFoundation, "kestrin_96k_8ch", false, {}});
    AppCoordinator coordinator;
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    coordinator.setDeviceSettings(&settings);
    auto* document = coordinator.portableSettings();
    Recording recording = document->recording();
    recording.audioCodec = RecordingAudioCodec::linearPCM;
    recording.audioFormat.reset();
    document->setRecording(recording);
    coordinator.start(false);
    auto* model = coordinator.recordingModel();
    const auto runsAt = [model](double rate) {
        return model->audioCaptureDevice().uniqueId == QStringLiteral("kestrin_96k_8ch") &&
               model->activeAudioCaptureDeviceSampleRate() == std::optional(SampleRate{rate}) &&
               !model->stateSnapshot().audioSwitching;
    };
    ASSERT_TRUE(test::spinUntil([&] { return runsAt(96000); }, 10s));
    const auto formatEvents = [&] {
        const auto& events = coordinator.eventStore()->events();
        return std::count_if(events.begin(), events.end(), [](const AppEvent& event) {
            return event.message.key == "EVENT_MESSAGE_CAPTURE_AUDIO_FORMAT_CHANGED";
        });
    };
    const auto before = formatEvents();

    recording.audioCodec = RecordingAudioCodec::aac;
    document->setRecording(recording);
    EXPECT_TRUE(test::spinUntil([&] { return runsAt(48000); }, 5s));
    EXPECT_TRUE(test::spinUntil([&] { return formatEvents() == before + 1; }, 2s));

    // 48 kHz suits linear PCM too: nothing is asked of the device.
    recording.audioCodec = RecordingAudioCodec::linearPCM;
    document->setRecording(recording);
    test::spinFor(300ms);
    EXPECT_TRUE(runsAt(48000));
    EXPECT_EQ(formatEvents(), before + 1);
    coordinator.stop(true);
    test::spinFor(50ms);
}

} // namespace
} // namespace kestrin
