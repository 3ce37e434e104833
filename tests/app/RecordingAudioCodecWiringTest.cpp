// A change of the show's audio codec reaches the microphone in the running
// application: the show document, the coordinator's settings applier, the
// recording model and the sound-server source.
#include "app/AppCoordinator.h"
#include "models/capture/AVFModel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/recording/RecordingIntake.h"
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

    // The sound server still delivers the source at its own 96 kHz, which
    // AAC does not take: a start is refused before anything is created.
    std::vector<RecordingEvent> reported;
    QObject::connect(model, &RecordingModel::recordingEventReported,
                     [&](const RecordingEvent& event) { reported.push_back(event); });
    ASSERT_TRUE(test::TestSoundServer::feed(
        "kestrin_96k_8ch", test::TestSoundServer::tone(4, 8, 96000, 0.3, std::vector<double>(8, 0.5))));
    auto& intake = model->intake();
    ASSERT_TRUE(test::spinUntil([&] { return intake.hasCompositedFrame() && intake.audioInput(); }, 10s));
    EXPECT_EQ(intake.audioInput()->sampleRate, 96000);
    model->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return !reported.empty(); }, 5s));
    EXPECT_EQ(reported.front().kind, RecordingEvent::Kind::recordingPreCheckFailed);
    ASSERT_TRUE(reported.front().reason);
    EXPECT_EQ(reported.front().reason->key, "RECORDING_CHECKS_ERROR_AUDIO_CODEC_INCOMPATIBLE");
    EXPECT_EQ(model->recordButtonState(), RecordButtonState::stopped);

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
