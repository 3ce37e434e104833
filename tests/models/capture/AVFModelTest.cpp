// The camera and sound-server source on the real layers: the synthetic
// camera, the test sound server's pipe sources and the engine's intake.
#include "models/capture/AVFModel.h"

#include "brellow/CaptureSession.h"
#include "brellow/V4L2VideoDevice.h"
#include "foundation/EventStore.h"
#include "foundation/SerialQueue.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "platform/SyntheticCamera.h"
#include "support/FakeV4L2Stream.h"
#include "support/Fixtures.h"
#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Sees every sample on its way into the intake.
class WatchedEngine : public CaptureSourceEngine {
public:
    using CaptureSourceEngine::CaptureSourceEngine;
    // Notes the frame first and forwards it afterwards, so a frame counted here may not have
    // reached the intake yet. The lock is released before the base call, so a test polling the
    // count waits for the bookkeeping and not for the intake's work.
    void processVideoSampleBuffer(const VideoSampleBufferRef& buffer) override {
        {
            std::lock_guard guard(lock);
            videoTimes.push_back(buffer->presentationTimeStamp.value);
            // Latches: one buffer delivered off the capture queue leaves this false for the rest
            // of the test.
            onQueue = onQueue && videoCaptureQueue()->isCurrent();
            // Three frames are enough to compare neighbours. The buffer is held by reference and
            // its luma copied at once, so a picture overwritten later would no longer equal its
            // copy.
            if (kept.size() < 3) {
                kept.push_back(buffer);
                keptLuma.push_back(lumaOf(*buffer->pixelBuffer));
            }
        }
        CaptureSourceEngine::processVideoSampleBuffer(buffer);
    }
    // Keeps every buffer, unlike the video side, because the sound test walks all their times and
    // samples after the capture.
    void processAudioSampleBuffer(const AudioSampleBufferRef& buffer) override {
        {
            std::lock_guard guard(lock);
            audioBuffers.push_back(buffer);
            onQueue = onQueue && videoCaptureQueue()->isCurrent();
        }
        CaptureSourceEngine::processAudioSampleBuffer(buffer);
    }
    // Takes no lock: events are recorded and read on the main thread, apart from the sample
    // callbacks.
    void reportCaptureEvent(const NDICaptureEvent& event) override {
        events.push_back(event);
        CaptureSourceEngine::reportCaptureEvent(event);
    }
    std::vector<NDICaptureEvent> events; // main thread
    // Locked because tests poll this while the capture queue is still appending.
    std::size_t videoCount() {
        std::lock_guard guard(lock);
        return videoTimes.size();
    }
    std::size_t audioCount() {
        std::lock_guard guard(lock);
        return audioBuffers.size();
    }
    // Copies the visible bytes of plane 0 row by row and leaves out the padding between rowBytes
    // and stride, whose content says nothing about the picture. At 640x360 with one byte a pixel
    // that makes 230400 bytes.
    static std::vector<std::uint8_t> lumaOf(const PixelBuffer& picture) {
        std::vector<std::uint8_t> rows;
        const auto& luma = picture.plane(0);
        for (std::int64_t row = 0; row < luma.rows; ++row)
            rows.insert(rows.end(), luma.data + row * luma.stride, luma.data + row * luma.stride + luma.rowBytes);
        return rows;
    }
    // Guards the members below it. A test that reads the vectors directly has to hold it as well.
    std::mutex lock;
    // The first frames, held on past the later ones, and their pictures as they came.
    std::vector<VideoSampleBufferRef> kept;
    // Entry i is the copy of kept[i] made on arrival; both grow together under the lock.
    std::vector<std::vector<std::uint8_t>> keptLuma;
    // Compared with 1e9 / 30 by the frame test, so these are nanoseconds.
    std::vector<std::int64_t> videoTimes;
    std::vector<AudioSampleBufferRef> audioBuffers;
    // Starts true and thus says something only after a buffer has come; the tests wait for buffers
    // before they read it.
    bool onQueue = true;
};

// Rate changes the test makes itself; pipe sources keep their rate.
struct ScriptedRates : AudioDeviceRates {
    // Keyed by token rather than by device, so two observations of one device stay two entries and
    // both are called.
    std::map<Token, std::pair<QString, Observer>> observers;
    Token next = 1;
    std::vector<Device> inputDevices() override {
        return {{"kestrin_44k_2ch", 44100}, {"kestrin_48k_1ch", 48000}, {"kestrin_96k_8ch", 96000}};
    }
    // Hands out the token the entry was stored under, then moves on; tokens are not reused after a
    // removal.
    Token observeSampleRate(const QString& uid, Observer observer) override {
        observers[next] = {uid, std::move(observer)};
        return next++;
    }
    void removeObserver(Token token) override { observers.erase(token); }
    // Calls the observers of this device at once, on the caller's thread. A doubled observation
    // would therefore show as two calls for one change.
    void change(const QString& uid, double rate) {
        for (const auto& [token, entry] : observers)
            if (entry.first == uid) entry.second(uid, rate);
    }
};

// Builds the source on the system's device catalog, a real capture session and the real capture
// queue; the sample rates are scripted. Engine and source are made separately and then introduced
// to each other. The environment variable that brings in the synthetic camera is set before the
// source is made, and taken back once the source is gone.
class AVFModelTest : public ::testing::Test {
protected:
    // The size and rate that the expectations below repeat: 640x360, 30 frames a second.
    static constexpr const char* graph = "testsrc2=size=640x360:rate=30,format=nv12";

    void SetUp() override {
        ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
        setenv(SyntheticCamera::environmentVariable, graph, 1);
        AVFModel::Environment environment;
        environment.catalog = std::make_shared<SystemCaptureDeviceCatalog>();
        environment.makeCamera = [] { return std::make_shared<brellow::CaptureSession>(); };
        // The same object the fixture keeps, so a test can announce a rate change to the source's
        // observers.
        environment.rates = rates;
        environment.captureQueue = videoCaptureQueue();
        // Short, so that a refresh follows a notice quickly. The fixed waits in the tests are
        // chosen against it: 20 ms is inside one interval, 150 ms covers three.
        environment.refreshInterval = 50ms;
        source = AVFModel::make(std::move(environment));
        // The engine needs the model and the source needs the engine, so the links are made in
        // this order, once both objects exist.
        engine = std::make_shared<WatchedEngine>(model);
        engine->setSource(source);
        source->setRecordingModel(engine);
    }
    void TearDown() override {
        source.reset();
        // Work still queued may hold the model's audio preview last; its
        // deferred delete must be posted before the test's final drain.
        videoCaptureQueue()->sync([] {});
        // The variable belongs to the whole process; left set, it would list the synthetic camera
        // for later tests too.
        unsetenv(SyntheticCamera::environmentVariable);
    }
    // Gives null when the camera is not listed. The pointer is into the source's list, so look it
    // up again after a refresh instead of keeping it.
    const DiscoveredAVFVideoDevice* synthetic() const {
        for (const auto& d : source->videoCaptureDevices())
            if (d.device->uniqueID == SyntheticCamera::uniqueId) return &d;
        return nullptr;
    }
    // Selects a source the test loaded. A sound server busy with the suite's
    // other clients may refuse a listing; the new source is there once a
    // refresh reaches it.
    bool selectOwnSource(const test::OwnPipeSource& pipe) {
        // A selection is found by framework and id; the name of the pipe source serves as the id.
        const AudioCaptureDevice selection{CaptureFramework::avFoundation, QString::fromStdString(pipe.name()), false,
                                           {}};
        // Each try forces a new listing and then looks the source up, for at most ten seconds.
        // Selecting before the source is listed would leave nothing to attach.
        if (!test::spinUntil([&] {
                source->refreshCaptureDevices(true);
                return source->discoveredAudioDevice(selection).has_value();
            }, 10s))
            return false;
        engine->selectAudioCaptureDevice(selection);
        return source->hasActiveAudioDevice();
    }
    // Counts events of one kind for one device; each comparison adds 0 or 1. Call it on the main
    // thread, where the events are appended.
    std::size_t eventsOf(NDICaptureEvent::Kind kind, const QString& id) const {
        std::size_t n = 0;
        for (const auto& e : engine->events) n += e.kind == kind && e.uniqueId == id;
        return n;
    }

    std::shared_ptr<ScriptedRates> rates = std::make_shared<ScriptedRates>();
    // Declared before the engine that refers to it, so that it is destroyed after the fixture's
    // hold on the engine.
    RecordingModel model;
    std::shared_ptr<WatchedEngine> engine;
    std::shared_ptr<AVFModel> source;
};

TEST_F(AVFModelTest, TheSyntheticCameraIsListedWithItsFormatAndThePreferredOneIsApplied) {
    // Set before the refresh, which takes the first camera and applies the format that is wanted
    // at that moment.
    engine->setVideoFormat({{640, 360}, std::nullopt});
    source->refreshCaptureDevices(false);
    const auto* camera = synthetic();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->formats.size(), 1u);
    EXPECT_EQ(camera->formats[0].resolution, (VideoDimensions{640, 360}));
    EXPECT_EQ(fourCharCodeText(camera->formats[0].format.mediaSubtype), "'420v'");
    EXPECT_TRUE(camera->formats[0].isPreferred);
    const auto published = std::find_if(engine->videoDevices().begin(), engine->videoDevices().end(),
                                        [](const auto& d) { return d.device.uniqueId == SyntheticCamera::uniqueId; });
    ASSERT_NE(published, engine->videoDevices().end());
    // Published with its sizes and formats: the settings offer what they list,
    // under the name of its last format's size.
    EXPECT_EQ(published->name, QString::fromUtf8(SyntheticCamera::deviceName));
    EXPECT_EQ(published->subtitle, "640 x 360");
    EXPECT_FALSE(published->allowsExternalFormatChanges);
    EXPECT_EQ(published->resolutions, (std::vector<VideoDimensions>{{640, 360}}));
    ASSERT_TRUE(published->formats);
    ASSERT_EQ(published->formats->size(), 1u);
    EXPECT_EQ(published->formats->front().resolution, (VideoDimensions{640, 360}));
    // The published ranges for a size are those of the discovered format, preference marks
    // included.
    EXPECT_EQ(published->frameRateRanges({640, 360}), camera->formats[0].frameRateRanges);

    // The refresh took the first camera for the empty selection.
    ASSERT_TRUE(engine->videoCaptureDevice());
    EXPECT_EQ(engine->videoCaptureDevice()->uniqueId, SyntheticCamera::uniqueId);
    // No rate asked for: the size's preferred format with its preferred range.
    const auto result = source->updateVideoDevice(RecordingFrameworkDevice{camera->device}, {{640, 360}, std::nullopt}, true);
    const auto* update = std::get_if<CaptureVideoDeviceUpdate>(&result);
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(update->format && update->format->frameRate);
    EXPECT_EQ(update->format->resolution, (VideoDimensions{640, 360}));
    EXPECT_EQ(update->format->frameRate->label(), "30 fps");
    // One switch comes from the refresh that took the camera, the other from the forced update
    // above, which switches again although the device is the same.
    EXPECT_EQ(eventsOf(NDICaptureEvent::Kind::videoSwitched, SyntheticCamera::uniqueId), 2u);
    // Asking for the format already in force is answered with an error code and not with a fresh
    // update, so a caller can tell that nothing was done.
    const auto inForce = source->applyVideoFormat({{640, 360}, std::nullopt});
    ASSERT_TRUE(std::holds_alternative<VideoCaptureDeviceFormatError>(inForce));
    EXPECT_EQ(std::get<VideoCaptureDeviceFormatError>(inForce).code,
              VideoCaptureDeviceFormatError::Code::formatAlreadySelected);

    // The same device again, unforced, changes nothing.
    const auto again = source->updateVideoDevice(RecordingFrameworkDevice{camera->device}, {{640, 360}, std::nullopt}, false);
    // The stand-by value differs from the expected error, so a result that is no device error
    // fails the comparison instead of being read as one.
    EXPECT_EQ(std::get_if<CaptureDeviceError>(&again) ? *std::get_if<CaptureDeviceError>(&again)
                                                      : CaptureDeviceError::invalidFramework,
              CaptureDeviceError::deviceAlreadySelected);
}

TEST_F(AVFModelTest, AFormatOfAnotherSourceOrOfAnUnknownDeviceIsRefused) {
    // Another source's camera is selected: the refresh leaves the session empty.
    engine->selectVideoCaptureDevice({CaptureFramework::ndi, "elsewhere", false, {}});
    source->refreshCaptureDevices(false);
    // A device of another framework is turned down with its own error. The stranger below has the
    // right framework but was not discovered, and fails as a change that did not work.
    const auto ndi = source->updateVideoDevice(RecordingFrameworkDevice{NDISource{"x", "x", std::nullopt}}, {}, false);
    EXPECT_EQ(std::get<CaptureDeviceError>(ndi), CaptureDeviceError::invalidFramework);
    auto stranger = std::make_shared<CaptureDevice>();
    stranger->uniqueID = "nowhere";
    stranger->localizedName = "Nowhere";
    const auto unknown = source->updateVideoDevice(RecordingFrameworkDevice{stranger}, {}, false);
    EXPECT_EQ(std::get<CaptureDeviceError>(unknown), CaptureDeviceError::failedToChangeDevice);
    // A failed switch is reported as an event too, under the id that was asked for.
    EXPECT_EQ(eventsOf(NDICaptureEvent::Kind::videoSwitchFailed, "nowhere"), 1u);
    // Neither refusal left a device behind, so the format request stops at the device check.
    EXPECT_EQ(std::get<VideoCaptureDeviceFormatError>(source->applyVideoFormat({{640, 360}, std::nullopt})).code,
              VideoCaptureDeviceFormatError::Code::noDeviceSelected);
    // The id exists but under another framework, then the framework is right but the id unknown:
    // both have to match.
    EXPECT_FALSE(source->discoveredVideoDevice({CaptureFramework::ndi, SyntheticCamera::uniqueId, false, {}}));
    EXPECT_FALSE(source->discoveredVideoDevice({CaptureFramework::avFoundation, "nowhere", false, {}}));
}

TEST_F(AVFModelTest, AnEmptySelectionTakesTheFirstCameraAndItsFramesReachTheIntakeAtTheGraphsRate) {
    engine->setVideoFormat({{640, 360}, std::nullopt});
    source->start();
    // Nothing was chosen: the first camera (the synthetic one, on a machine without cameras) is.
    ASSERT_TRUE(engine->videoCaptureDevice());
    EXPECT_EQ(engine->videoCaptureDevice()->uniqueId, SyntheticCamera::uniqueId);
    // Twelve frames at 30 a second take about 0.4 s; the limit leaves room for a slow start.
    ASSERT_TRUE(test::spinUntil([&] { return engine->videoCount() >= 12; }, 5s));
    // A separate wait, because the watcher counts a frame before passing it on.
    ASSERT_TRUE(test::spinUntil([&] { return model.intake().frameSize().has_value(); }, 2s));
    EXPECT_EQ(*model.intake().frameSize(), (std::pair<std::int32_t, std::int32_t>{640, 360}));
    source->stop();
    source->deselectVideoDevice();
    // Taken after the capture is stopped. Holding it across the stop could keep a frame callback
    // waiting for the lock while the stop waits for the queue.
    std::lock_guard guard(engine->lock);
    EXPECT_TRUE(engine->onQueue);
    for (std::size_t i = 1; i < engine->videoTimes.size(); ++i) {
        const std::int64_t step = engine->videoTimes[i] - engine->videoTimes[i - 1];
        // A step is 33,333,333 ns give or take 1000 ns. A dropped frame would double it, and times
        // taken on arrival would wander by far more than a microsecond.
        EXPECT_NEAR(double(step), 1e9 / 30, 1000.0) << "frame " << i;
    }
    // A frame held past later ones keeps its own picture: each is a picture of
    // its own, not a view of memory the camera draws the next one in.
    ASSERT_EQ(engine->kept.size(), 3u);
    for (std::size_t i = 0; i < engine->kept.size(); ++i) {
        EXPECT_TRUE(WatchedEngine::lumaOf(*engine->kept[i]->pixelBuffer) == engine->keptLuma[i]) << "frame " << i;
        // The session's picture, which its other outputs may read: never drawn on downstream.
        EXPECT_FALSE(engine->kept[i]->pixelBuffer->drawableWhenUnshared()) << "frame " << i;
        if (i > 0) {
            // Neighbouring pictures have to differ, or the equality above would also hold for one
            // shared, overwritten buffer.
            EXPECT_FALSE(engine->keptLuma[i] == engine->keptLuma[i - 1]) << "frame " << i;
        }
    }
}

TEST_F(AVFModelTest, ARefreshThatKeepsTheCameraPointsTheRotationAtItAgain) {
    engine->setVideoFormat({{640, 360}, std::nullopt});
    source->start();
    ASSERT_TRUE(engine->videoCaptureDevice());
    ASSERT_EQ(engine->videoCaptureDevice()->uniqueId, SyntheticCamera::uniqueId);
    ASSERT_EQ(engine->captureRotation().device().value_or(QString()), SyntheticCamera::uniqueId);
    // Something let the rotation go while the session kept the camera.
    engine->captureRotation().reset();
    // Both counts are read after the reset, so what changes from here on belongs to the refresh.
    const int applied = engine->videoFormatApplications();
    const std::size_t reported = engine->events.size();
    source->refreshCaptureDevices(true);
    EXPECT_EQ(engine->videoFormatApplications(), applied + 1) << "the camera's format is applied again";
    EXPECT_EQ(engine->captureRotation().device().value_or(QString()), SyntheticCamera::uniqueId);
    // The format is applied again without a switch event: the camera stayed the same, so there is
    // nothing to tell the operator.
    EXPECT_EQ(engine->events.size(), reported) << "nothing is reported lost";
    source->stop();
    source->deselectVideoDevice();
}

TEST_F(AVFModelTest, SoundServerBuffersReachTheIntakeWithRisingTimes) {
    // Lists the sound server's sources first; the selection that follows is attached from that
    // list.
    source->refreshCaptureDevices(false);
    engine->selectAudioCaptureDevice({CaptureFramework::avFoundation, "kestrin_48k_1ch", false, {}});
    ASSERT_TRUE(source->hasActiveAudioDevice());
    EXPECT_EQ(eventsOf(NDICaptureEvent::Kind::audioSwitched, "kestrin_48k_1ch"), 1u);
    // Starts the session directly and not the source, so this test needs none of the source's own
    // start work.
    source->camera()->start();
    const auto tone = test::TestSoundServer::tone(2, 1, 48000, 0.5, {0.5});
    ASSERT_TRUE(test::TestSoundServer::feed("kestrin_48k_1ch", tone));
    // Three buffers give at least two steps for the check of rising times.
    ASSERT_TRUE(test::spinUntil([&] { return engine->audioCount() >= 3; }, 5s));
    ASSERT_TRUE(test::spinUntil([&] { return model.intake().audioInput().has_value(); }, 2s));
    EXPECT_EQ(model.intake().audioInput()->sampleRate, 48000);
    EXPECT_EQ(model.intake().audioInput()->channels, 1u);
    source->deselectAudioDevice();
    std::lock_guard guard(engine->lock);
    EXPECT_TRUE(engine->onQueue);
    std::int16_t peak = 0;
    for (std::size_t i = 0; i < engine->audioBuffers.size(); ++i) {
        const auto& b = engine->audioBuffers[i];
        if (i > 0) {
            // Strictly greater: two buffers with the same time would fail as well.
            EXPECT_GT(b->timing[0].presentationTimeStamp.value,
                      engine->audioBuffers[i - 1]->timing[0].presentationTimeStamp.value);
        }
        const auto& bytes = b->buffers[0];
        // Reads the samples as 16-bit little-endian pairs; the bound s + 1 keeps a lone last byte
        // out. The bytes 0x00 and 0x40 give 0x4000, which is 16384, the peak expected below within
        // 400.
        for (std::size_t s = 0; s + 1 < bytes.size(); s += 2) {
            const auto v = static_cast<std::int16_t>(std::to_integer<int>(bytes[s]) | (std::to_integer<int>(bytes[s + 1]) << 8));
            peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(v)));
        }
    }
    // Half of full scale, as fed.
    EXPECT_NEAR(peak, 16384, 400);
}

// The sound server converts on the way: a source switched to another rate
// and depth is captured in them, and the source says what it delivers.
TEST_F(AVFModelTest, ASourceSwitchedToAnotherRateAndDepthDeliversInThem) {
    // Differs from the chosen format in both rate and depth, so keeping either one would show.
    test::OwnPipeSource pipe("kestrin_avf_switch", "s32le", 96000, 2);
    ASSERT_TRUE(pipe.loaded());
    ASSERT_TRUE(selectOwnSource(pipe));

    const AudioFormat chosen{SampleRate{48000}, BitDepth{16, false}};
    const auto applied = source->applyAudioFormat(chosen, QString(), 0, std::nullopt, RecordingAudioCodec::linearPCM);
    const auto* update = std::get_if<CaptureAudioFormatUpdate>(&applied);
    ASSERT_TRUE(update) << "the format was refused";
    // The update names exactly the format asked for, not a nearby one.
    EXPECT_EQ(update->format, chosen);
    // Rate and depth follow the choice, while the two channels of the source stay.
    EXPECT_EQ(source->camera()->activeAudioFormat(),
              (brellow::CaptureAudioFormat{48000, 16, 2,
                                           brellow::AudioStreamDescription::isSignedInteger |
                                               brellow::AudioStreamDescription::isPacked}));

    source->camera()->start();
    // Fed at the pipe's own 96000, since the pipe itself is not changed. The intake must still
    // report 48000.
    const auto tone = test::TestSoundServer::tone(4, 2, 96000, 0.5, {0.5, 0.5});
    ASSERT_TRUE(test::TestSoundServer::feed(pipe.name(), tone));
    ASSERT_TRUE(test::spinUntil([&] { return model.intake().audioInput().has_value(); }, 5s));
    EXPECT_EQ(model.intake().audioInput()->sampleRate, 48000);
    EXPECT_EQ(model.intake().audioInput()->bitsPerChannel, 16u);
    EXPECT_EQ(model.intake().audioInput()->channels, 2u);
    source->deselectAudioDevice();
}

TEST_F(AVFModelTest, UnloadingTheSelectedSourceReportsItsRemovalOnceToTheOperator) {
    // The same removal is a warning while idle and an error during a recording, each with its own
    // message key.
    struct Case {
        const char* name;
        bool recording;
        AppEventSeverity severity;
        std::string key;
    };
    const Case cases[] = {
        {"idle", false, AppEventSeverity::warning, "EVENT_MESSAGE_CAPTURE_AUDIO_REMOVED"},
        {"recording", true, AppEventSeverity::error, "EVENT_MESSAGE_CAPTURE_AUDIO_REMOVED_RECORDING"},
    };
    // Started once for both cases: the second one shows that the source still notices a removal
    // after it has already lost a device.
    source->start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventStore store;
        // A fresh store is installed before the source is selected, so the switch is logged in it
        // and the counts of one case do not run into the next.
        EventStore::install(&store);
        const auto keys = [&store] {
            std::vector<std::string> found;
            for (const auto& event : store.events()) found.push_back(event.message.key);
            return found;
        };
        // Named for this process and unloaded on any way out, so that a failed
        // case leaves no source behind for a rerun to collide with.
        test::OwnPipeSource pipe(std::string("kestrin_avf_gone_") + (c.recording ? "rec" : "idle"), "s16le", 48000, 2);
        ASSERT_TRUE(pipe.loaded());
        const QString id = QString::fromStdString(pipe.name());
        ASSERT_TRUE(selectOwnSource(pipe));
        source->configureAudioCapture();
        // The switch reaches the event log with the source's name.
        ASSERT_TRUE(test::spinUntil([&] { return !store.events().empty(); }, 5s));
        // The switch is the first entry, which also means the store is not empty when the later
        // failure text reads its front.
        EXPECT_EQ(store.events().front().message.key, "EVENT_MESSAGE_CAPTURE_AUDIO_SWITCHED");
        EXPECT_EQ(store.events().front().category, AppEventCategory::capture);
        // Sets the flag alone; no recording is begun. It has to be in place before the unload,
        // because the severity depends on the state when the removal is reported.
        model.modifyState([&](RecordingModelState& state) { state.recording = c.recording; });
        ASSERT_TRUE(pipe.unload());
        // No refresh is requested here: the started source has to learn of the removal by itself.
        ASSERT_TRUE(test::spinUntil([&] { return eventsOf(NDICaptureEvent::Kind::audioRemoved, id) > 0; }, 5s));
        // The stream's own failure may be reported beside the removal, in
        // either order; the removal is what tells the operator the source went.
        const auto removal = [&]() -> std::optional<AppEventSeverity> {
            for (const auto& event : store.events()) {
                if (event.message.key == c.key) return event.severity;
            }
            return std::nullopt;
        };
        ASSERT_TRUE(test::spinUntil([&] { return removal().has_value(); }, 5s)) << keys().front();
        EXPECT_EQ(removal(), c.severity);
        // The result of the wait is not used, as the expectation below states the same condition
        // and gives the failure.
        test::spinUntil([&] { return !source->hasActiveAudioDevice(); }, 2s);
        EXPECT_FALSE(source->hasActiveAudioDevice());
        // Another refresh while it is still gone stays quiet.
        source->refreshCaptureDevices(true);
        // Two refresh intervals, time enough for a repeated report to arrive.
        test::spinFor(100ms);
        EXPECT_EQ(eventsOf(NDICaptureEvent::Kind::audioRemoved, id), 1u);
        const auto posted = keys();
        // Counted in the event log as well as at the engine, so a single report posted twice would
        // be caught.
        EXPECT_EQ(std::count(posted.begin(), posted.end(), c.key), 1);
        // Back to idle, since model and source are shared with the next case.
        model.modifyState([](RecordingModelState& state) { state.recording = false; });
        // The store ends with this round of the loop, so the installed pointer has to be withdrawn
        // before that.
        EventStore::install(nullptr);
    }
    source->stop();
}

TEST_F(AVFModelTest, ASelectionMissingAtLaunchChangesAndPostsNothing) {
    EventStore store;
    EventStore::install(&store);
    const QString camera = "/dev/video-not-plugged-in";
    const QString microphone = "kestrin_not_loaded";
    // Both choices are made before the start, so the first listing already meets ids it cannot
    // find.
    engine->selectVideoCaptureDevice({CaptureFramework::avFoundation, camera, false, {}});
    engine->selectAudioCaptureDevice({CaptureFramework::avFoundation, microphone, false, {}});
    source->start();
    // Waits for a listing that has the synthetic camera: from then on the source has looked and
    // knows the chosen camera is not there.
    ASSERT_TRUE(test::spinUntil([&] { return synthetic() != nullptr; }, 10s));
    source->refreshCaptureDevices(true);
    // Four refresh intervals in which a wrongly reported removal would show up.
    test::spinFor(200ms);
    EXPECT_EQ(eventsOf(NDICaptureEvent::Kind::videoRemoved, camera), 0u);
    EXPECT_EQ(eventsOf(NDICaptureEvent::Kind::audioRemoved, microphone), 0u);
    // The streamed text is evaluated when the expectation fails, and the store has a first event
    // in exactly that case.
    EXPECT_TRUE(store.events().empty()) << store.events().front().message.key;
    // The operator's choice stays, to be taken when the device comes.
    ASSERT_TRUE(engine->videoCaptureDevice().has_value());
    EXPECT_EQ(engine->videoCaptureDevice()->uniqueId, camera);
    ASSERT_TRUE(engine->audioCaptureDevice().has_value());
    EXPECT_EQ(engine->audioCaptureDevice()->uniqueId, microphone);
    EXPECT_FALSE(source->hasActiveAudioDevice());
    source->stop();
    EventStore::install(nullptr);
}

// The system's devices, but the sound server refuses the first connections,
// as it does while other clients hold all it takes.
class BusySoundServerCatalog : public CaptureDeviceCatalog {
public:
    // Counts down past zero. Starting from 2, the first two listings see 2 and 1 and are refused;
    // the third sees 0 and gets through.
    int refusals = 2;
    std::vector<std::shared_ptr<const CaptureDevice>> videoDevices() override { return system.videoDevices(); }
    std::vector<std::shared_ptr<const CaptureDevice>> audioDevices() override {
        reached = refusals-- <= 0;
        // A refusal gives the same empty list as a server without sources. The flag is what tells
        // the two apart, so it is set before the list is returned.
        return reached ? system.audioDevices() : std::vector<std::shared_ptr<const CaptureDevice>>{};
    }
    bool reachedSoundServer() const override { return reached; }
    SystemCaptureDeviceCatalog system;
    bool reached = true;
};

TEST_F(AVFModelTest, ARefusedSoundServerIsAskedAgainAndItsSourcesAreNotReportedGone) {
    // Needs an environment of its own, because the fixture's source was built on the system
    // catalog. The engine is then pointed at this source instead.
    AVFModel::Environment environment;
    auto catalog = std::make_shared<BusySoundServerCatalog>();
    environment.catalog = catalog;
    environment.makeCamera = [] { return std::make_shared<brellow::CaptureSession>(); };
    environment.rates = rates;
    environment.captureQueue = videoCaptureQueue();
    environment.refreshInterval = 50ms;
    auto busy = AVFModel::make(std::move(environment));
    engine->setSource(busy);
    busy->setRecordingModel(engine);
    engine->selectAudioCaptureDevice({CaptureFramework::avFoundation, "kestrin_48k_1ch", false, {}});
    busy->start();
    // The test does not ask for a refresh: the source has to try again by itself until the server
    // answers.
    EXPECT_TRUE(test::spinUntil([&] { return busy->hasActiveAudioDevice(); }, 10s));
    // At zero or below, both refusals were really met, so the source was not attached by a lucky
    // first listing.
    EXPECT_LE(catalog->refusals, 0);
    EXPECT_EQ(eventsOf(NDICaptureEvent::Kind::audioRemoved, "kestrin_48k_1ch"), 0u);
    // One switch, made when the server finally answered; the refused tries did not count as
    // switches.
    EXPECT_EQ(eventsOf(NDICaptureEvent::Kind::audioSwitched, "kestrin_48k_1ch"), 1u);
    // Stopped and released here, since the fixture's teardown lets go of its own source and not of
    // this one.
    busy->stop();
    busy->deselectVideoDevice();
    busy->deselectAudioDevice();
}

TEST_F(AVFModelTest, OneRateChangeGivesOneReapplyEvenAfterSwitchingTwice) {
    source->refreshCaptureDevices(false);
    engine->selectAudioCaptureDevice({CaptureFramework::avFoundation, "kestrin_44k_2ch", false, {}});
    // Applied again, forced: the observation must not be doubled.
    engine->applyAudioCaptureDevice(true, true);
    ASSERT_TRUE(source->configuration().isObserving());
    const int before = engine->audioFormatApplications();
    // Announced by the scripted rates; the pipe source itself keeps its 44100.
    rates->change("kestrin_44k_2ch", 48000);
    // Leaves time for work the change may have queued, so a second application would be counted
    // too.
    test::spinFor(50ms);
    EXPECT_EQ(engine->audioFormatApplications() - before, 1);
    source->deselectAudioDevice();
}

TEST_F(AVFModelTest, ABurstOfDeviceNoticesGivesOneRefreshThatTakesEveryDisconnectedId) {
    source->refreshCaptureDevices(false);
    const auto before = source->refreshCount();
    // Three notices in a row, well within one refresh interval.
    source->deviceDisconnected("mic-a");
    source->deviceDisconnected("mic-b");
    source->deviceConnected();
    // Shorter than the 50 ms interval, so the refresh is still pending and both ids are waiting
    // for it.
    test::spinFor(20ms);
    EXPECT_EQ(source->disconnectedDeviceIds(), (std::set<QString>{"mic-a", "mic-b"}));
    ASSERT_TRUE(test::spinUntil([&] { return source->refreshCount() > before; }, 2s));
    // Three more intervals: a refresh scheduled for each notice would have raised the count by
    // now.
    test::spinFor(150ms);
    EXPECT_EQ(source->refreshCount() - before, 1);
    // The refresh takes the ids with it, so the next one does not treat them as disconnected
    // again.
    EXPECT_TRUE(source->disconnectedDeviceIds().empty());
}

TEST_F(AVFModelTest, TheSessionsDeviceNoticesAreReadAsTheyComeWhileStartedAndNotOnceStopped) {
    using Event = brellow::CaptureSessionEvent;
    source->start();
    // The start's own refresh, and the notices it read, are done.
    test::spinFor(150ms);
    const auto before = source->refreshCount();
    // Puts a notice into the session's own event stream, the way a real device change would
    // arrive.
    source->camera()->events()->yield({Event::DeviceConnected{}});
    ASSERT_TRUE(test::spinUntil([&] { return source->refreshCount() > before; }, 2s));
    // A camera put in place while started is read the same way.
    source->replaceCamera();
    // Read after the replacement, so a refresh made by the replacement itself does not satisfy the
    // wait below. The camera is fetched again too, because the notice has to go into the new
    // session's stream.
    const auto replaced = source->refreshCount();
    source->camera()->events()->yield({Event::DeviceConnected{}});
    ASSERT_TRUE(test::spinUntil([&] { return source->refreshCount() > replaced; }, 2s));
    source->stop();
    // A refresh a notice scheduled while started may still be on its way.
    test::spinFor(150ms);
    const auto stopped = source->refreshCount();
    source->camera()->events()->yield({Event::DeviceConnected{}});
    // Four times the 50 ms interval, so a notice that was still being read would have led to a
    // refresh.
    test::spinFor(200ms);
    EXPECT_EQ(source->refreshCount(), stopped);
}

// A USB camera behind V4L2, served by the fake device: what the platform
// lists and opens is that camera alone.
class AVFModelCameraLockTest : public ::testing::Test {
protected:
    // Serves as the source's catalog and as the session's device provider and discovery, so both
    // sides see the same camera under the same id and an attach by id can succeed.
    struct OneCamera : CaptureDeviceCatalog, brellow::DeviceProvider, brellow::DeviceDiscoveryBackend {
        // One YUYV format of 640x360, fixed at 30 frames a second.
        V4L2DeviceDescription description{"Desk Cam", "usb-0000:00:14.0-1", "uvcvideo",
                                          {{V4L2_PIX_FMT_YUYV, 640, 360, {{{1, 30}, {1, 30}}}}}};
        // Built from the description, which therefore has to stay declared above it: members are
        // initialised in order of declaration.
        std::shared_ptr<const CaptureDevice> device = captureDeviceFromV4L2(QString::fromUtf8(id), description);
        // Handed to the stream on opening, so a change is meant for the next opening.
        test::FakeV4L2Stream::Faults faults;
        static constexpr const char* id = "usb-Desk_Cam-video-index0";

        std::vector<std::shared_ptr<const CaptureDevice>> videoDevices() override { return {device}; }
        std::vector<std::shared_ptr<const CaptureDevice>> audioDevices() override { return {}; }
        const brellow::DeviceDiscoveryBackend& discovery() const override { return *this; }
        // The session's view of the list, told apart from the source's by being const; it returns
        // the session's own device type.
        std::vector<brellow::DiscoveredVideoDevice> videoDevices() const override {
            return {{brellow::deviceInfoFromV4L2(id, description), brellow::videoFormatsFromV4L2(description)}};
        }
        std::vector<brellow::CaptureDeviceInfo> audioDevices() const override { return {}; }
        // Makes a new device and stream on every call and ignores which one is asked for. A YUYV
        // pixel takes two bytes, so a frame is 640 * 360 * 2 = 460800 bytes.
        std::variant<std::shared_ptr<brellow::VideoDevice>, std::string> openVideo(const brellow::CaptureDeviceInfo&) override {
            return std::shared_ptr<brellow::VideoDevice>(std::make_shared<brellow::V4L2VideoDevice>(
                discovery().videoDevices().front(), std::make_unique<test::FakeV4L2Stream>(640 * 360 * 2, faults)));
        }
        // The string alternative is the failure; this platform has no sound side.
        std::variant<std::shared_ptr<brellow::AudioDevice>, std::string> openAudio(const brellow::CaptureDeviceInfo&) override {
            return std::string("no microphones");
        }
    };

    void SetUp() override {
        AVFModel::Environment environment;
        environment.catalog = camera;
        // The lambda holds its own reference to the camera, so a session made later still has its
        // provider.
        environment.makeCamera = [camera = camera] {
            return std::make_shared<brellow::CaptureSession>(camera, std::make_shared<brellow::CoreAudioAudioFormatSource>(),
                                                             false);
        };
        environment.rates = std::make_shared<ScriptedRates>();
        environment.captureQueue = videoCaptureQueue();
        source = AVFModel::make(std::move(environment));
        engine = std::make_shared<WatchedEngine>(model);
        engine->setSource(source);
        source->setRecordingModel(engine);
    }
    void TearDown() override {
        source.reset();
        videoCaptureQueue()->sync([] {});
    }
    std::size_t eventsOf(NDICaptureEvent::Kind kind) const {
        return std::count_if(engine->events.begin(), engine->events.end(),
                             [&](const auto& e) { return e.kind == kind && e.uniqueId == OneCamera::id; });
    }

    std::shared_ptr<OneCamera> camera = std::make_shared<OneCamera>();
    RecordingModel model;
    std::shared_ptr<WatchedEngine> engine;
    std::shared_ptr<AVFModel> source;
};

// The camera's settings are held by another application (its record
// priority): the switch to it fails and is told, as a refused lock is.
TEST_F(AVFModelCameraLockTest, ACameraWhoseSettingsAnotherApplicationHoldsIsNotSwitchedTo) {
    // The refusal comes first and the free camera second, which also shows that a failed switch
    // does not spoil a later one. EBUSY is what V4L2 answers when another handle holds the higher
    // priority.
    for (const int held : {EBUSY, 0}) {
        SCOPED_TRACE(held);
        camera->faults.setPriorityError = held;
        // Comes after the fault is set: the new session has to open the device again, and the
        // opening is where the fault is passed in.
        source->replaceCamera();
        source->refreshCaptureDevices(true);
        const auto found = source->discoveredVideoDevice({CaptureFramework::avFoundation, OneCamera::id, false, {}});
        ASSERT_TRUE(found);
        // The refresh may have tried the camera already; clearing leaves the events of the update
        // below.
        engine->events.clear();
        const auto result = source->updateVideoDevice(*found, {{640, 360}, std::nullopt}, true);
        if (held) {
            ASSERT_TRUE(std::holds_alternative<CaptureDeviceError>(result));
            EXPECT_EQ(std::get<CaptureDeviceError>(result), CaptureDeviceError::failedToChangeDevice);
            EXPECT_EQ(eventsOf(NDICaptureEvent::Kind::videoSwitchFailed), 1u);
            // A failed switch must not be announced as a success beside the failure.
            EXPECT_EQ(eventsOf(NDICaptureEvent::Kind::videoSwitched), 0u);
        } else {
            ASSERT_TRUE(std::holds_alternative<CaptureVideoDeviceUpdate>(result));
            EXPECT_EQ(eventsOf(NDICaptureEvent::Kind::videoSwitched), 1u);
        }
    }
}

// One case: what is asked for, then the rate and depth that should come out. An empty request or
// fallback means that the step is skipped.
struct AudioChoice {
    const char* name;
    std::optional<AudioFormat> requested;
    std::optional<double> fallback;
    RecordingAudioCodec codec;
    double rate;
    BitDepth depth;
};

TEST(AVFAudioFormatChoiceTest, RequestThenRateThenFallbackThenTheCodecsPreferredFormat) {
    // The last member lists the codecs a format is preferred for. 96000 appears twice, with the
    // preferred 24-bit format first, so a choice by rate alone and an exact request lead to
    // different entries.
    const std::vector<AVFAudioDeviceFormat> formats = {
        {{}, {44100}, {32, true}, {}},
        {{}, {48000}, {32, true}, {RecordingAudioCodec::aac}},
        {{}, {96000}, {24, false}, {RecordingAudioCodec::linearPCM}},
        {{}, {96000}, {16, false}, {}},
    };
    // The exact request wins even though AAC prefers another format. 48000 at 24 bits is not
    // offered, so its rate is kept and the depth becomes 32-bit float. A fallback of 96000 is
    // dropped for AAC, which goes to its preferred 48000, but is taken for PCM. 16000 is not on
    // the device and leads to the preferred format too.
    const std::vector<AudioChoice> cases = {
        {"exact request", AudioFormat{{96000}, {16, false}}, std::nullopt, RecordingAudioCodec::aac, 96000, {16, false}},
        {"rate of the request", AudioFormat{{48000}, {24, false}}, std::nullopt, RecordingAudioCodec::aac, 48000, {32, true}},
        {"fallback outside the codec's rates", std::nullopt, 96000, RecordingAudioCodec::aac, 48000, {32, true}},
        {"fallback inside the codec's rates", std::nullopt, 96000, RecordingAudioCodec::linearPCM, 96000, {24, false}},
        {"fallback the device lacks", std::nullopt, 16000, RecordingAudioCodec::aac, 48000, {32, true}},
    };
    for (const auto& c : cases) {
        const auto chosen = AVFModel::chooseAudioFormat(formats, c.requested, c.fallback, c.codec);
        ASSERT_TRUE(chosen) << c.name;
        EXPECT_EQ(chosen->sampleRate.rawValue, c.rate) << c.name;
        EXPECT_EQ(chosen->bitDepth, c.depth) << c.name;
    }
    // With no request, no fallback and no format marked for the codec the answer is empty; the one
    // format on offer is not taken by default.
    EXPECT_FALSE(AVFModel::chooseAudioFormat({{{}, {44100}, {16, false}, {}}}, std::nullopt, std::nullopt,
                                             RecordingAudioCodec::aac));
}

} // namespace
} // namespace kestrin
