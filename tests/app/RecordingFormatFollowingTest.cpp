// The show's chosen formats and the recording model's device application,
// through the coordinator's recording settings applier and a real settings
// document: each side follows the other, and every change is saved.
#include "app/RecordingSettingsApplier.h"

#include "foundation/SerialQueue.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "support/FakeCaptureFrameworks.h"
#include "support/Fixtures.h"
#include "support/TestCaptureSource.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Ties one document and one model together through the applier in both directions: the document
// hands its recording settings to the applier as its target, and the model's device application
// uses the same applier as its store. The fake cameras write each request they get into log_.
class RecordingFormatFollowingTest : public ::testing::Test {
protected:
    void SetUp() override {
        document_.setSaveHandler([this] { ++saves_; });
        applier_.setPortableSettings(&document_);
        document_.setRecordingSettingsTarget(&applier_);
        model_.deviceApplication().setRecordingSettingsStore(&applier_);
        model_.deviceApplication().setFrameworkModel(CaptureFramework::avFoundation, &cameras_);
        cameras_.present = {"cam1"};
        // Chosen only after the wiring, so that the choice travels through the applier to the
        // model as it would from the document in use.
        choose({1920, 1080}, test::fixedRate(1, 30));
        // Requests and saves can follow a change later, from the event loop. They have to arrive
        // before the log and the counter are reset, or a test would count them as its own.
        test::spinFor(10ms);
        log_.clear();
        saves_ = 0;
    }
    // Starts from the document's current recording, so fields other than these two, such as the
    // audio format, keep their values. An empty rate clears the chosen one.
    void choose(VideoDimensions resolution, std::optional<FrameRate> rate) {
        Recording recording = document_.recording();
        recording.resolution = resolution;
        recording.frameRate = rate ? std::optional(RecordingFrameRate::from(*rate)) : std::nullopt;
        document_.setRecording(recording);
    }

    // Declared before cameras_, which is built on it, just as model_ comes before applier_:
    // members are constructed in the order of declaration.
    std::vector<std::string> log_;
    test::FakeCameras cameras_{log_};
    PortableSettings document_;
    RecordingModel model_;
    RecordingSettingsApplier applier_{model_};
    int saves_ = 0;
};

TEST_F(RecordingFormatFollowingTest, AChosenResolutionIsAskedOfTheCameraAfterTheChange) {
    model_.deviceApplication().applyVideoCaptureDevice({CaptureFramework::avFoundation, "cam1", false, {}}, false,
                                                       false);
    test::spinFor(10ms);
    log_.clear();
    choose({1280, 720}, std::nullopt);
    // Checked before the event loop runs again: the request must come after setRecording has
    // returned, not from within it.
    EXPECT_TRUE(log_.empty()) << "asked from inside the document's change";
    ASSERT_TRUE(test::spinUntil([&] { return !log_.empty(); }));
    EXPECT_EQ(log_, std::vector<std::string>{"camera.applyVideoFormat(1280)"});
    EXPECT_EQ(model_.recordingSettings().resolution, (VideoDimensions{1280, 720}));
}

TEST_F(RecordingFormatFollowingTest, TheResolutionTheCameraAppliedBecomesTheDocumentsAndIsSaved) {
    // The camera answers the chosen 1920x1080 with 1280x720 but keeps 30 frames per second, so
    // only the resolution has to change.
    cameras_.appliedVideo = VideoFormat{{1280, 720}, test::fixedRate(1, 30)};
    model_.deviceApplication().applyVideoCaptureDevice({CaptureFramework::avFoundation, "cam1", false, {}}, false,
                                                       false);
    // Read without spinning: the applied format is in the document by the time the apply call
    // returns. Only the save is waited for.
    EXPECT_EQ(document_.recording().resolution, (VideoDimensions{1280, 720}));
    EXPECT_EQ(model_.recordingSettings().resolution, (VideoDimensions{1280, 720}));
    // The chosen rate was kept by the camera.
    EXPECT_TRUE(document_.recording().frameRate);
    EXPECT_TRUE(test::spinUntil([&] { return saves_ >= 1; }));
}

// The size the frames arrive in becomes the show's and is saved, and the
// camera is not asked for the size it already delivers.
TEST_F(RecordingFormatFollowingTest, TheFrameSizeIsAdoptedWithoutAskingTheCameraAgain) {
    model_.deviceApplication().applyVideoCaptureDevice({CaptureFramework::avFoundation, "cam1", false, {}}, false,
                                                       false);
    test::spinFor(10ms);
    log_.clear();
    saves_ = 0;
    const auto frame = test::TestCaptureSource::frame(640, 360, PixelFormat::nv12, {126, 128, 128});
    // The frame enters on the capture queue, and sync holds the test until it has been processed.
    // The document takes the new size later, while the test spins.
    videoCaptureQueue()->sync([&] { model_.processVideoFrame(frame, hostClockNow()); });
    ASSERT_TRUE(test::spinUntil([&] { return document_.recording().resolution == VideoDimensions{640, 360}; }));
    EXPECT_EQ(model_.recordingSettings().resolution, (VideoDimensions{640, 360}));
    EXPECT_TRUE(test::spinUntil([&] { return saves_ >= 1; }));
    // Leaves time for a late request to the camera to show up in the log.
    test::spinFor(50ms);
    EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(RecordingFormatFollowingTest, AFailedCameraClearsTheChosenFormatAndTheDefaultIsAskedFor) {
    cameras_.videoError = CaptureDeviceError::failedToChangeDevice;
    model_.deviceApplication().applyVideoCaptureDevice({CaptureFramework::avFoundation, "cam1", false, {}}, false,
                                                       false);
    // Zero by zero together with an empty rate means that no format is chosen.
    EXPECT_EQ(document_.recording().resolution, (VideoDimensions{0, 0}));
    EXPECT_FALSE(document_.recording().frameRate);
    EXPECT_TRUE(test::spinUntil([&] { return saves_ >= 1; }));
    // No resolution chosen: the default one is asked of whatever device is there.
    ASSERT_TRUE(test::spinUntil([&] { return log_.back() != "camera.updateVideo(1920x1080)"; }));
    EXPECT_EQ(log_.back(), "camera.applyVideoFormat(1280)");
}

TEST_F(RecordingFormatFollowingTest, AnAudioRateTheDeviceCouldNotKeepClearsTheChosenAudioFormat) {
    Recording recording = document_.recording();
    recording.audioFormat = RecordingAudioFormat{SampleRate{48000}, BitDepth{24, false}};
    document_.setRecording(recording);
    test::spinFor(10ms);
    cameras_.present.insert("mic1");
    // The device answers 48 kHz at 24 bits with 44.1 kHz at 16 bits. Unlike a differing
    // resolution, this is not adopted: the choice becomes empty on both sides.
    cameras_.appliedAudio = AudioFormat{SampleRate{44100}, BitDepth{16, false}};
    model_.deviceApplication().applyAudioCaptureDevice({CaptureFramework::avFoundation, "mic1", false, {}}, false,
                                                       false);
    EXPECT_FALSE(document_.recording().audioFormat);
    EXPECT_FALSE(model_.recordingSettings().audioFormat);
}

} // namespace
} // namespace kestrin
