// A change of the show's audio codec reaches the microphone in the running
// application: the show document, the coordinator's settings applier, the
// recording model and the sound-server source, which then records at the
// rate chosen for the codec.
#include "app/AppCoordinator.h"
#include "models/capture/AVFModel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/SyntheticCamera.h"

#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/GrantedAccess.h"
#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cstdlib>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

using test::GrantedAccess;

// The recording lands on the Desktop of a home of its own.
class RecordingAudioCodecWiringTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        setenv(SyntheticCamera::environmentVariable, "testsrc2=size=320x240:rate=25,format=nv12", 1);
    }
    void TearDown() override {
        unsetenv(SyntheticCamera::environmentVariable);
        DesktopHomeTest::TearDown();
    }
};

// One field of the movie's audio stream as ffprobe reads it.
QByteArray probedAudio(const QString& path, const char* entry) {
    const auto result = test::runProgram({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                          std::string("stream=") + entry, "-of", "csv=p=0", path.toStdString()});
    return QByteArray::fromStdString(result.output).trimmed();
}

TEST_F(RecordingAudioCodecWiringTest, AACMovesAHighRateMicrophoneToARateItTakesRecordsThereAndLinearPCMLeavesIt) {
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
        return model->screenMirror().audioCaptureDevice().uniqueId == QStringLiteral("kestrin_96k_8ch") &&
               model->screenMirror().activeAudioCaptureDeviceSampleRate() == std::optional(SampleRate{rate}) &&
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

    // The sound server converts the 96 kHz source to 48 kHz, which AAC takes:
    // the start passes its checks and the movie's sound is AAC at 48 kHz.
    std::vector<RecordingEvent> reported;
    QObject::connect(model, &RecordingModel::recordingEventReported,
                     [&](const RecordingEvent& event) { reported.push_back(event); });
    ASSERT_TRUE(test::TestSoundServer::feed(
        "kestrin_96k_8ch", test::TestSoundServer::tone(4, 8, 96000, 2, std::vector<double>(8, 0.5))));
    auto& intake = model->intake();
    // The start refuses without the preview's picture, which a loaded
    // machine posts to the main thread some time after the intake has it.
    ASSERT_TRUE(test::spinUntil(
        [&] { return intake.hasCompositedFrame() && intake.audioInput() && model->previewImage(); }, 10s));
    EXPECT_EQ(intake.audioInput()->sampleRate, 48000);
    const auto reportedKinds = [&] {
        std::string kinds;
        for (const auto& event : reported) {
            kinds += std::to_string(static_cast<int>(event.kind));
            if (event.reason) kinds += " " + event.reason->key;
            if (!event.error.isEmpty()) kinds += " " + event.error.toStdString();
            kinds += "; ";
        }
        return kinds;
    };
    model->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return model->recordButtonState() == RecordButtonState::started; }, 10s))
        << "reported: " << reportedKinds();
    test::spinFor(500ms);
    model->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return model->recordButtonState() == RecordButtonState::stopped; }, 20s));
    for (const auto& event : reported)
        EXPECT_NE(event.kind, RecordingEvent::Kind::recordingPreCheckFailed) << event.reason->key;
    const QString movie = model->lastRecordingPath();
    ASSERT_FALSE(movie.isEmpty()) << "reported: " << reportedKinds();
    EXPECT_EQ(probedAudio(movie, "codec_name"), "aac");
    EXPECT_EQ(probedAudio(movie, "sample_rate"), "48000");

    // 48 kHz suits linear PCM too: nothing is asked of the device. A sound
    // source of another test coming or going makes the catalog re-apply the
    // device's own format for the codec (96 kHz for linear PCM), as it should;
    // a try that saw the catalog refreshed is made again from AAC.
    auto* catalog = coordinator.avfModel();
    ASSERT_NE(catalog, nullptr);
    bool undisturbed = false;
    for (int attempt = 0; attempt < 5 && !undisturbed; ++attempt) {
        if (attempt > 0) {
            recording.audioCodec = RecordingAudioCodec::aac;
            document->setRecording(recording);
            ASSERT_TRUE(test::spinUntil([&] { return runsAt(48000); }, 5s));
        }
        const auto refreshes = catalog->refreshCount();
        const auto events = formatEvents();
        recording.audioCodec = RecordingAudioCodec::linearPCM;
        document->setRecording(recording);
        test::spinFor(300ms);
        if (catalog->refreshCount() != refreshes) continue;
        undisturbed = true;
        EXPECT_TRUE(runsAt(48000));
        EXPECT_EQ(formatEvents(), events);
    }
    EXPECT_TRUE(undisturbed) << "the sound sources changed during every try";
    coordinator.stop(true);
    test::spinFor(50ms);
}

} // namespace
} // namespace kestrin
