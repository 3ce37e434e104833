#include "models/capture/ndi/NDIModel.h"

#include "support/CaptureResults.h"
#include "support/FakeNdiSender.h"
#include "support/LogLines.h"
#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace ndi_model_test {
namespace {

using namespace std::chrono_literals;
using test::FakeNdiApi;
using test::FakeNdiEngine;
using test::errorOf;
using test::VirtualClock;
using Kind = NDICaptureEvent::Kind;

RecordingFrameworkDevice ndiDevice(const QString& name) { return RecordingFrameworkDevice{NDISource{name, name, {}}}; }
VideoCaptureDevice storedVideo(const QString& name) { return {CaptureFramework::ndi, name, false, {}}; }
AudioCaptureDevice storedAudio(const QString& name) { return {CaptureFramework::ndi, name, true, {QString(), 0}}; }
AudioDeviceRequest channels(int count) { return AudioDeviceRequest{std::nullopt, {}, AudioCaptureDeviceOptions{QString(), count}}; }

class NDIModelTest : public ::testing::Test {
protected:
    std::shared_ptr<VirtualClock> clock = VirtualClock::make();
    std::shared_ptr<FakeNdiApi> api = std::make_shared<FakeNdiApi>();
    std::shared_ptr<FakeNdiEngine> engine = std::make_shared<FakeNdiEngine>();
    bool access = true;
    std::shared_ptr<NDIModel> model;

    void SetUp() override {
        api->sender("A").sampleRate = 48000;
        api->sender("B").sampleRate = 44100;
        model = NDIModel::make(api, clock->queues(), [this] { return access; });
        ASSERT_TRUE(model);
        model->setRecordingModel(engine);
        model->start();
        clock->runDue();
    }
    void TearDown() override {
        model.reset();
        EXPECT_EQ(api->instancesAliveAtDestroy(), 0);
    }

    // The next poll of the discovery, and whatever follows from it now.
    void nextPoll() { clock->advanceBy(NDIDiscovery::pollInterval); }
    std::vector<QString> visibleVideoNames() const {
        std::vector<QString> names;
        if (engine->videoDeviceLists.empty()) return names;
        for (const auto& d : engine->videoDeviceLists.back()) names.push_back(d.name);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(NDIModelMake, TheSourceExistsOnlyWithALibraryThatInitialises) {
    auto clock = VirtualClock::make();
    EXPECT_FALSE(NDIModel::make(nullptr, clock->queues(), [] { return true; }));
    auto refusing = std::make_shared<FakeNdiApi>();
    refusing->initializeResult = false;
    EXPECT_FALSE(NDIModel::make(refusing, clock->queues(), [] { return true; }));
    EXPECT_EQ(refusing->destroyCalls(), 0);

    auto api = std::make_shared<FakeNdiApi>();
    auto model = NDIModel::make(api, clock->queues(), [] { return true; });
    ASSERT_TRUE(model);
    EXPECT_EQ(api->initializeCalls(), 1);
    model.reset();
    EXPECT_EQ(api->destroyCalls(), 1);
}

TEST_F(NDIModelTest, VisibleSendersArePublishedAsVideoAndAudioDevices) {
    EXPECT_EQ(visibleVideoNames(), (std::vector<QString>{"A", "B"}));
    ASSERT_FALSE(engine->audioDeviceLists.empty());
    const auto& video = engine->videoDeviceLists.back().front();
    EXPECT_EQ(video.device, (VideoCaptureDevice{CaptureFramework::ndi, video.name, false, {}}));
    EXPECT_TRUE(video.subtitle.isEmpty());
    EXPECT_FALSE(video.resolutions);
    EXPECT_FALSE(video.formats);
    EXPECT_TRUE(video.allowsExternalFormatChanges);
    EXPECT_TRUE(video.connections.isEmpty());
    const auto& audio = engine->audioDeviceLists.back().front();
    EXPECT_EQ(audio.device, (AudioCaptureDevice{CaptureFramework::ndi, audio.name, true, {QString(), 0}}));
    EXPECT_FALSE(audio.supportsFormats);
    EXPECT_FALSE(audio.sampleRates);
    EXPECT_EQ(audio.selectableChannelCounts,
              (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 24, 32, 48, 64, 96, 128, 192, 256}));

    api->remove("B");
    nextPoll();
    EXPECT_EQ(visibleVideoNames(), (std::vector<QString>{"A"}));
    EXPECT_EQ(engine->audioDeviceLists.back().size(), 1u);
    EXPECT_FALSE(model->discoveredVideoDevice(storedVideo("B")));
    ASSERT_TRUE(model->discoveredVideoDevice(storedVideo("A")));
    EXPECT_EQ(*model->discoveredVideoDevice(storedVideo("A")), ndiDevice("A"));
    EXPECT_EQ(*model->discoveredAudioDevice(storedAudio("A")), ndiDevice("A"));
    // Another framework's selection is never this source's, whatever its name.
    EXPECT_FALSE(model->discoveredVideoDevice(VideoCaptureDevice{CaptureFramework::avFoundation, "A", false, {}}));
    EXPECT_FALSE(model->discoveredAudioDevice(AudioCaptureDevice{CaptureFramework::blackmagic, "A", true, {}}));
}

TEST_F(NDIModelTest, SenderNamesAreEscapedInTheLog) {
    api->sender("Evil\nName [NDI] Found an NDI Source: forged");
    nextPoll();
    api->remove("Evil\nName [NDI] Found an NDI Source: forged");
    nextPoll();
    const auto lines = test::appLines();
    EXPECT_TRUE(test::lastLineEndingWith(lines, "Found an NDI Source: Evil\\nName [NDI] Found an NDI Source: forged"));
    EXPECT_TRUE(test::lastLineEndingWith(lines, "Lost an NDI Source: Evil\\nName [NDI] Found an NDI Source: forged"));
    // The line feed inside the name never starts a line of its own.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Name [NDI]", 0) == 0; }));
}

TEST_F(NDIModelTest, WithoutCameraAndMicrophoneAccessNothingIsDiscoveredOrTakenIn) {
    model->stop();
    access = false;
    const int listings = api->listings();
    model->start();
    clock->advanceBy(30s);
    EXPECT_EQ(api->listings(), listings);

    // Access withdrawn while discovery runs: the news is ignored.
    access = true;
    model->start();
    clock->runDue();
    const auto published = engine->videoDeviceLists.size();
    access = false;
    api->sender("C");
    nextPoll();
    EXPECT_EQ(engine->videoDeviceLists.size(), published);
    EXPECT_FALSE(model->discoveredVideoDevice(storedVideo("C")));
}

TEST_F(NDIModelTest, OneSenderForVideoAndAudioIsServedByOneReceiver) {
    ASSERT_FALSE(errorOf(model->updateVideoDevice(ndiDevice("A"), {}, false)));
    const auto result = model->updateAudioDevice(ndiDevice("A"), channels(2), false);
    ASSERT_FALSE(errorOf(result));
    const auto& update = std::get<CaptureAudioDeviceUpdate>(result);
    EXPECT_EQ(update.device, ndiDevice("A"));
    EXPECT_FALSE(update.format);
    EXPECT_EQ(update.options, (AudioCaptureDeviceOptions{QString(), 2}));
    EXPECT_FALSE(model->audioReceiver());
    const auto receiver = model->videoReceiver();
    ASSERT_TRUE(receiver);
    EXPECT_EQ(receiver->observing(), NDIObserves::audioVideo);
    EXPECT_EQ(receiver->audioChannelCount(), 2);
    EXPECT_TRUE(model->hasActiveAudioDevice());
    // Selecting the audio of the running video sender is no switch of its own.
    EXPECT_EQ(engine->events, (std::vector<NDICaptureEvent>{{Kind::videoSwitched, "A", "A", false}}));

    clock->advanceBy(100ms);
    EXPECT_GE(engine->videoBuffers.size(), 3u);
    ASSERT_GE(engine->audioBuffers.size(), 3u);
    EXPECT_EQ(engine->audioBuffers.back()->format->sampleRate, 48000);

    model->deselectAudioDevice();
    EXPECT_EQ(model->videoReceiver(), receiver);
    EXPECT_EQ(receiver->observing(), NDIObserves::video);
    EXPECT_TRUE(receiver->isCapturing());
    EXPECT_FALSE(model->hasActiveAudioDevice());
}

TEST_F(NDIModelTest, DeselectingTheSharedVideoFirstMovesAudioToAReceiverOfItsOwn) {
    model->updateVideoDevice(ndiDevice("A"), {}, false);
    model->updateAudioDevice(ndiDevice("A"), channels(6), false);
    const auto shared = model->videoReceiver();
    model->deselectVideoDevice();
    EXPECT_FALSE(model->videoReceiver());
    EXPECT_FALSE(shared->isConnected());
    EXPECT_FALSE(model->videoSource());
    const auto audio = model->audioReceiver();
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->observing(), NDIObserves::audio);
    EXPECT_EQ(audio->audioChannelCount(), 6);
    EXPECT_TRUE(audio->isCapturing());
    EXPECT_EQ(api->receiversMade().back().receiverName, "Kestrin NDI Audio Receiver");

    const auto before = engine->audioBuffers.size();
    clock->advanceBy(50ms);
    EXPECT_GT(engine->audioBuffers.size(), before);
    EXPECT_EQ(engine->audioBuffers.back()->format->channelsPerFrame, 6u);
}

TEST_F(NDIModelTest, MovingVideoOntoAndOffTheAudioSenderRearrangesTheReceivers) {
    model->updateVideoDevice(ndiDevice("A"), {}, false);
    model->updateAudioDevice(ndiDevice("B"), channels(1), false);
    ASSERT_TRUE(model->audioReceiver());
    EXPECT_EQ(model->videoReceiver()->observing(), NDIObserves::video);
    EXPECT_EQ(model->audioReceiver()->observing(), NDIObserves::audio);
    EXPECT_EQ(api->receiversMade().front().receiverName, "Kestrin NDI Video Receiver");

    // Video onto B: its receiver carries B's audio, the audio receiver goes.
    const auto audioReceiver = model->audioReceiver();
    model->updateVideoDevice(ndiDevice("B"), {}, false);
    EXPECT_FALSE(model->audioReceiver());
    EXPECT_FALSE(audioReceiver->isConnected());
    EXPECT_EQ(model->videoReceiver()->observing(), NDIObserves::audioVideo);

    // Back to A: B's audio needs its own receiver again, with its options.
    model->updateVideoDevice(ndiDevice("A"), {}, false);
    ASSERT_TRUE(model->audioReceiver());
    EXPECT_EQ(model->audioReceiver()->source().uniqueId, "B");
    EXPECT_EQ(model->audioReceiver()->audioChannelCount(), 1);
    EXPECT_TRUE(model->audioReceiver()->isCapturing());
    EXPECT_EQ(model->videoReceiver()->observing(), NDIObserves::video);
    EXPECT_EQ(api->liveReceivers(), 2);

    clock->advanceBy(100ms);
    ASSERT_FALSE(engine->audioBuffers.empty());
    EXPECT_EQ(engine->audioBuffers.back()->format->channelsPerFrame, 1u);
}

TEST_F(NDIModelTest, SelectionErrors) {
    model->updateVideoDevice(ndiDevice("A"), {}, false);
    model->updateAudioDevice(ndiDevice("B"), channels(0), false);
    engine->events.clear();
    const auto video = model->videoReceiver();
    const auto audio = model->audioReceiver();

    EXPECT_EQ(errorOf(model->updateVideoDevice(ndiDevice("A"), {}, false)), CaptureDeviceError::deviceAlreadySelected);
    EXPECT_EQ(errorOf(model->updateAudioDevice(ndiDevice("B"), {}, false)), CaptureDeviceError::deviceAlreadySelected);
    EXPECT_EQ(model->videoReceiver(), video);
    EXPECT_TRUE(video->isCapturing());

    const RecordingFrameworkDevice camera{std::make_shared<const CaptureDevice>(CaptureDevice{"Cam", "usb-1", {}})};
    EXPECT_EQ(errorOf(model->updateVideoDevice(camera, {}, false)), CaptureDeviceError::invalidFramework);
    EXPECT_EQ(errorOf(model->updateAudioDevice(camera, {}, true)), CaptureDeviceError::invalidFramework);

    // A sender the last poll did not list: no receiver, no event, the selection stays.
    EXPECT_EQ(errorOf(model->updateVideoDevice(ndiDevice("Z"), {}, false)), CaptureDeviceError::failedToChangeDevice);
    EXPECT_EQ(model->videoSource()->uniqueId, "A");
    EXPECT_EQ(errorOf(model->updateAudioDevice(ndiDevice("Z"), {}, false)), CaptureDeviceError::failedToChangeDevice);
    EXPECT_EQ(model->audioSource()->uniqueId, "B");
    EXPECT_TRUE(engine->events.empty());
    // Discovery polls again after the look-ups' pauses, in one chain.
    clock->runDue();
    const int listings = api->listings();
    nextPoll();
    EXPECT_EQ(api->listings(), listings + 1);
}

TEST_F(NDIModelTest, ForcingTheSameSenderRebuildsItsReceiver) {
    model->updateVideoDevice(ndiDevice("A"), {}, false);
    const auto first = model->videoReceiver();
    ASSERT_FALSE(errorOf(model->updateVideoDevice(ndiDevice("A"), {}, true)));
    ASSERT_TRUE(model->videoReceiver());
    EXPECT_NE(model->videoReceiver(), first);
    EXPECT_FALSE(first->isConnected());
    EXPECT_TRUE(model->videoReceiver()->isCapturing());
    EXPECT_EQ(api->liveReceivers(), 1);
    EXPECT_EQ(engine->events.size(), 2u);
}

TEST_F(NDIModelTest, BuffersOfSendersNoLongerSelectedNeverReachTheEngine) {
    model->updateVideoDevice(ndiDevice("A"), {}, false);
    model->updateAudioDevice(ndiDevice("B"), channels(0), false);
    // A receiver the model did not choose (as the timecode input makes) delivers through the model too.
    auto stray = std::get<std::shared_ptr<NDIReceiver>>(model->makeVideoReceiver(NDISource{"B", "B", {}}, NDIObserves::audioVideo));
    stray->setDelegate(std::static_pointer_cast<NDIReceiverDelegate>(model));
    stray->startIfNeeded();
    clock->advanceBy(100ms);
    ASSERT_FALSE(engine->audioBuffers.empty());
    for (const auto& b : engine->audioBuffers) EXPECT_EQ(b->format->sampleRate, 44100); // B's, through its receiver
    const auto videoFromA = engine->videoBuffers.size();
    EXPECT_GE(videoFromA, 3u);
    EXPECT_LE(videoFromA, 4u); // the stray receiver's frames were dropped

    model->deselectVideoDevice();
    model->deselectAudioDevice();
    const auto audioCount = engine->audioBuffers.size();
    clock->advanceBy(100ms);
    EXPECT_EQ(engine->videoBuffers.size(), videoFromA);
    EXPECT_EQ(engine->audioBuffers.size(), audioCount);
    stray->disconnect();
}

struct LossCase {
    const char* name;
    bool video;
    bool recording;
    std::optional<QString> stopError;
    std::vector<NDICaptureEvent> events;
    std::vector<std::string> calls;
};

TEST_F(NDIModelTest, LosingASelectedSenderReportsItAndStopsARecordingOnlyForVideo) {
    const std::vector<LossCase> cases{
        {"video, recording", true, true, std::nullopt, {{Kind::videoRemoved, "", "A", true}},
         {"markPreviewSourceLost", "stopRecordingAutomatically"}},
        {"video, stop fails", true, true, QString("disk gone"), {{Kind::videoRemoved, "", "A", true}},
         {"markPreviewSourceLost", "stopRecordingAutomatically", "reportRecordingStopFailed(disk gone)"}},
        {"video, idle", true, false, std::nullopt, {{Kind::videoRemoved, "", "A", false}}, {"markPreviewSourceLost"}},
        {"audio, recording", false, true, std::nullopt, {{Kind::audioRemoved, "", "A", true}},
         {"resetAudioPreview", "resetAudioFormatSupport"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api->sender("A").listed = true;
        nextPoll();
        if (c.video) {
            engine->selectedVideo = storedVideo("A");
            model->updateVideoDevice(ndiDevice("A"), {}, true);
        } else {
            engine->selectedAudio = storedAudio("A");
            model->updateAudioDevice(ndiDevice("A"), channels(2), true);
        }
        engine->recording = c.recording;
        engine->stopError = c.stopError;
        engine->events.clear();
        engine->calls.clear();
        const auto receiver = c.video ? model->videoReceiver() : model->audioReceiver();

        api->sender("A").listed = false;
        nextPoll();
        EXPECT_EQ(engine->events, c.events);
        EXPECT_EQ(engine->calls, c.calls);
        EXPECT_FALSE(receiver->isConnected());
        if (c.video) {
            EXPECT_FALSE(model->videoSource());
            EXPECT_FALSE(model->videoReceiver());
        } else {
            EXPECT_FALSE(model->audioSource());
            EXPECT_FALSE(model->audioReceiver());
            EXPECT_FALSE(model->hasActiveAudioDevice());
        }
        engine->selectedVideo.reset();
        engine->selectedAudio.reset();
    }
}

TEST_F(NDIModelTest, ASenderFoundAgainMakesTheEngineApplyItsStoredSelection) {
    engine->selectedVideo = storedVideo("A");
    engine->selectedAudio = storedAudio("B");
    model->updateVideoDevice(ndiDevice("A"), {}, false);
    model->updateAudioDevice(ndiDevice("B"), channels(2), false);
    api->sender("A").listed = false;
    api->sender("B").listed = false;
    nextPoll();
    engine->calls.clear();

    api->sender("A").listed = true;
    api->sender("B").listed = true;
    nextPoll();
    EXPECT_EQ(engine->calls, (std::vector<std::string>{"applyVideoCaptureDevice(true, true)",
                                                       "applyAudioCaptureDevice(true, true)"}));
    // A sender nobody selected is only listed.
    engine->calls.clear();
    api->sender("C");
    nextPoll();
    EXPECT_TRUE(engine->calls.empty());
}

TEST_F(NDIModelTest, ReceiversStoppedByTheEngineComeBackWhenTheirSendersAreFoundAgain) {
    engine->selectedVideo = storedVideo("A");
    engine->selectedAudio = storedAudio("B");
    model->updateVideoDevice(ndiDevice("A"), {}, false);
    model->updateAudioDevice(ndiDevice("B"), channels(3), false);
    const auto oldVideo = model->videoReceiver();

    // As on sleep: capture stops, then the model.
    model->stopVideoReceiver();
    model->stopAudioReceiver();
    model->stop();
    EXPECT_FALSE(model->videoReceiver());
    EXPECT_FALSE(model->audioReceiver());
    EXPECT_TRUE(model->videoNeedsResume());
    EXPECT_TRUE(model->audioNeedsResume());
    EXPECT_EQ(api->liveReceivers(), 0);
    EXPECT_EQ(api->liveFinders(), 0);
    EXPECT_EQ(model->videoSource()->uniqueId, "A");

    model->start();
    clock->runDue();
    ASSERT_TRUE(model->videoReceiver());
    ASSERT_TRUE(model->audioReceiver());
    EXPECT_NE(model->videoReceiver(), oldVideo);
    EXPECT_TRUE(model->videoReceiver()->isCapturing());
    EXPECT_EQ(model->videoReceiver()->observing(), NDIObserves::video);
    EXPECT_TRUE(model->audioReceiver()->isCapturing());
    EXPECT_EQ(model->audioReceiver()->audioChannelCount(), 3);
    EXPECT_FALSE(model->videoNeedsResume());
    EXPECT_FALSE(model->audioNeedsResume());
    // Only the stopped receivers are recreated: nothing asks the engine.
    EXPECT_TRUE(engine->calls.empty());
}

TEST_F(NDIModelTest, StoppedSharedReceiverComesBackCarryingTheAudio) {
    engine->selectedVideo = storedVideo("A");
    engine->selectedAudio = storedAudio("A");
    model->updateVideoDevice(ndiDevice("A"), {}, false);
    model->updateAudioDevice(ndiDevice("A"), channels(2), false);
    model->stopVideoReceiver();
    model->stopAudioReceiver();
    model->stop();
    model->start();
    clock->runDue();
    ASSERT_TRUE(model->videoReceiver());
    EXPECT_FALSE(model->audioReceiver());
    EXPECT_EQ(model->videoReceiver()->observing(), NDIObserves::audioVideo);
    EXPECT_EQ(api->liveReceivers(), 1);
}

TEST_F(NDIModelTest, ChannelUpdatesReachWhicheverReceiversExist) {
    EXPECT_FALSE(errorOf(model->updateAudioChannels({QString(), 4}, false)));
    EXPECT_EQ(api->liveReceivers(), 0);

    model->updateVideoDevice(ndiDevice("A"), {}, false);
    model->updateAudioDevice(ndiDevice("B"), channels(2), false);
    // Always a success for the audio sender, with the count and no connection or timecode input.
    const auto answer = model->updateAudioChannels({QStringLiteral("ignored"), 8}, false);
    const auto* update = std::get_if<CaptureAudioChannelsUpdate>(&answer);
    ASSERT_TRUE(update);
    ASSERT_TRUE(update->device.ndi());
    EXPECT_EQ(update->device.ndi()->uniqueId, model->audioSource()->uniqueId);
    EXPECT_EQ(update->audio, (AudioConnectionState{QString(), 8}));
    EXPECT_FALSE(update->timecode);
    EXPECT_EQ(model->videoReceiver()->audioChannelCount(), 8);
    EXPECT_EQ(model->audioReceiver()->audioChannelCount(), 8);
    // The stored options stay: a receiver rebuilt later takes them again.
    model->updateVideoDevice(ndiDevice("B"), {}, false);
    model->updateVideoDevice(ndiDevice("A"), {}, false);
    EXPECT_EQ(model->audioReceiver()->audioChannelCount(), 2);
}

TEST_F(NDIModelTest, ContractAnswers) {
    EXPECT_FALSE(model->enableOnSwitch());
    EXPECT_TRUE(model->replaceOnSwitch());
    EXPECT_EQ(model->videoCaptureClock(), CaptureClock::hostTime);
    EXPECT_EQ(model->audioCaptureClock(), CaptureClock::hostTime);
    RecordingFrameworkModel* source = model.get();
    EXPECT_TRUE(capability<RecordingFrameworkChannels>(source));
    EXPECT_FALSE(capability<RecordingFrameworkFormat>(source));
    EXPECT_FALSE(capability<RecordingFrameworkConnection>(source));
}

// Real queues and the real main thread: receivers, discovery and the capture
// queue on their own threads, for the race checker.
TEST(NDIModelLive, BuffersFlowOverRealQueues) {
    auto api = std::make_shared<FakeNdiApi>();
    api->sender("A");
    api->sender("B").nativeChannels = 4;
    auto engine = std::make_shared<FakeNdiEngine>();
    auto model = NDIModel::make(api, NDIQueues::live(), [] { return true; });
    ASSERT_TRUE(model);
    model->setRecordingModel(engine);
    model->start();
    const auto waitFor = [](const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return model->sources().size() == 2; }));
    ASSERT_FALSE(errorOf(model->updateVideoDevice(ndiDevice("A"), {}, false)));
    ASSERT_FALSE(errorOf(model->updateAudioDevice(ndiDevice("B"), channels(0), false)));
    EXPECT_TRUE(waitFor([&] { return engine->videoBufferCount() >= 3 && engine->audioBufferCount() >= 3; }));
    model->updateAudioChannels({QString(), 2}, false);
    model->deselectVideoDevice();
    model->deselectAudioDevice();
    model->stop();
    model.reset();
    EXPECT_EQ(api->destroyCalls(), 1);
    EXPECT_EQ(api->instancesAliveAtDestroy(), 0);
}

} // namespace
} // namespace ndi_model_test
} // namespace kestrin
