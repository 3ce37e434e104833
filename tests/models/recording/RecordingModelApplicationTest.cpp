// The recording model's device and format application against scripted
// capture frameworks: what it asks of them, in which order, and how the
// model, the device settings and the show's recording settings agree after
// every answer.
#include "models/recording/RecordingModel.h"

#include "foundation/EventStore.h"
#include "foundation/SerialQueue.h"
#include "models/capture/CaptureDeviceRotation.h"
#include "models/capture/RecordingFrameworkModel.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingSettingsStore.h"
#include "models/recording/RecordingViewModel.h"
#include "support/FakeCaptureFrameworks.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::FakeCameras;
using test::FakeCards;
using test::FakeSenders;
using test::fixedRate;

// The show's recording settings as the settings document keeps them: the
// real reconciliation, handed back to the model as the document does.
class FakeSettingsDocument : public RecordingSettingsStore {
public:
    // Keeps a reference to the model, while the model gets a plain pointer to this store. The
    // fixture therefore creates the model first and destroys it first.
    explicit FakeSettingsDocument(RecordingModel& model) : model_(model) {}
    Recording recording;
    int widgetRelayouts = 0;
    // The copy here is replaced before the model hears of it, so a reconcile call made from within
    // setRecordingSettings would already start from the new value. Tests compare both copies
    // afterwards.
    void set(Recording value) {
        recording = std::move(value);
        model_.setRecordingSettings(recording);
    }
    // Works on a copy and hands it to the model when the reconciliation reports a change. An
    // unchanged result stays silent, so the model is not given the same settings again.
    void reconcileVideoFormat(const std::optional<VideoFormat>& applied, const VideoFormat& requested) override {
        Recording next = recording;
        if (next.reconcileVideoFormat(applied, requested)) set(next);
    }
    void reconcileAudioFormat(const std::optional<AudioFormat>& applied, const std::optional<AudioFormat>& requested) override {
        Recording next = recording;
        if (next.reconcileAudioFormat(applied, requested)) set(next);
    }
    // A resolution of 0 x 0 stands for "none chosen", which is what the failure cases below look
    // for. The frame rate goes with it, and the model is told even if both were clear already.
    void clearVideoFormat() override {
        Recording next = recording;
        next.resolution = {0, 0};
        next.frameRate.reset();
        set(next);
        ++widgetRelayouts;
    }
    void clearAudioFormat() override {
        Recording next = recording;
        next.audioFormat.reset();
        set(next);
    }
    void adoptResolution(const VideoDimensions& frameSize) override {
        Recording next = recording;
        if (next.adoptResolution(frameSize)) set(next);
    }

private:
    RecordingModel& model_;
};

class RecordingModelApplicationTest : public test::SupportRootTest {
public:
    void SetUp() override {
        SupportRootTest::SetUp();
        // The settings' own folder, as loading them at start makes it: their
        // save half a second after a change (a slow checked build reaches it
        // within a test) would otherwise fail and post an event of its own.
        std::filesystem::create_directories(DeviceSettings::settingsFileURL().parent_path());
        // Installed before the settings and the model exist, so whatever they post from
        // construction on lands in this store. TearDown takes it out again once both are gone.
        EventStore::install(&events_);
        settings_ = std::make_unique<DeviceSettings>();
        model_ = std::make_unique<RecordingModel>();
        model_->setDeviceSettings(settings_.get());
        // Short times keep the tests quick, yet both have to be noticeable: a check made directly
        // after a call must still see the old device during the 10 ms pause, and the audio switch
        // still raised during the 40 ms hold.
        model_->deviceApplication().setDeviceChangeDelay(10ms);
        model_->deviceApplication().setAudioSwitchHold(40ms);
        document_ = std::make_unique<FakeSettingsDocument>(*model_);
        model_->deviceApplication().setRecordingSettingsStore(document_.get());
        model_->deviceApplication().setFrameworkModel(CaptureFramework::avFoundation, &cameras_);
        model_->deviceApplication().setFrameworkModel(CaptureFramework::ndi, &senders_);
        model_->deviceApplication().setFrameworkModel(CaptureFramework::blackmagic, &cards_);
        // An id outside these lists, such as "gone", plays the missing device. Cameras and
        // microphones of this framework share one list, which is why a later test can use "cam2"
        // as an audio device.
        cameras_.present = {"cam1", "cam2", "mic1"};
        senders_.present = {"s1"};
        cards_.present = {"7"};
        // Connected without a context object, so the connection lasts as long as its sender. That
        // ends with the model in TearDown, while the fixture and its vector are still there.
        QObject::connect(&model_->deviceApplication(), &RecordingDeviceApplication::activeVideoCaptureDeviceReported,
                         [this](const VideoCaptureDevice& d) { reportedVideo_.push_back(d); });
        // Every test starts with this chosen resolution. It is the "1920x1080" in the logged
        // updateVideo calls, and a resolution of 1280 x 720 or 0 x 0 later on shows that an
        // application changed the choice.
        Recording recording;
        recording.resolution = {1920, 1080};
        document_->set(recording);
    }
    // The order matters. The settings let go of the device application before the model that owns
    // it is destroyed, and the model goes before the settings and the document, to which it was
    // given plain pointers. The event store is uninstalled last, when neither can post to it any
    // more.
    void TearDown() override {
        settings_->setCaptureControl(nullptr);
        model_.reset();
        settings_.reset();
        EventStore::install(nullptr);
        SupportRootTest::TearDown();
    }
    // The false with empty options is a choice made without a connection or channel count. Once a
    // framework answers with such options, the applied device carries true and the options, and no
    // longer compares equal to the plain choice.
    static VideoCaptureDevice camera(const char* id) { return {CaptureFramework::avFoundation, id, false, {}}; }
    static VideoCaptureDevice sender(const char* id) { return {CaptureFramework::ndi, id, false, {}}; }
    static AudioCaptureDevice microphone(const char* id) { return {CaptureFramework::avFoundation, id, false, {}}; }
    static AudioCaptureDevice audioSender(const char* id) { return {CaptureFramework::ndi, id, false, {}}; }
    // Reading empties the log, so each result holds the calls made since the previous reading.
    // Calling it before the step under test discards what the preparation caused.
    std::vector<std::string> takeLog() { return std::exchange(log_, {}); }
    // Lets the events posted to the store arrive.
    std::vector<std::string> eventKeys() {
        // Events are not in the store as soon as the call that posts them returns, hence the short
        // spin. The keys add up until events_.clear(), so a test that skips the clearing sees
        // everything since its start.
        test::spinFor(20ms);
        std::vector<std::string> keys;
        for (const auto& event : events_.events()) keys.push_back(event.message.key);
        return keys;
    }
    // Applies cam1 with both flags true, which goes through even if cam1 is in use already; with
    // both false the same device asks nothing. The ASSERT leaves this helper alone, not the
    // calling test. Log and reports are emptied at the end, so a test sees its own steps.
    void startOnCamera() {
        cameras_.appliedVideo.reset();
        model_->deviceApplication().applyVideoCaptureDevice(camera("cam1"), true, true);
        ASSERT_EQ(model_->screenMirror().videoCaptureDevice(), camera("cam1"));
        takeLog();
        reportedVideo_.clear();
    }
    // The screen shows a video change under way, as the scheduling of one does.
    void beginVideoChanges() { model_->view().beginVideoChanges(); }
    // The screen's flag falls a moment after the change ended, on every path.
    bool videoChangesFinish() {
        // The flag has to be raised before the step under test, otherwise this wait succeeds at
        // once and proves nothing. A false result means that it was still up after three seconds.
        return test::spinUntil([&] { return !model_->view().videoChangesInProgress(); }, 3s);
    }
    // A frame of that size through the intake, so the active resolution is known.
    void deliverFrameSize(std::int32_t width, std::int32_t height) {
        // The active resolution comes from frames, not from the device application, and is not
        // there yet when this call returns. The wait makes later comparisons with the active
        // format dependable.
        model_->processVideoFrame(PixelBuffer::make(width, height, PixelFormat::nv12), MediaTime{1, 30});
        ASSERT_TRUE(test::spinUntil([&] {
            return model_->screenMirror().activeVideoCaptureResolution() ==
                   std::optional(VideoDimensions{width, height});
        }));
    }

    // The order of these members is part of the setup. The event store comes first and so outlives
    // what posts to it, and log_ precedes the three fakes because they are built on it. Sharing
    // one log is what makes the order of calls across frameworks testable.
    EventStore events_;
    std::vector<std::string> log_;
    FakeCameras cameras_{log_};
    FakeSenders senders_{log_};
    FakeCards cards_{log_};
    std::unique_ptr<DeviceSettings> settings_;
    std::unique_ptr<RecordingModel> model_;
    std::unique_ptr<FakeSettingsDocument> document_;
    std::vector<VideoCaptureDevice> reportedVideo_;
};

// ---- Video device ----

TEST_F(RecordingModelApplicationTest, VideoDeviceApplicationOrderAndOutcomes) {
    // The script runs once cam1 is in use and before the application under test, so it can set a
    // failure or an answer for that step alone. The model's device and the stored one are listed
    // apart because they are kept in different objects and have to agree after failures too.
    struct Case {
        const char* name;
        VideoCaptureDevice device;
        std::function<void(RecordingModelApplicationTest&)> script;
        std::vector<std::string> calls;
        VideoCaptureDevice modelDevice;
        VideoCaptureDevice storedDevice;
        VideoDimensions recordingResolution;
    };
    // The call lists show where an application stops. A missing device ends after the lookup, so
    // the camera was never released and runs on. A failing or already selected one ends after
    // updateVideo, without configureVideo. In the last row 1920 x 1080 is asked for, the camera
    // answers 1280 x 720, and that answer ends up in the document.
    const std::vector<Case> cases = {
        {"the same device again asks nothing", camera("cam1"), {}, {}, camera("cam1"), camera("cam1"), {1920, 1080}},
        {"another camera of the same framework is not released first",
         camera("cam2"),
         {},
         {"camera.discoveredVideo(cam2)", "camera.updateVideo(1920x1080)", "camera.configureVideo"},
         camera("cam2"),
         camera("cam2"),
         {1920, 1080}},
        {"another framework: looked up, then the old one released",
         sender("s1"),
         {},
         {"sender.discoveredVideo(s1)", "camera.releaseVideo", "sender.updateVideo(1920x1080)"},
         sender("s1"),
         sender("s1"),
         {1920, 1080}},
        {"a missing device releases nothing and keeps the running one",
         sender("gone"),
         {},
         {"sender.discoveredVideo(gone)"},
         camera("cam1"),
         camera("cam1"),
         {1920, 1080}},
        {"a device that fails leaves no device and no chosen resolution",
         camera("cam2"),
         [](RecordingModelApplicationTest& t) { t.cameras_.videoError = CaptureDeviceError::failedToChangeDevice; },
         {"camera.discoveredVideo(cam2)", "camera.updateVideo(1920x1080)"},
         VideoCaptureDevice{},
         VideoCaptureDevice{},
         {0, 0}},
        {"a device already selected changes nothing",
         camera("cam2"),
         [](RecordingModelApplicationTest& t) { t.cameras_.videoError = CaptureDeviceError::deviceAlreadySelected; },
         {"camera.discoveredVideo(cam2)", "camera.updateVideo(1920x1080)"},
         camera("cam1"),
         camera("cam1"),
         {1920, 1080}},
        {"the format the device adopted becomes the chosen one",
         camera("cam2"),
         [](RecordingModelApplicationTest& t) { t.cameras_.appliedVideo = VideoFormat{{1280, 720}, fixedRate(1, 30)}; },
         {"camera.discoveredVideo(cam2)", "camera.updateVideo(1920x1080)", "camera.configureVideo"},
         camera("cam2"),
         camera("cam2"),
         {1280, 720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier script's error or answer is still set in the fake. Left there, it would
        // already spoil the return to cam1 below, before the case has begun.
        cameras_.videoError.reset();
        cameras_.appliedVideo.reset();
        Recording recording;
        recording.resolution = {1920, 1080};
        document_->set(recording);
        // The case before may have left a sender, no device at all or cam1 itself. With both flags
        // true the application is carried out in each of these situations.
        model_->deviceApplication().applyVideoCaptureDevice(camera("cam1"), true, true);
        ASSERT_EQ(model_->screenMirror().videoCaptureDevice(), camera("cam1"));
        takeLog();
        if (c.script) c.script(*this);
        // Raised by hand so that its end can be observed. Even the row that asks the framework
        // nothing has to bring it down again.
        beginVideoChanges();

        // Both flags are false here, as the first row needs: it expects no call at all when the
        // same device is applied again.
        model_->deviceApplication().applyVideoCaptureDevice(c.device, false, false);

        EXPECT_EQ(takeLog(), c.calls);
        EXPECT_EQ(model_->screenMirror().videoCaptureDevice(), c.modelDevice);
        EXPECT_EQ(settings_->videoCaptureDevice(), c.storedDevice);
        EXPECT_EQ(document_->recording.resolution, c.recordingResolution);
        // The document and the model hold separate copies of the recording settings. Checking both
        // shows that a changed resolution was also handed back to the model.
        EXPECT_EQ(model_->recordingSettings().resolution, c.recordingResolution);
        // The model's switching state must be down when the call returns, whatever the outcome.
        // The screen's own flag falls later, so that one is waited for.
        EXPECT_FALSE(model_->stateSnapshot().videoSwitching);
        EXPECT_TRUE(videoChangesFinish());
    }
}

TEST_F(RecordingModelApplicationTest, AppliedVideoDeviceReportsItselfOnlyWhereTheFrameworkAsks) {
    startOnCamera();
    EXPECT_TRUE(reportedVideo_.empty());
    // An empty string is not the same as no answer here: the sender now does report a connection,
    // though a blank one. The applied device therefore carries true with empty options, and it is
    // this changed device that gets reported, while cam1 before it reported nothing.
    senders_.appliedConnection = QString();
    model_->deviceApplication().applyVideoCaptureDevice(sender("s1"), false, false);
    const VideoCaptureDevice applied{CaptureFramework::ndi, "s1", true, {}};
    EXPECT_EQ(reportedVideo_, std::vector<VideoCaptureDevice>{applied});
    EXPECT_EQ(model_->screenMirror().videoCaptureDevice(), applied);
    // The rotation follower has let go of cam1. A sender is not followed, so an angle from the old
    // camera cannot turn the sender's picture.
    EXPECT_TRUE(model_->deviceApplication().captureDeviceRotation().device() == std::nullopt);
}

TEST_F(RecordingModelApplicationTest, ACardIsSelectedWithTheConnectionChosenForIt) {
    startOnCamera();
    cards_.appliedConnection = QStringLiteral("HDMI");
    model_->deviceApplication().applyVideoCaptureDevice({CaptureFramework::blackmagic, "7", true, {"HDMI"}}, true,
                                                        true);
    // Distinguishes a connection that was passed along from none at all: the optional holds "HDMI"
    // here and is empty after the second application. Both applications concern card 7, so the
    // flags are true to keep the second from being passed over as the same device.
    EXPECT_EQ(cards_.selectedWithConnection, std::optional<QString>("HDMI"));
    // A device chosen without a connection leaves the card on the one it has.
    model_->deviceApplication().applyVideoCaptureDevice({CaptureFramework::blackmagic, "7", false, {}}, true, true);
    EXPECT_EQ(cards_.selectedWithConnection, std::nullopt);
}

TEST_F(RecordingModelApplicationTest, ApplyingAVideoDeviceMarksTheFramesForAnalysisAndTheSwitchWhileAsked) {
    startOnCamera();
    // Set beforehand so that its reset shows. A new device brings different pictures, and the
    // earlier analysis no longer counts for them.
    model_->modifyInternalState([](RecordingModelInternalState& s) { s.didAnalyzeVideo = true; });
    bool switchingDuringUpdate = false;
    // The switching state goes up and down within a single call, so a check after the call could
    // not tell whether it was ever raised. Looking at each stateChanged signal catches it in
    // between.
    QObject::connect(model_.get(), &RecordingModel::stateChanged, [&] {
        if (model_->stateSnapshot().videoSwitching) switchingDuringUpdate = true;
    });
    model_->deviceApplication().applyVideoCaptureDevice(camera("cam2"), false, false);
    EXPECT_TRUE(switchingDuringUpdate);
    EXPECT_FALSE(model_->internalStateSnapshot().didAnalyzeVideo);
    EXPECT_FALSE(model_->stateSnapshot().videoSwitching);
    // The camera is followed for its rotation.
    EXPECT_EQ(model_->deviceApplication().captureDeviceRotation().device(), std::optional<QString>("cam2"));
}

TEST_F(RecordingModelApplicationTest, AStoredZoomBeyondTheCamerasRangeIsClampedWhenTheCameraIsApplied) {
    settings_->videoCaptureDeviceConfiguration().setZoom(12);
    model_->deviceApplication().applyVideoCaptureDevice(camera("cam1"), false, false);
    // The limited value is written back to the stored configuration: 12 goes in, 8 comes out. The
    // settings then show the zoom that the camera can really take.
    EXPECT_EQ(settings_->videoCaptureDeviceConfiguration().zoom(), 8);
}

TEST_F(RecordingModelApplicationTest, ChoosingADeviceInTheSettingsAppliesItAfterThePause) {
    startOnCamera();
    // From here on a changed choice in the settings reaches the device application. It is attached
    // after cam1 has started, so the preparation schedules nothing.
    settings_->setCaptureControl(&model_->deviceApplication());
    settings_->setVideoCaptureDevice(camera("cam2"));
    // The device settings only schedule; the pause comes first.
    EXPECT_EQ(model_->screenMirror().videoCaptureDevice(), camera("cam1"));
    // The change arrives through the event loop after the 10 ms pause, so the test has to spin.
    // The log that follows is the same as for a direct application, which shows that the scheduled
    // path asks nothing extra.
    ASSERT_TRUE(test::spinUntil([&] { return model_->screenMirror().videoCaptureDevice() == camera("cam2"); }));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"camera.discoveredVideo(cam2)", "camera.updateVideo(1920x1080)",
                                                    "camera.configureVideo"}));
    settings_->setCaptureControl(nullptr);
}

TEST_F(RecordingModelApplicationTest, ConnectionChangesOfTheSameCard) {
    cards_.appliedConnection = QStringLiteral("SDI");
    // Card 7 is applied without a connection and answers "SDI". The model takes that answer, so
    // its device carries true and "SDI" although neither was in the request.
    model_->deviceApplication().applyVideoCaptureDevice({CaptureFramework::blackmagic, "7", false, {}}, false, false);
    ASSERT_EQ(model_->screenMirror().videoCaptureDevice(),
              (VideoCaptureDevice{CaptureFramework::blackmagic, "7", true, {"SDI"}}));
    settings_->setCaptureControl(&model_->deviceApplication());

    // Another connection on the card in use is a change of connection, not of device. It takes
    // effect within the call, without the pause that a new device waits for, so the next line can
    // check it directly.
    settings_->setVideoCaptureDevice({CaptureFramework::blackmagic, "7", true, {"HDMI"}});
    EXPECT_EQ(model_->screenMirror().videoCaptureDevice(),
              (VideoCaptureDevice{CaptureFramework::blackmagic, "7", true, {"HDMI"}}));

    // A refused connection puts the stored choice back to the one in use.
    cards_.connectionError = CaptureDeviceConnectionError::failedToChangeConnection;
    settings_->setVideoCaptureDevice({CaptureFramework::blackmagic, "7", true, {"SDI"}});
    EXPECT_EQ(settings_->videoCaptureDevice(), (VideoCaptureDevice{CaptureFramework::blackmagic, "7", true, {"HDMI"}}));
    EXPECT_EQ(model_->screenMirror().videoCaptureDevice().options.connection, "HDMI");
    settings_->setCaptureControl(nullptr);
}

// A card's inputs hang together: a new video connector renames its embedded
// audio, embedded audio moves the video connector, and the readers of the
// card's timecode audio follow each change. The model and the stored choices
// take what the card answers, not what was asked.
TEST_F(RecordingModelApplicationTest, ConnectionAndChannelChangesCarryWhatElseMovedOnTheCard) {
    const QString card = QStringLiteral("7");
    const auto video = [&](const char* connection) {
        return VideoCaptureDevice{CaptureFramework::blackmagic, card, true, {connection}};
    };
    const auto audio = [&](const char* connection, int channels) {
        return AudioCaptureDevice{CaptureFramework::blackmagic, card, true, {connection, channels}};
    };
    // These members script what the fake card answers, separately from what the test asks for.
    // That separation lets the steps below tell an adopted answer from a repeated request.
    cards_.appliedConnection = QStringLiteral("SDI");
    cards_.activeVideo = QStringLiteral("SDI");
    model_->deviceApplication().applyVideoCaptureDevice({CaptureFramework::blackmagic, card, false, {}}, false, false);
    model_->deviceApplication().applyAudioCaptureDevice({CaptureFramework::blackmagic, card, false, {}}, false, false);
    ASSERT_EQ(model_->screenMirror().audioCaptureDevice().uniqueId, card);
    // An LTC reader of the card's audio.
    model_->timecodeTap().registerAudioTimecodeObserver({nullptr, audio("SDI (Embedded)", 2), 1});
    // The stored choices are brought level with the model before the capture control is attached.
    // The other way round, these two assignments would themselves count as the operator's changes
    // and reach the card.
    settings_->setAudioCaptureDevice(model_->screenMirror().audioCaptureDevice());
    settings_->setVideoCaptureDevice(model_->screenMirror().videoCaptureDevice());
    settings_->setCaptureControl(&model_->deviceApplication());
    // Read anew at each check, because the registered observer's device is rewritten as the card
    // changes. One observer is registered in this test, so the front one is it.
    const auto observed = [&] { return model_->timecodeTap().audioTimecodeObservers().front().device; };

    // Video to HDMI: the embedded audio is now HDMI's, with its eight channels.
    cards_.audioAfterChange = AudioConnectionState{QStringLiteral("HDMI (Embedded)"), 8};
    cards_.timecodeAfterChange = AudioConnectionState{QStringLiteral("HDMI (Embedded)"), 8};
    // Video alone is asked for, yet three places change: the audio device in use, the stored audio
    // choice and the timecode reader all go to "HDMI (Embedded)" with 8 channels, as the card
    // answers.
    settings_->setVideoCaptureDevice(video("HDMI"));
    EXPECT_EQ(model_->screenMirror().videoCaptureDevice(), video("HDMI"));
    EXPECT_EQ(model_->screenMirror().audioCaptureDevice(), audio("HDMI (Embedded)", 8));
    EXPECT_EQ(settings_->audioCaptureDevice(), audio("HDMI (Embedded)", 8));
    EXPECT_EQ(observed(), audio("HDMI (Embedded)", 8));

    // Audio from the separate input: its own channel count comes with it.
    cards_.audioAfterChange = AudioConnectionState{QStringLiteral("AES/EBU"), 4};
    cards_.timecodeAfterChange = AudioConnectionState{QStringLiteral("AES/EBU"), 4};
    // Eight channels are asked for and four come back. The model, the settings and the timecode
    // reader all have to say four, as the old count would describe channels that this input does
    // not have.
    settings_->setAudioCaptureDevice(audio("AES/EBU", 8));
    EXPECT_EQ(model_->screenMirror().audioCaptureDevice(), audio("AES/EBU", 4));
    EXPECT_EQ(settings_->audioCaptureDevice(), audio("AES/EBU", 4));
    EXPECT_EQ(observed(), audio("AES/EBU", 4));
    // No video state was scripted for the card's answer to this step, so the video stays on HDMI.
    // The separate audio input does not pull the connector along.
    EXPECT_EQ(model_->screenMirror().videoCaptureDevice(), video("HDMI"));

    // SDI's embedded audio moves the card's video to SDI too.
    cards_.audioAfterChange = AudioConnectionState{QStringLiteral("SDI (Embedded)"), 2};
    cards_.videoAfterChange = QStringLiteral("SDI");
    cards_.timecodeAfterChange.reset();
    // Asked with 4 channels and answered with 2, and this time the answer includes a video
    // connector. The stored video choice has to follow to SDI as well, or the settings would name
    // a connector no longer in use.
    settings_->setAudioCaptureDevice(audio("SDI (Embedded)", 4));
    EXPECT_EQ(model_->screenMirror().audioCaptureDevice(), audio("SDI (Embedded)", 2));
    EXPECT_EQ(model_->screenMirror().videoCaptureDevice(), video("SDI"));
    EXPECT_EQ(settings_->videoCaptureDevice(), video("SDI"));
    EXPECT_EQ(observed(), audio("AES/EBU", 4)) << "no timecode state came back";

    // Another channel count: the readers of the card's timecode audio follow.
    cards_.audioAfterChange.reset();
    cards_.timecodeAfterChange = AudioConnectionState{QStringLiteral("SDI (Embedded)"), 16};
    takeLog();
    settings_->setAudioCaptureDevice(audio("SDI (Embedded)", 16));
    // The connection is the same as before and just the count differs, 2 against 16. The card is
    // therefore looked up and asked for channels, with no call for a connection in the log.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"card.discoveredAudio(7)", "card.updateAudioChannels(16)"}));
    EXPECT_EQ(model_->screenMirror().audioCaptureDevice(), audio("SDI (Embedded)", 16));
    EXPECT_EQ(observed(), audio("SDI (Embedded)", 16));
    settings_->setCaptureControl(nullptr);
}

// ---- Video format ----

TEST_F(RecordingModelApplicationTest, VideoFormatApplicationOutcomes) {
    using Answer = CaptureResult<CaptureVideoFormatUpdate, VideoCaptureDeviceFormatError>;
    const VideoFormat asked{{1920, 1080}, fixedRate(1, 60)};
    // The framework's answer is either an update or an error that may carry the active format. An
    // empty event means that nothing at all may be posted, and an empty active rate that none is
    // known afterwards.
    struct Case {
        const char* name;
        Answer answer;
        std::optional<FrameRate> activeRate;
        VideoDimensions recordingResolution;
        std::optional<std::string> event;
    };
    // In the second row 1920 x 1080 is asked for, but the error says that 1280 x 720 is active
    // with its own rate. The model follows that rate and the document's resolution becomes 1280 x
    // 720, without an event. A refusal goes further than no device does: it clears the chosen
    // resolution to 0 x 0 and is reported.
    const std::vector<Case> cases = {
        {"taken", CaptureVideoFormatUpdate{{}, {1920, 1080}, fixedRate(1, 60)}, fixedRate(1, 60), {1920, 1080},
         "EVENT_MESSAGE_CAPTURE_VIDEO_FORMAT_CHANGED"},
        {"already active: its rate is followed, no event",
         VideoCaptureDeviceFormatError{VideoCaptureDeviceFormatError::Code::formatAlreadySelected,
                                       VideoFormat{{1280, 720}, fixedRate(1, 25)}},
         fixedRate(1, 25), {1280, 720}, std::nullopt},
        {"no device: nothing", VideoCaptureDeviceFormatError{VideoCaptureDeviceFormatError::Code::noDeviceSelected, {}},
         std::nullopt, {1920, 1080}, std::nullopt},
        {"refused: no active format, no chosen resolution",
         VideoCaptureDeviceFormatError{VideoCaptureDeviceFormatError::Code::failedToChangeFormat, {}}, std::nullopt,
         {0, 0}, "EVENT_MESSAGE_CAPTURE_VIDEO_FORMAT_CHANGE_FAILED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOnCamera();
        Recording recording;
        recording.resolution = {1920, 1080};
        document_->set(recording);
        // The store keeps the events of earlier rows, and the check below compares the whole list
        // of keys, so it has to start empty.
        events_.clear();
        cameras_.videoFormatAnswer = c.answer;
        model_->modifyInternalState([](RecordingModelInternalState& s) { s.didAnalyzeVideo = true; });
        beginVideoChanges();

        // The result tells whether the framework was asked, not whether it agreed. It is true for
        // the refused row too.
        EXPECT_TRUE(model_->deviceApplication().applyVideoFormat(asked));

        EXPECT_EQ(takeLog(), std::vector<std::string>{"camera.applyVideoFormat(1920)"});
        EXPECT_EQ(model_->screenMirror().activeVideoCaptureFrameRate(), c.activeRate);
        EXPECT_EQ(document_->recording.resolution, c.recordingResolution);
        EXPECT_FALSE(model_->stateSnapshot().videoSwitching);
        const auto keys = eventKeys();
        if (c.event) {
            EXPECT_EQ(keys, std::vector<std::string>{*c.event});
        } else {
            EXPECT_TRUE(keys.empty());
        }
        EXPECT_TRUE(videoChangesFinish());
    }
}

TEST_F(RecordingModelApplicationTest, TheActiveFormatIsNotAskedForAgainButAnotherRateIs) {
    startOnCamera();
    // The comparison with the active format needs a known resolution, and that comes from a frame.
    // The rate comes from the framework's answer to the first request, so both halves are in place
    // before the same format is asked for again.
    deliverFrameSize(1920, 1080);
    cameras_.videoFormatAnswer = CaptureVideoFormatUpdate{{}, {1920, 1080}, fixedRate(1, 30)};
    ASSERT_TRUE(model_->deviceApplication().applyVideoFormat({{1920, 1080}, fixedRate(1, 30)}));
    takeLog();

    // False and an empty log together mean that the request ended before the framework. The next
    // request has the same size but another rate, and that difference alone is enough for it to be
    // passed on.
    EXPECT_FALSE(model_->deviceApplication().applyVideoFormat({{1920, 1080}, fixedRate(1, 30)}));
    EXPECT_TRUE(takeLog().empty());
    EXPECT_TRUE(model_->deviceApplication().applyVideoFormat({{1920, 1080}, fixedRate(1, 60)}));
    EXPECT_EQ(takeLog(), std::vector<std::string>{"camera.applyVideoFormat(1920)"});
}

TEST_F(RecordingModelApplicationTest, AFrameworkWithoutFormatsIsNotAskedAndTheSwitchEnds) {
    senders_.appliedConnection = QString();
    model_->deviceApplication().applyVideoCaptureDevice(sender("s1"), false, false);
    takeLog();
    // Counts the state changes during which the switch is raised. Exactly one is expected: even a
    // request that reaches no framework raises the state first and has to lower it before
    // returning.
    int raised = 0;
    QObject::connect(model_.get(), &RecordingModel::stateChanged, [&] {
        if (model_->stateSnapshot().videoSwitching) ++raised;
    });
    EXPECT_FALSE(model_->deviceApplication().applyVideoFormat({{1280, 720}, std::nullopt}));
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(model_->stateSnapshot().videoSwitching);
    EXPECT_TRUE(takeLog().empty());
}

// ---- Capture orientation ----

TEST_F(RecordingModelApplicationTest, MirrorAndRotationComposeToTheTableOfOrientations) {
    using O = ImageOrientation;
    // Rows: rotation angle; columns: no mirror, horizontal, vertical, both.
    struct Row {
        // The last member is the camera's rotation alone. It must not depend on the mirror
        // settings, while the four orientations combine both.
        double angle;
        O orientations[4];
        O rotation;
    };
    // Mirroring both ways equals half a turn: at 90 degrees right becomes left, and at 180 down
    // becomes up. Angles wrap around, so 450 counts as 90 and -90 as 270. An angle that is no
    // quarter turn, such as 45, leaves the picture upright, and so do NaN and infinity, for which
    // no turn can be worked out.
    const Row rows[] = {
        {0, {O::up, O::upMirrored, O::downMirrored, O::down}, O::up},
        {90, {O::right, O::rightMirrored, O::leftMirrored, O::left}, O::right},
        {180, {O::down, O::downMirrored, O::upMirrored, O::up}, O::down},
        {270, {O::left, O::leftMirrored, O::rightMirrored, O::right}, O::left},
        {450, {O::right, O::rightMirrored, O::leftMirrored, O::left}, O::right},
        {-90, {O::left, O::leftMirrored, O::rightMirrored, O::right}, O::left},
        {45, {O::up, O::upMirrored, O::downMirrored, O::down}, O::up},
        {std::nan(""), {O::up, O::upMirrored, O::downMirrored, O::down}, O::up},
        {std::numeric_limits<double>::infinity(), {O::up, O::upMirrored, O::downMirrored, O::down}, O::up},
    };
    // The index m picks from this list and from a row's orientations alike, so the order here has
    // to match the columns: none, horizontal, vertical, both.
    const std::pair<bool, bool> mirrors[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    auto& configuration = settings_->videoCaptureDeviceConfiguration();
    for (const auto& row : rows) {
        for (int m = 0; m < 4; ++m) {
            SCOPED_TRACE("angle " + std::to_string(row.angle) + ", mirror " + std::to_string(m));
            // No capture control is attached in this test, so the mirrors are merely stored here.
            // The angle call below is what combines them with the rotation.
            configuration.setMirrorH(mirrors[m].first);
            configuration.setMirrorV(mirrors[m].second);
            model_->deviceApplication().captureRotationAngleDidChange(row.angle);
            // An empty block run in turn on the serial queue returns once the blocks queued before
            // it are done. The orientations are read after that, so work still under way there
            // cannot make the result depend on timing.
            videoCaptureQueue()->sync([] {});
            EXPECT_EQ(model_->deviceApplication().combinedPresentationOrientation(), row.orientations[m]);
            EXPECT_EQ(model_->deviceApplication().captureDeviceCaptureOrientation(), row.rotation);
        }
    }
}

TEST_F(RecordingModelApplicationTest, TheSameOrientationAgainNotifiesNobody) {
    int combinedChanges = 0;
    int captureChanges = 0;
    QObject::connect(&model_->deviceApplication(), &RecordingDeviceApplication::combinedPresentationOrientationChanged,
                     [&] { ++combinedChanges; });
    QObject::connect(&model_->deviceApplication(), &RecordingDeviceApplication::captureDeviceCaptureOrientationChanged,
                     [&] { ++captureChanges; });
    model_->deviceApplication().captureRotationAngleDidChange(90);
    // The repeated angle gives the same two orientations as the first call, so neither signal may
    // come again. The spin further down gives a late second signal time to arrive and be counted.
    model_->deviceApplication().captureRotationAngleDidChange(90);
    videoCaptureQueue()->sync([] {});
    test::spinFor(20ms);
    EXPECT_EQ(combinedChanges, 1);
    EXPECT_EQ(captureChanges, 1);
}

TEST_F(RecordingModelApplicationTest, AMirrorSettingChangeComposesWithTheCamerasRotation) {
    // The follower's fixed mount angle here is 0: the mirror alone.
    settings_->setCaptureControl(&model_->deviceApplication());
    // No rotation call is made here: the change of the setting alone has to lead to a new combined
    // orientation. The capture orientation stays up, because a mirror is not a rotation of the
    // camera.
    settings_->videoCaptureDeviceConfiguration().setMirrorV(true);
    videoCaptureQueue()->sync([] {});
    EXPECT_EQ(model_->deviceApplication().combinedPresentationOrientation(), ImageOrientation::downMirrored);
    EXPECT_EQ(model_->deviceApplication().captureDeviceCaptureOrientation(), ImageOrientation::up);
    settings_->setCaptureControl(nullptr);
}

// ---- Audio device ----

TEST_F(RecordingModelApplicationTest, AudioDeviceApplicationOrderAndOutcomes) {
    const AudioFormat chosen{SampleRate{48000}, BitDepth{24, false}};
    // formatStaysChosen is about the document: whether it still holds an audio format after the
    // application. switchingAtOnce is the state right after the call, where true means that the
    // sound is still held back for the 40 ms.
    struct Case {
        const char* name;
        AudioCaptureDevice device;
        std::function<void(RecordingModelApplicationTest&)> script;
        std::vector<std::string> calls;
        AudioCaptureDevice modelDevice;
        AudioCaptureDevice storedDevice;
        bool formatStaysChosen;
        bool switchingAtOnce;
    };
    // The sender answers with two channels, so the device in use carries them. The stored choice
    // remains the plain one without options, which is why the rows list two different devices.
    const AudioCaptureDevice senderApplied{CaptureFramework::ndi, "s1", true, {{}, 2}};
    // The format stays chosen when the device answers with the same one. With 48000 chosen and
    // 44100 answered it is cleared, so the document does not claim a rate that is not in use. In
    // the failing row the microphone was released before the sender was asked, so no device is
    // left, whereas the missing sender is found out before the release and mic1 stays.
    const std::vector<Case> cases = {
        {"a missing device: the stored choice goes back", audioSender("gone"), {}, {"sender.discoveredAudio(gone)"},
         microphone("mic1"), microphone("mic1"), true, false},
        {"another framework, then held back for a moment", audioSender("s1"),
         [&](RecordingModelApplicationTest& t) { t.senders_.appliedAudio = chosen; },
         {"sender.discoveredAudio(s1)", "camera.releaseAudio", "sender.updateAudio"}, senderApplied,
         audioSender("s1"), true, true},
        {"another rate applied: the chosen format is cleared", audioSender("s1"),
         [](RecordingModelApplicationTest& t) { t.senders_.appliedAudio = AudioFormat{SampleRate{44100}, BitDepth{24, false}}; },
         {"sender.discoveredAudio(s1)", "camera.releaseAudio", "sender.updateAudio"}, senderApplied,
         audioSender("s1"), false, true},
        {"a failed device: none, and no chosen format", audioSender("s1"),
         [](RecordingModelApplicationTest& t) { t.senders_.audioError = CaptureDeviceError::failedToChangeDevice; },
         {"sender.discoveredAudio(s1)", "camera.releaseAudio", "sender.updateAudio"}, AudioCaptureDevice{},
         AudioCaptureDevice{}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        senders_.audioError.reset();
        senders_.appliedAudio.reset();
        // The microphone has to answer with exactly the chosen format. Any other would clear the
        // document's format while the case is still being prepared, and formatStaysChosen would
        // test the wrong step.
        cameras_.appliedAudio = chosen;
        Recording recording;
        recording.audioFormat = RecordingAudioFormat{chosen.sampleRate, chosen.bitDepth};
        document_->set(recording);
        model_->deviceApplication().applyAudioCaptureDevice(microphone("mic1"), true, true);
        // The microphone's own hold has to run out first. Otherwise the raised state seen after
        // the case could stem from this application, and its end could lower the state in the
        // middle of the case.
        ASSERT_TRUE(test::spinUntil([&] { return !model_->stateSnapshot().audioSwitching; }));
        ASSERT_EQ(model_->screenMirror().audioCaptureDevice(), microphone("mic1"));
        // The operator's new choice is stored before the model applies it;
        // the same device stays stored as chosen.
        settings_->setCaptureControl(nullptr);
        settings_->setAudioCaptureDevice(c.device);
        takeLog();
        if (c.script) c.script(*this);

        model_->deviceApplication().applyAudioCaptureDevice(c.device, false, false);

        EXPECT_EQ(takeLog(), c.calls);
        EXPECT_EQ(model_->screenMirror().audioCaptureDevice(), c.modelDevice);
        EXPECT_EQ(settings_->audioCaptureDevice(), c.storedDevice);
        EXPECT_EQ(document_->recording.audioFormat.has_value(), c.formatStaysChosen);
        // Read immediately after the call, within the hold. The missing sender lowers the state
        // before returning, while an applied or failed device leaves it up until the hold ends.
        EXPECT_EQ(model_->stateSnapshot().audioSwitching, c.switchingAtOnce);
        EXPECT_TRUE(test::spinUntil([&] { return !model_->stateSnapshot().audioSwitching; }));
    }
}

TEST_F(RecordingModelApplicationTest, TheRequestedAudioFormatAndCodecReachTheFramework) {
    Recording recording;
    recording.audioFormat = RecordingAudioFormat{SampleRate{96000}, BitDepth{32, true}};
    recording.audioCodec = RecordingAudioCodec::linearPCM;
    document_->set(recording);
    model_->deviceApplication().applyAudioCaptureDevice(microphone("mic1"), false, false);
    // The request is recorded when the framework is asked, so an empty one means that it never
    // was. It is checked before it is read, and then has to hold both the format and the codec
    // from the document.
    ASSERT_TRUE(cameras_.lastAudioRequest);
    EXPECT_EQ(cameras_.lastAudioRequest->format, (AudioFormat{SampleRate{96000}, BitDepth{32, true}}));
    EXPECT_EQ(cameras_.lastAudioRequest->codec, RecordingAudioCodec::linearPCM);
}

// Switches that overlap share the one flag: the first to end lets the sound through.
TEST_F(RecordingModelApplicationTest, TheFirstOfTwoOverlappingAudioSwitchesToEndLetsTheSoundThrough) {
    model_->deviceApplication().setAudioSwitchHold(400ms);
    model_->deviceApplication().applyAudioCaptureDevice(microphone("mic1"), false, false);
    // The first switch would end at 400 ms. The second begins at about 200 ms and would by itself
    // last until 600 ms, so the two overlap by half.
    test::spinFor(200ms);
    senders_.appliedAudio = AudioFormat{SampleRate{48000}, BitDepth{16, false}};
    const auto second = std::chrono::steady_clock::now();
    model_->deviceApplication().applyAudioCaptureDevice(audioSender("s1"), false, false);
    ASSERT_TRUE(model_->stateSnapshot().audioSwitching);
    ASSERT_TRUE(test::spinUntil([&] { return !model_->stateSnapshot().audioSwitching; }));
    // The first switch's end, about 200 ms after the second began, not the second's own 400 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - second, 350ms);
    // The second's end comes later and changes nothing.
    test::spinFor(300ms);
    // By now some 700 ms have passed since the first switch, beyond the second one's end at 600
    // ms. That end finds the state lowered already and must not raise it again.
    EXPECT_FALSE(model_->stateSnapshot().audioSwitching);
}

// A format application clears the flag as it ends, and an early return at
// once, also while a device's first buffers are held back.
TEST_F(RecordingModelApplicationTest, AFormatApplicationOrAMissingDeviceEndsTheSwitchAtOnce) {
    struct Case {
        const char* name;
        AudioCaptureDevice device;
        std::function<void(RecordingModel&)> second;
    };
    // The second row starts from "cam2" because the first leaves mic1 in use. Applying mic1 once
    // more would ask nothing and not raise the state, so there would be no switch to end.
    const std::vector<Case> cases = {
        {"a format applied", microphone("mic1"),
         [](RecordingModel& m) { m.deviceApplication().applyAudioFormat(std::nullopt, std::nullopt, std::nullopt); }},
        {"a device that is not there", microphone("cam2"),
         [](RecordingModel& m) { m.deviceApplication().applyAudioCaptureDevice(audioSender("gone"), false, false); }},
    };
    // The hold is long enough that it cannot have run out by the check that follows the second
    // call. If the state is down there, that call lowered it. The wait of 250 ms at the end of a
    // round outlasts the 200 ms.
    model_->deviceApplication().setAudioSwitchHold(200ms);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model_->deviceApplication().applyAudioCaptureDevice(c.device, false, false);
        ASSERT_TRUE(model_->stateSnapshot().audioSwitching);
        c.second(*model_);
        EXPECT_FALSE(model_->stateSnapshot().audioSwitching);
        // Let the device's own end pass before the next case.
        test::spinFor(250ms);
    }
}

// ---- Audio format ----

TEST_F(RecordingModelApplicationTest, AudioFormatIsAskedForOnlyWhenItDiffersFromTheActiveOne) {
    cameras_.appliedAudio = AudioFormat{SampleRate{48000}, BitDepth{24, false}};
    model_->deviceApplication().applyAudioCaptureDevice(microphone("mic1"), false, false);
    // With the hold over, the later check of the switching state speaks for the format application
    // and not for the device's end.
    ASSERT_TRUE(test::spinUntil([&] { return !model_->stateSnapshot().audioSwitching; }));
    takeLog();
    EXPECT_FALSE(model_->deviceApplication().applyAudioFormat(AudioFormat{SampleRate{48000}, BitDepth{24, false}},
                                                              std::nullopt, std::nullopt));
    EXPECT_TRUE(takeLog().empty());
    // The rate is unchanged and the bit depth alone differs, which is enough to ask the framework.
    // The active bit depth follows its answer.
    EXPECT_TRUE(model_->deviceApplication().applyAudioFormat(AudioFormat{SampleRate{48000}, BitDepth{32, true}},
                                                             std::nullopt, std::nullopt));
    EXPECT_EQ(takeLog(), std::vector<std::string>{"camera.applyAudioFormat"});
    EXPECT_EQ(model_->screenMirror().activeAudioCaptureDeviceBitDepth(), (BitDepth{32, true}));
    EXPECT_FALSE(model_->stateSnapshot().audioSwitching);
    // The list covers the whole test, so a single key also shows that the request for the active
    // format, which was passed over, posted nothing.
    EXPECT_EQ(eventKeys(), std::vector<std::string>{"EVENT_MESSAGE_CAPTURE_AUDIO_FORMAT_CHANGED"});
}

TEST_F(RecordingModelApplicationTest, ARefusedAudioFormatClearsTheChosenOneAndIsReported) {
    Recording recording;
    recording.audioFormat = RecordingAudioFormat{SampleRate{48000}, BitDepth{24, false}};
    document_->set(recording);
    model_->deviceApplication().applyAudioCaptureDevice(microphone("mic1"), false, false);
    cameras_.audioFormatAnswer = AudioCaptureDeviceFormatError{AudioCaptureDeviceFormatError::Code::failedToChangeFormat, {}};
    // True although the framework refuses, because it was asked. The refusal then empties both the
    // document's chosen format and the active rate: neither the old 48000 nor the requested 96000
    // is taken for the one in use.
    EXPECT_TRUE(model_->deviceApplication().applyAudioFormat(AudioFormat{SampleRate{96000}, BitDepth{24, false}},
                                                             std::nullopt, std::nullopt));
    EXPECT_FALSE(document_->recording.audioFormat);
    EXPECT_FALSE(model_->screenMirror().activeAudioCaptureDeviceSampleRate());
    EXPECT_EQ(eventKeys(), std::vector<std::string>{"EVENT_MESSAGE_CAPTURE_AUDIO_FORMAT_CHANGE_FAILED"});
}

TEST_F(RecordingModelApplicationTest, ASampleRateTheDeviceChoseItselfIsAskedForAsTheObservedRate) {
    cameras_.appliedAudio = AudioFormat{SampleRate{48000}, BitDepth{16, false}};
    model_->deviceApplication().applyAudioCaptureDevice(microphone("mic1"), false, false);
    takeLog();
    // The rate reported here is the active one already, so nothing may be asked. Were it passed
    // on, a device repeating its current rate would cause a needless format application.
    model_->deviceApplication().audioDeviceSampleRateDidChange(48000);
    EXPECT_TRUE(takeLog().empty());
    model_->deviceApplication().audioDeviceSampleRateDidChange(44100);
    EXPECT_EQ(takeLog(), std::vector<std::string>{"camera.applyAudioFormat"});
    ASSERT_TRUE(cameras_.askedAudioFormat);
    // Two questions in one value: the outer optional says that a request came, the inner one
    // whether it named a format. Here it came without one, and 44100 travels separately as the
    // observed rate.
    EXPECT_FALSE(*cameras_.askedAudioFormat);
    EXPECT_EQ(cameras_.askedObservedRate, std::optional<double>(44100));
}

// ---- Audio channels ----

TEST_F(RecordingModelApplicationTest, ChannelCountChangesReachOnlyFrameworksWithChannels) {
    model_->deviceApplication().applyAudioCaptureDevice(microphone("mic1"), false, false);
    ASSERT_TRUE(test::spinUntil([&] { return !model_->stateSnapshot().audioSwitching; }));
    takeLog();
    model_->deviceApplication().changeAudioCaptureDeviceOptions(4);
    // The device is looked up, and there it ends, because this framework has no channel counts to
    // set. The switching state must not stay raised after that.
    EXPECT_EQ(takeLog(), std::vector<std::string>{"camera.discoveredAudio(mic1)"});
    EXPECT_FALSE(model_->stateSnapshot().audioSwitching);

    model_->deviceApplication().applyAudioCaptureDevice(audioSender("s1"), false, false);
    ASSERT_TRUE(test::spinUntil([&] { return !model_->stateSnapshot().audioSwitching; }));
    takeLog();
    model_->deviceApplication().changeAudioCaptureDeviceOptions(4);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"sender.discoveredAudio(s1)", "sender.updateAudioChannels(4)"}));
    const AudioCaptureDevice four{CaptureFramework::ndi, "s1", true, {{}, 4}};
    EXPECT_EQ(model_->screenMirror().audioCaptureDevice(), four);
    EXPECT_EQ(settings_->audioCaptureDevice(), four);
    // A change of channels holds the sound back just as a new device does, so the state is still
    // up when the call returns.
    EXPECT_TRUE(model_->stateSnapshot().audioSwitching);

    // Refused: the stored count goes back to the one in use.
    senders_.channelsError = CaptureDeviceChannelsError::failedToChangeChannels;
    // Stores the operator's choice of 6 directly. No capture control is attached, so nothing
    // happens until the call below, whose refusal has to bring the stored count back to 4.
    settings_->setAudioCaptureDevice({CaptureFramework::ndi, "s1", true, {{}, 6}});
    model_->deviceApplication().changeAudioCaptureDeviceOptions(6);
    EXPECT_EQ(settings_->audioCaptureDevice(), four);
    EXPECT_EQ(model_->screenMirror().audioCaptureDevice(), four);
}

// ---- Camera controls ----

TEST_F(RecordingModelApplicationTest, CameraControlsOfAFrameworkWithoutThemDoNothing) {
    startOnCamera();
    model_->deviceApplication().setISO(200);
    model_->deviceApplication().setLensPosition(0.5f);
    model_->deviceApplication().setWhiteBalanceTemperatureAndTint(5600, 0);
    EXPECT_TRUE(takeLog().empty());
    // An empty result tells the caller that there are no such controls. The setters before it are
    // accepted silently, without a call to the framework.
    EXPECT_FALSE(model_->deviceApplication().exposureCapabilities());
    EXPECT_FALSE(model_->deviceApplication().focusCapabilities());
    EXPECT_FALSE(model_->deviceApplication().whiteBalanceCapabilities());
    // Zoom goes to the camera framework, which has it; a sender has none.
    model_->deviceApplication().applyZoom();
    EXPECT_EQ(takeLog(), std::vector<std::string>{"camera.applyZoom(cam1)"});
    model_->deviceApplication().applyVideoCaptureDevice(sender("s1"), false, false);
    takeLog();
    model_->deviceApplication().applyZoom();
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(RecordingModelApplicationTest, CameraControlsReachASourceAsSoonAsItOffersThem) {
    // Writes to the same log as the other fakes, so its calls can be read with takeLog. It is
    // local to this test, and the model is given just a pointer to it.
    test::FakeControlledCameras controlled(log_);
    controlled.present = {"cam1"};
    // Exposure and white balance get capabilities, focus is left without. The focus calls below
    // reach the source all the same, so a command does not depend on the capabilities being filled
    // in.
    controlled.exposure = CaptureDeviceExposure{{CaptureDeviceExposure::Mode::locked}, {-2, 2}, FloatRange{0.0001f, 1}, std::nullopt};
    controlled.whiteBalance = CaptureDeviceWhiteBalance{{CaptureDeviceWhiteBalance::Mode::locked}, {2800, 6500}, {-150, 150}};
    model_->deviceApplication().setFrameworkModel(CaptureFramework::avFoundation, &controlled);
    // Comes after the exchange of the framework model, so that cam1 is applied through the source
    // with controls.
    startOnCamera();
    takeLog();

    model_->deviceApplication().setShutterDuration(0.02f);
    model_->deviceApplication().setExposureMode(CaptureDeviceExposure::Mode::locked);
    model_->deviceApplication().setISO(400);
    model_->deviceApplication().setFocusMode(CaptureDeviceFocus::Mode::continuousAuto);
    model_->deviceApplication().setLensPosition(0.5f);
    model_->deviceApplication().setWhiteBalanceTemperatureAndTint(5600, 12);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"camera.setShutterDuration", "camera.setExposureMode(locked)",
                                                   "camera.setISO", "camera.setFocusMode(continuousAuto)",
                                                   "camera.setLensPosition", "camera.setWhiteBalanceTemperatureAndTint"}));
    // The log names the command without its numbers, so the arguments are checked apart:
    // temperature first, then tint, in one single call.
    EXPECT_EQ(controlled.commands("setWhiteBalanceTemperatureAndTint"), (std::vector<std::vector<float>>{{5600, 12}}));
    EXPECT_EQ(model_->deviceApplication().exposureCapabilities(), controlled.exposure);
    EXPECT_EQ(model_->deviceApplication().whiteBalanceCapabilities(), controlled.whiteBalance);
    EXPECT_FALSE(model_->deviceApplication().focusCapabilities());

    // A sender's source has none: nothing reaches the camera source.
    model_->deviceApplication().applyVideoCaptureDevice(sender("s1"), false, false);
    takeLog();
    model_->deviceApplication().setShutterDuration(0.01f);
    EXPECT_FALSE(model_->deviceApplication().exposureCapabilities());
    EXPECT_TRUE(takeLog().empty());
    // Puts the fixture's cameras back before the local source goes out of scope. TearDown destroys
    // the model later, and until then it would hold a pointer to an object that is gone.
    model_->deviceApplication().setFrameworkModel(CaptureFramework::avFoundation, &cameras_);
}

} // namespace
} // namespace kestrin
