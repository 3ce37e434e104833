// What a device change does beyond the framework: the recording screen's
// change flags and device lists, and the audio state that belongs to the old
// device (preview channels, timecode channels, format verdict, rendering).
#include "models/recording/RecordingModel.h"

#include "foundation/SerialQueue.h"
#include "models/capture/AudioCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingAudioSteps.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingViewModel.h"
#include "support/FakeCaptureFrameworks.h"
#include "support/Fixtures.h"
#include "support/TestCaptureSource.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Drives a RecordingModel through its device application against fake camera and sender
// frameworks, then reads the outcome from the view, the screen mirror and the audio objects.
// Device changes go in either through the delayed schedule calls or through the direct apply
// calls. Sound goes in separately through deliverAudio, once audioSwitchEnded has seen the switch
// finish. The fakes are shared by the whole test, so a test sets what they report or fail with
// before it makes the change.
class RecordingDeviceApplicationScreenTest : public test::SupportRootTest {
public:
    void SetUp() override {
        SupportRootTest::SetUp();
        settings_ = std::make_unique<DeviceSettings>();
        model_ = std::make_unique<RecordingModel>();
        model_->setDeviceSettings(settings_.get());
        // Both times are cut to milliseconds so that the tests, which wait for real time to pass,
        // stay short.
        model_->deviceApplication().setDeviceChangeDelay(10ms);
        model_->deviceApplication().setAudioSwitchHold(30ms);
        model_->deviceApplication().setFrameworkModel(CaptureFramework::avFoundation, &cameras_);
        model_->deviceApplication().setFrameworkModel(CaptureFramework::ndi, &senders_);
        cameras_.present = {"cam1", "cam2", "mic1", "mic2"};
        senders_.present = {"s1"};
    }
    void TearDown() override {
        // The model goes first because it was given a raw pointer to the settings. The empty sync
        // then lets blocks already on the capture queue finish before the settings are freed.
        model_.reset();
        videoCaptureQueue()->sync([] {});
        settings_.reset();
        SupportRootTest::TearDown();
    }
    RecordingViewModel& view() { return model_->view(); }
    // One buffer through the intake; the first of a format is only analysed.
    void deliverAudio(int channels, double rate) {
        // 480 samples are 10 ms of sound at 48000 Hz and about 10.9 ms at 44100 Hz. Every buffer
        // carries the same time stamp.
        model_->processAudioBuffer(test::TestCaptureSource::audio(480, channels, rate, MediaTime{1, 100}));
        videoCaptureQueue()->sync([] {});
    }
    // Polls for at most two seconds and answers false on a timeout, so callers wrap it in
    // ASSERT_TRUE.
    bool audioSwitchEnded() {
        return test::spinUntil([&] { return !model_->stateSnapshot().audioSwitching; }, 2s);
    }

    // Declared before the fakes, which take it when they are built. Members are destroyed in
    // reverse order, so the log and the fakes also outlive the model that points at them.
    std::vector<std::string> log_;
    test::FakeCameras cameras_{log_};
    test::FakeSenders senders_{log_};
    std::unique_ptr<DeviceSettings> settings_;
    std::unique_ptr<RecordingModel> model_;
};

TEST_F(RecordingDeviceApplicationScreenTest, TheChangeFlagsRiseWithAnEaseInAndFallAfterEveryAnswer) {
    struct Case {
        const char* name;
        bool video;
        const char* id;
        bool fails;
    };
    // "nowhere" is missing from the ids SetUp makes present, so those cases fail at discovery. The
    // failing cases use the present ids cam1 and mic1, so that the injected error is what stops
    // them.
    const Case cases[] = {
        {"camera applied", true, "cam2", false},
        {"camera not discovered", true, "nowhere", false},
        {"camera that fails to start", true, "cam1", true},
        {"microphone applied", false, "mic2", false},
        {"microphone not discovered", false, "nowhere", false},
        {"microphone that fails to start", false, "mic1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes live across the cases: without the reset, the error set for cam1 would still
        // be there for the microphone cases.
        cameras_.videoError.reset();
        cameras_.audioError.reset();
        if (c.fails) (c.video ? cameras_.videoError : cameras_.audioError) = CaptureDeviceError::failedToChangeDevice;
        std::optional<ViewAnimation> raised;
        const auto flag = [&] { return c.video ? view().videoChangesInProgress() : view().audioChangesInProgress(); };
        // The signal comes for the fall as well as the rise, so the animation is kept only while
        // the flag is up. It is read inside the handler because it is the animation current at the
        // moment of the change that counts.
        auto watch = c.video ? QObject::connect(&view(), &RecordingViewModel::videoChangesInProgressChanged,
                                                [&] { if (flag()) raised = view().currentAnimation(); })
                             : QObject::connect(&view(), &RecordingViewModel::audioChangesInProgressChanged,
                                                [&] { if (flag()) raised = view().currentAnimation(); });
        if (c.video) {
            model_->deviceApplication().scheduleVideoCaptureDeviceChange(
                {CaptureFramework::avFoundation, c.id, false, {}});
        } else {
            model_->deviceApplication().scheduleAudioCaptureDeviceChange(
                {CaptureFramework::avFoundation, c.id, false, {}});
        }
        // Checked with no wait: the flag has to be up when the schedule call returns, before the
        // 10 ms delay has run.
        EXPECT_TRUE(flag());
        ASSERT_TRUE(raised);
        EXPECT_EQ(*raised, (ViewAnimation{ViewAnimation::Curve::easeIn, 200ms}));
        // Applied after the pause, lowered 0.3 s after the answer.
        EXPECT_TRUE(test::spinUntil([&] { return !flag(); }, 3s));
        // The handler refers to locals of this pass of the loop, so it must be gone before the
        // next pass.
        QObject::disconnect(watch);
        ASSERT_TRUE(audioSwitchEnded());
    }
}

TEST_F(RecordingDeviceApplicationScreenTest, ASourceThatReportsItsDeviceUpdatesItsEntryInTheScreensLists) {
    DiscoveredVideoDevice video;
    video.device = {CaptureFramework::ndi, "s1", false, {}};
    video.name = QStringLiteral("Stage");
    // The list starts with the sender inactive and without options, so whatever differs later came
    // from applying it.
    view().updateVideoCaptureDevices({video}, CaptureFramework::ndi);
    DiscoveredAudioDevice audio;
    audio.device = {CaptureFramework::ndi, "s1", false, {}};
    audio.name = QStringLiteral("Stage");
    view().updateAudioCaptureDevices({audio}, CaptureFramework::ndi);

    senders_.appliedConnection = QStringLiteral("main");
    model_->deviceApplication().applyVideoCaptureDevice({CaptureFramework::ndi, "s1", false, {}}, true, true);
    model_->deviceApplication().applyAudioCaptureDevice({CaptureFramework::ndi, "s1", false, {}}, true, true);
    // The entry turns from false to true and takes the connection name the fake reported. The
    // audio entry gets options of its own, an empty name and 2.
    const VideoCaptureDevice appliedVideo{CaptureFramework::ndi, "s1", true, {QStringLiteral("main")}};
    const AudioCaptureDevice appliedAudio{CaptureFramework::ndi, "s1", true, {QString(), 2}};
    // Still one entry: the reported device replaces the listed one instead of being added beside
    // it.
    ASSERT_EQ(view().videoCaptureDevicesList().size(), 1u);
    EXPECT_EQ(view().videoCaptureDevicesList().front().device, appliedVideo);
    ASSERT_EQ(view().audioCaptureDevicesList().size(), 1u);
    EXPECT_EQ(view().audioCaptureDevicesList().front().device, appliedAudio);
    EXPECT_EQ(model_->screenMirror().audioCaptureDevice(), appliedAudio);
    ASSERT_TRUE(audioSwitchEnded());
}

TEST_F(RecordingDeviceApplicationScreenTest, AnotherMicrophoneStartsWithoutWhatWasSeenOfTheLastOne) {
    model_->deviceApplication().applyAudioCaptureDevice({CaptureFramework::avFoundation, "mic1", false, {}}, true,
                                                        true);
    ASSERT_TRUE(audioSwitchEnded());
    // Two buffers: the first is analysed, the second reaches the preview.
    deliverAudio(2, 48000);
    ASSERT_TRUE(test::spinUntil([&] { return model_->screenMirror().didObserveAudioChannels(); }, 2s));
    EXPECT_EQ(model_->intake().audioFormatSupport().value, AudioFormatSupport::Case::supported);
    deliverAudio(2, 48000);
    ASSERT_TRUE(test::spinUntil([&] { return model_->audioChannels().audioPreview().channels().size() == 2u; }, 2s));
    // An LTC reader on the second microphone, registered with options it no longer has.
    model_->timecodeTap().registerAudioTimecodeObserver(
        {nullptr, {CaptureFramework::avFoundation, "mic2", true, {QString(), 2}}, 1});
    // Taken before the change, as only growth from this value is checked and not a particular
    // number.
    const auto generation = model_->audioChannels().audioSteps().rendering().generation;

    model_->deviceApplication().applyAudioCaptureDevice({CaptureFramework::avFoundation, "mic2", false, {}}, false,
                                                        false);
    // The checks from here to the observer's device run straight after the apply call, without
    // polling, so the old device's state must be cleared before that call returns.
    EXPECT_TRUE(model_->audioChannels().audioPreview().channels().empty());
    EXPECT_EQ(model_->intake().audioFormatSupport().value, AudioFormatSupport::Case::unknown);
    EXPECT_FALSE(model_->screenMirror().didObserveAudioChannels());
    EXPECT_GT(model_->audioChannels().audioSteps().rendering().generation, generation);
    // The observer registered for mic2 is kept, not dropped or doubled, while its device is
    // rewritten from true with options {QString(), 2} to false with none.
    ASSERT_EQ(model_->timecodeTap().audioTimecodeObservers().size(), 1u);
    EXPECT_EQ(model_->timecodeTap().audioTimecodeObservers().front().device,
              (AudioCaptureDevice{CaptureFramework::avFoundation, "mic2", false, {}}));
    ASSERT_TRUE(audioSwitchEnded());

    // The same format on the new device is analysed again.
    deliverAudio(2, 48000);
    // The change lowered this flag, so seeing it up again proves a new analysis, although 2
    // channels at 48000 Hz is what mic1 delivered too.
    EXPECT_TRUE(test::spinUntil([&] { return model_->screenMirror().didObserveAudioChannels(); }, 2s));
    EXPECT_EQ(model_->intake().audioFormatSupport().value, AudioFormatSupport::Case::supported);
}

TEST_F(RecordingDeviceApplicationScreenTest, OnlyASourceWithoutFormatsTakesItsActiveFormatFromTheSound) {
    struct Case {
        const char* name;
        AudioCaptureDevice device;
        std::optional<SampleRate> expected;
    };
    const Case cases[] = {
        // A camera microphone's format is what was applied to it.
        {"microphone", {CaptureFramework::avFoundation, "mic1", false, {}}, SampleRate{48000}},
        {"network sender", {CaptureFramework::ndi, "s1", false, {}}, SampleRate{44100}},
    };
    // Differs on purpose from the 44100 Hz delivered below, which shows where the rate came from:
    // the microphone must keep 48000 and the sender must take 44100.
    cameras_.appliedAudio = AudioFormat{SampleRate{48000}, BitDepth{16, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model_->deviceApplication().applyAudioCaptureDevice(c.device, true, true);
        ASSERT_TRUE(audioSwitchEnded());
        deliverAudio(2, 44100);
        // Changing the device lowers this flag, so in the second pass the wait is for the sender's
        // own buffer and not for what the microphone left.
        ASSERT_TRUE(test::spinUntil([&] { return model_->screenMirror().didObserveAudioChannels(); }, 2s));
        EXPECT_EQ(model_->screenMirror().activeAudioCaptureDeviceSampleRate(), c.expected);
        EXPECT_EQ(view().activeAudioCaptureSampleRate(), c.expected);
        // The depth is checked for the sender alone. The microphone's applied depth is also 16, so
        // a match there would not tell the applied format from the delivered one.
        if (c.device.framework == CaptureFramework::ndi) {
            EXPECT_EQ(model_->screenMirror().activeAudioCaptureDeviceBitDepth(), (BitDepth{16, false}));
        }
    }
}

} // namespace
} // namespace kestrin
