// The capture-card source over the fake card: discovery of inputs and
// formats, device, connection and format choices, the frame gate with dropped
// frames and input format changes, timecode audio, and unplugged cards.
#include "models/capture/decklink/DeckLinkModel.h"

#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"
#include "support/CaptureResults.h"
#include "support/FakeDeckLinkCard.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::FakeDeckLinkCard;
using test::errorOf;

// Records what the source asks of the engine.
class EngineDouble : public DeckLinkRecordingEngine {
public:
    void processVideoSampleBuffer(const VideoSampleBufferRef& buffer) override {
        // A null buffer is not counted, so a count of 1 means one real frame got through the gate.
        if (buffer) frames.fetch_add(1);
    }
    void processAudioSampleBuffer(const AudioSampleBufferRef& buffer) override {
        // Leaving before both the counter and the order entry keeps the two in step: each counted
        // buffer has exactly one "intake" entry.
        if (!buffer) return;
        audioBuffers.fetch_add(1);
        // The timecode readers append to the same vector under this same mutex, so the list shows
        // where the intake stands relative to them.
        const std::lock_guard lock(mutex);
        order.push_back("intake");
    }
    void reportCaptureEvent(const CaptureEvent& event) override {
        const std::lock_guard lock(mutex);
        events.push_back(event);
    }
    void updateVideoCaptureDevices(CaptureFramework, std::vector<DiscoveredVideoDevice> devices) override {
        // Counts calls, not devices, so a second publication of an unchanged list would show up.
        // The fixture's plugAndWait relies on this count to notice that a refresh has finished.
        ++videoPublications;
        videoDevices = std::move(devices);
    }
    void updateAudioCaptureDevices(CaptureFramework, std::vector<DiscoveredAudioDevice> devices) override {
        ++audioPublications;
        audioDevices = std::move(devices);
    }
    void setActiveVideoCaptureDevice(const VideoCaptureDevice& device) override { activeVideo = device; }
    void setActiveAudioCaptureDevice(const AudioCaptureDevice& device) override { activeAudio = device; }
    std::optional<VideoCaptureDevice> videoCaptureDevice() const override { return videoSelection; }
    std::optional<AudioCaptureDevice> audioCaptureDevice() const override { return audioSelection; }
    // Only the request is counted. Nothing is applied and neither flag is kept, so a test sees
    // that the choice was handed back, not what the engine would do with it.
    void applyVideoCaptureDevice(bool, bool) override { ++videoReapplications; }
    void applyAudioCaptureDevice(bool, bool) override { ++audioReapplications; }
    // Appends to the same list as the stop and the preview reset, so a test can check which of
    // them came first.
    void markPreviewSourceLost() override { calls.push_back("markPreviewSourceLost"); }
    bool isRecording() const override { return recording; }
    std::optional<QString> stopRecordingAutomatically() override {
        calls.push_back("stopRecordingAutomatically");
        return std::nullopt;
    }
    void reportRecordingStopFailed(const QString&) override {}
    void resetAudioPreview() override { calls.push_back("resetAudioPreview"); }
    void resetAudioFormatSupport() override {}
    // Only counts. It does not tell the model that the drop is handled, so the gate stays closed
    // until the test itself calls resumeAfterDroppedFrame.
    void handleDroppedFrame() override { ++droppedFrameHandlings; }
    // As with dropped frames, nothing is acknowledged from here. The test has to call
    // acknowledgeFormatChange before frames flow again.
    void handleVideoFormatChange(const VideoFormat& format) override { formatChanges.push_back(format); }

    // Returns copies taken under the lock, so the caller can go on reading the result while
    // further events arrive. The list is never cleared: a count covers the whole test up to that
    // point, not just the last step.
    std::vector<CaptureEvent> eventsOf(CaptureEvent::Kind kind) {
        const std::lock_guard lock(mutex);
        std::vector<CaptureEvent> found;
        std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                     [&](const CaptureEvent& e) { return e.kind == kind; });
        return found;
    }

    // Atomic because the count goes up while capture work runs and the test reads it from its own
    // thread without taking the mutex.
    std::atomic<int> frames{0};
    std::atomic<int> audioBuffers{0};
    // Guards order and events in this class, and also the vectors of each TimecodeReaderDouble,
    // which locks it through its engine reference. It is not recursive, so eventsOf must not be
    // called while a test holds it.
    std::mutex mutex;
    std::vector<std::string> order;
    std::vector<CaptureEvent> events;
    int videoPublications = 0;
    int audioPublications = 0;
    std::vector<DiscoveredVideoDevice> videoDevices;
    std::vector<DiscoveredAudioDevice> audioDevices;
    std::optional<VideoCaptureDevice> activeVideo;
    std::optional<AudioCaptureDevice> activeAudio;
    // Plays the engine's stored choice, which the model reads through videoCaptureDevice(). It
    // stays empty unless a test sets it, and it is separate from activeVideo, which the model
    // writes.
    std::optional<VideoCaptureDevice> videoSelection;
    std::optional<AudioCaptureDevice> audioSelection;
    int videoReapplications = 0;
    int audioReapplications = 0;
    std::vector<std::string> calls;
    // Set by a test to pretend that a recording is running. The removal event carries this state,
    // and the automatic stop is expected when it is true.
    bool recording = false;
    int droppedFrameHandlings = 0;
    std::vector<VideoFormat> formatChanges;
};

// A timecode reader that signs the engine's order list with its name and keeps what it was given.
// Sharing that list with the intake is what makes the order between the two checkable.
class TimecodeReaderDouble : public AudioCaptureProcessor {
public:
    // Tests that check the order among several readers pass distinct names. With the default, two
    // readers leave the same entry and can be told apart only by their own vectors.
    explicit TimecodeReaderDouble(EngineDouble& engine, std::string name = "timecode")
        : engine_(engine), name_(std::move(name)) {}
    void receiveAudio(const AudioSampleBufferRef& buffer) override {
        // One lock covers the shared order list and this reader's own vectors, so an entry and its
        // buffer appear together.
        const std::lock_guard lock(engine_.mutex);
        engine_.order.push_back(name_);
        // Kept before the timecode is looked at, so a buffer without one still counts as heard:
        // buffers grows by one while timecodes stays as it was.
        buffers.push_back(buffer);
        if (buffer && buffer->timecode) {
            // Copied field by field into the card's own timecode type, so a test can compare the
            // result directly with the value it passed to sendAudio.
            const auto& t = *buffer->timecode;
            timecodes.push_back(decklink::Timecode{t.hours, t.minutes, t.seconds, t.frames, t.dropFrame});
        }
    }
    std::vector<decklink::Timecode> timecodes;
    std::vector<AudioSampleBufferRef> buffers;

private:
    // A plain reference, so the engine has to outlive the reader. In the fixture the engine is a
    // member and the readers are created inside the test bodies.
    EngineDouble& engine_;
    const std::string name_;
};

// Builds the card that the tests share. They name the expected format by its index in these two
// lists, so inserting or reordering an entry changes what many assertions mean. The first two
// modes have the same size and rate and differ only in subtype, which is what makes the preference
// between them visible.
std::shared_ptr<FakeDeckLinkCard> makeCard(std::int32_t id, const QString& name) {
    auto card = std::make_shared<FakeDeckLinkCard>(id, name);
    card->videoModes = {
        FakeDeckLinkCard::mode(1920, 1080, "v210", 1001, 30000, QStringLiteral("1080p29.97 10-bit")),
        FakeDeckLinkCard::mode(1920, 1080, "2vuy", 1001, 30000, QStringLiteral("1080p29.97")),
        FakeDeckLinkCard::mode(1280, 720, "2vuy", 1, 60, QStringLiteral("720p60")),
        FakeDeckLinkCard::mode(1280, 720, "2vuy", 0, 60),    // no usable duration
        FakeDeckLinkCard::mode(3840, 2160, "xxxx", 1, 25), // a subtype nobody records
    };
    // By index: 0 and 1 are 16-bit stereo, 2 and 3 are 24-bit stereo, 4 and 5 are 24-bit with
    // eight channels, each pair at 48000 and then 96000. No entry has six channels, which is why
    // the tests ask for 6 when they want a refusal.
    card->audioFormats = {
        FakeDeckLinkCard::audio(48000, 16, 2), FakeDeckLinkCard::audio(96000, 16, 2), FakeDeckLinkCard::audio(48000, 24, 2),
        FakeDeckLinkCard::audio(96000, 24, 2), FakeDeckLinkCard::audio(48000, 24, 8), FakeDeckLinkCard::audio(96000, 24, 8),
    };
    return card;
}

// Wires a model to the fake card interface, two real serial queues and the engine double. Work
// crosses threads: card callbacks run through the capture queue, readers on the timecode queue,
// and reports to the engine are posted to the main queue, so a test has to drain or spin before it
// looks at a result.
class DeckLinkModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeckLinkModel::Environment environment;
        environment.api = api;
        environment.captureQueue = captureQueue;
        environment.timecodeQueue = timecodeQueue;
        // Reads the flag at the time of the call rather than copying it, so a test can withdraw
        // access after SetUp has already run.
        environment.accessAuthorized = [this] { return accessGranted; };
        environment.postToMain = [](std::function<void()> work) { postToMain(std::move(work)); };
        model = DeckLinkModel::make(std::move(environment));
        // The engine is attached before any test calls start(), so the first publication of
        // devices already has a receiver.
        model->setRecordingModel(engine);
    }
    void TearDown() override {
        // The order matters. Capture work can hand audio on to the timecode queue, so the capture
        // queue is emptied first. The short spin at the end then lets work already posted to the
        // main queue run while the fixture's members still exist.
        captureQueue->sync([] {});
        timecodeQueue->sync([] {});
        test::spinFor(10ms);
    }
    // Plugs the card and waits for the refresh it starts.
    void plugAndWait(const std::shared_ptr<FakeDeckLinkCard>& card) {
        // Taken before the plug, so the refresh cannot slip in ahead of the baseline. The two
        // counts are added because a card without video modes may publish audio alone, and waiting
        // for video would then time out.
        const int before = engine->videoPublications + engine->audioPublications;
        api->browser->plug(card);
        // A fatal assertion ends only this helper. The calling test is marked as failed but
        // carries on with its next statement.
        ASSERT_TRUE(test::spinUntil([&] { return engine->videoPublications + engine->audioPublications > before; }, 5s));
    }
    RecordingFrameworkDevice device(const std::shared_ptr<FakeDeckLinkCard>& card) { return model->frameworkDevice(card); }
    // A timecode reader of the card's stereo audio.
    void observe(const std::shared_ptr<FakeDeckLinkCard>& card, const std::shared_ptr<AudioCaptureProcessor>& reader) {
        // No connection is named and two channels are asked for, which the shared card can
        // deliver, so this start is expected to succeed wherever it is used.
        const auto result = model->observeDeckLinkTimecodeAudio(device(card), reader, AudioCaptureDeviceOptions{{}, 2});
        ASSERT_TRUE(std::holds_alternative<DeckLinkTimecodeObservation>(result));
    }
    // An empty task on a serial queue returns only after everything queued before it has run. It
    // covers the capture queue alone: a test that checks readers must also sync the timecode
    // queue, and one that checks work posted to the main queue must spin.
    void drain() { captureQueue->sync([] {}); }
    // A card the recording may use (7) and one read for timecode alone (8), both plugged.
    std::pair<std::shared_ptr<FakeDeckLinkCard>, std::shared_ptr<FakeDeckLinkCard>> startWithTwoCards() {
        // The model is started before anything is plugged, and each card is waited for in turn, so
        // each arrival has led to a publication before the test begins.
        model->start();
        auto card = makeCard(7, QStringLiteral("Card"));
        auto timecodeOnly = makeCard(8, QStringLiteral("Timecode card"));
        plugAndWait(card);
        plugAndWait(timecodeOnly);
        return {card, timecodeOnly};
    }

    // Members are destroyed in reverse order of declaration, so the model goes first and the
    // engine, the queues and the card interface are still there while the fixture lets go of it.
    std::shared_ptr<test::FakeDeckLinkApi> api = std::make_shared<test::FakeDeckLinkApi>();
    std::shared_ptr<SerialQueue> captureQueue = SerialQueue::make("test.decklink.capture");
    std::shared_ptr<SerialQueue> timecodeQueue = SerialQueue::make("test.decklink.timecode");
    bool accessGranted = true;
    std::shared_ptr<EngineDouble> engine = std::make_shared<EngineDouble>();
    std::shared_ptr<DeckLinkModel> model;
};

TEST_F(DeckLinkModelTest, DiscoveryListsTheCardsInputsAndUsableFormats) {
    model->start();
    auto card = makeCard(42, QStringLiteral("Card One"));
    plugAndWait(card);

    ASSERT_EQ(model->videoCaptureDevices().size(), 1u);
    const auto& video = model->videoCaptureDevices().front().formats;
    // The mode without a duration and the unknown subtype are not listed.
    ASSERT_EQ(video.size(), 3u);
    // Finds the listed entry that belongs to one of the card's modes and returns its mark. It is
    // meant for listed modes only: indexes 0 to 2, not the two that discovery leaves out.
    const auto preferred = [&](const decklink::VideoFormatRef& format) {
        return std::find_if(video.begin(), video.end(), [&](const auto& f) { return f.format == format; })->isPreferred;
    };
    EXPECT_FALSE(preferred(card->videoModes[0])) << "v210 is listed but 2vuy comes first";
    EXPECT_TRUE(preferred(card->videoModes[1]));
    // The only usable 1280x720 mode at 60 frames has no rival, so it is preferred in its own
    // group. The mark is given per size and rate, not once per card.
    EXPECT_TRUE(preferred(card->videoModes[2]));
    // The frame duration is kept as the exact fraction 1001/30000 rather than a rounded 29.97, so
    // it can be compared for equality.
    EXPECT_EQ(video.front().frameRateRanges.front().minDuration, (MediaTime{1001, 30000}));

    ASSERT_EQ(engine->videoDevices.size(), 1u);
    EXPECT_EQ(engine->videoDevices.front().device.uniqueId, QStringLiteral("42"));
    EXPECT_EQ(engine->videoDevices.front().device.framework, CaptureFramework::blackmagic);
    EXPECT_EQ(engine->videoDevices.front().name, QStringLiteral("Card One"));

    // Audio: the deepest formats first; per channel count AAC marks 48 kHz, PCM 96 kHz.
    const auto& audio = model->audioCaptureDevices().front().formats;
    // Nothing is filtered out of the six audio formats. They are only reordered: the card lists
    // 16-bit first, yet the front entry is 24-bit.
    ASSERT_EQ(audio.size(), 6u);
    EXPECT_EQ(audio.front().bitDepth.depth, 24);
    // A format that is not listed gives an empty set as well, so the check below that the 16-bit
    // entry has no codec depends on the count of six above to show that the entry is there.
    const auto codecs = [&](double rate, std::int64_t depth, std::uint32_t channels) {
        for (const auto& f : audio) {
            if (f.sampleRate.rawValue == rate && f.bitDepth.depth == depth && f.audioChannels == channels)
                return f.isPreferredForCodecs;
        }
        return std::set<RecordingAudioCodec>{};
    };
    EXPECT_EQ(codecs(48000, 24, 2), std::set{RecordingAudioCodec::aac});
    EXPECT_EQ(codecs(96000, 24, 2), std::set{RecordingAudioCodec::linearPCM});
    // Eight channels form a group of their own, so 48000 is marked for AAC a second time although
    // the stereo entry already has that mark.
    EXPECT_EQ(codecs(48000, 24, 8), std::set{RecordingAudioCodec::aac});
    // The rate would suit AAC, but the 24-bit stereo entry at the same rate takes the mark, so the
    // shallower format gets none.
    EXPECT_TRUE(codecs(48000, 16, 2).empty());
    ASSERT_EQ(engine->audioDevices.size(), 1u);
    // Embedded audio is offered once per video connector.
    EXPECT_EQ(engine->audioDevices.front().connections,
              (QStringList{QStringLiteral("AES/EBU"), QStringLiteral("SDI (Embedded)"), QStringLiteral("HDMI (Embedded)")}));

    // A refresh with the same cards changes nothing and publishes nothing.
    const int published = engine->videoPublications;
    // The same card is still plugged, so the refresh finds the list it already has. The count is
    // compared rather than the list, because publishing an identical list would leave the list
    // itself looking right.
    model->refreshCaptureDevices(false);
    EXPECT_EQ(engine->videoPublications, published);
}

TEST_F(DeckLinkModelTest, WithoutCameraAndMicrophoneAccessNoCardIsListed) {
    accessGranted = false;
    // Plugged before the start, so there is a card to find and an empty list can only come from
    // the denied access.
    api->browser->plug(makeCard(1, QStringLiteral("Card")));
    model->start();
    // A refresh asked for explicitly must not get around the denial either. The browser is not
    // even started, which is a stronger result than an empty list.
    model->refreshCaptureDevices(true);
    EXPECT_FALSE(api->browser->started());
    EXPECT_TRUE(model->videoCaptureDevices().empty());
    EXPECT_EQ(engine->videoPublications, 0);
}

// A format's lines in the device log; the sample rate in its shortest
// floating-point form, with ".0" on a whole number.
TEST(DeckLinkFormatSummary, VideoAndAudioLines) {
    decklink::VideoFormatDescription video;
    video.mediaSubtype = decklink::subtype("2vuy");
    video.width = 1920;
    video.height = 1080;
    // The name was left unset, and the summary puts "Unknown" in its place rather than dropping
    // the line.
    EXPECT_EQ(DeckLinkModel::deckLinkSummary(video),
              QStringLiteral("Name: Unknown\nMedia subtype: 2vuy\nDimensions: 1920x1080"));
    // The value 0.1 shows that the shortest text is used instead of a long binary expansion, and
    // 48000 shows the added ".0". The empty rate stands for a format without a stream description.
    const struct {
        std::optional<double> rate;
        const char* text;
    } cases[] = {{48000, "48000.0"}, {47999.99, "47999.99"}, {0.1, "0.1"}, {std::nullopt, "0.0"}};
    for (const auto& c : cases) {
        decklink::AudioFormatDescription audio;
        audio.formatName = QStringLiteral("8 ch 24-bit");
        audio.layoutChannelCount = 8;
        // Without a rate the stream is left out altogether, so the rate and the depth both fall
        // back to zero. The channel count still reads 8 because it comes from the layout, not from
        // the stream.
        if (c.rate) {
            decklink::AudioStreamDescription stream;
            stream.sampleRate = *c.rate;
            stream.bitsPerChannel = 24;
            audio.stream = stream;
        }
        EXPECT_EQ(DeckLinkModel::deckLinkSummary(audio).toStdString(),
                  std::string("Name: 8 ch 24-bit\nMedia subtype: lpcm\nChannels: 8\nSample Rate: ") + c.text +
                      "\nBit Depth: " + (c.rate ? "24" : "0"));
    }
}

TEST(DeckLinkPlatform, ThePlatformReachesNoCardAndSaysSoOnce) {
    const auto api = decklink::DeckLinkApi::platform();
    // The platform's interface hands out no browser, and the model below has to cope with that
    // null result.
    EXPECT_EQ(api->makeBrowser(decklink::ioDirectionCapture), nullptr);
    DeckLinkModel::Environment environment;
    // Only the interface, the access check and the main-queue hook are supplied. The two queues
    // stay unset, since no card will ever deliver anything.
    environment.api = api;
    environment.accessAuthorized = [] { return true; };
    environment.postToMain = [](std::function<void()> work) { postToMain(std::move(work)); };
    auto model = DeckLinkModel::make(std::move(environment));
    auto engine = std::make_shared<EngineDouble>();
    model->setRecordingModel(engine);
    model->start();
    // Access is granted and both start and an explicit refresh run, so there are two occasions to
    // write the message. The count of exactly one below shows that the second stays silent.
    model->refreshCaptureDevices(true);
    EXPECT_FALSE(model->available());
    EXPECT_TRUE(model->videoCaptureDevices().empty());
    EXPECT_EQ(engine->videoPublications + engine->audioPublications, 0) << "an empty card group would be shown";
    const auto lines = test::appLines();
    const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("DeckLink capture not available") != std::string::npos;
    });
    EXPECT_EQ(said, 1);
}

TEST_F(DeckLinkModelTest, SelectingACardAppliesTheFormatAndStartsCapture) {
    model->start();
    auto card = makeCard(7, QStringLiteral("Card"));
    plugAndWait(card);
    // The shortest, longest and current durations are all 1001/30000 of a second, about 29.97
    // frames per second, so only the card's 1080 modes can match.
    const FrameRate rate{{MediaTime{1001, 30000}, MediaTime{1001, 30000}, {}}, MediaTime{1001, 30000}, MediaTime{1001, 30000}};
    const auto result = model->updateVideoDevice(device(card), VideoFormat{{1920, 1080}, rate}, false);
    const auto* update = std::get_if<CaptureVideoDeviceUpdate>(&result);
    ASSERT_TRUE(update);
    // Modes 0 and 1 both have this size and rate. The 2vuy one is chosen although v210 stands
    // first on the card, in line with the preference set during discovery.
    EXPECT_EQ(card->captureActiveVideoFormatDescription(), card->videoModes[1]);
    EXPECT_EQ(update->connection, QStringLiteral("SDI"));
    EXPECT_TRUE(card->captureActive());
    EXPECT_EQ(engine->eventsOf(CaptureEvent::Kind::cameraSwitched).size(), 1u);
    // The same card again is nothing to do; a size the card lacks falls back to 1280 x 720.
    EXPECT_EQ(std::get<CaptureDeviceError>(model->updateVideoDevice(device(card), VideoFormat{{1920, 1080}, rate}, false)),
              CaptureDeviceError::deviceAlreadySelected);
    // The card has no 640x480 mode, and the request leaves the rate open. The answer is still a
    // successful update, with the card in mode 2, the only 1280x720 mode with a usable duration.
    const auto fallback = model->updateVideoDevice(device(card), VideoFormat{{640, 480}, std::nullopt}, true);
    ASSERT_TRUE(std::get_if<CaptureVideoDeviceUpdate>(&fallback));
    EXPECT_EQ(card->captureActiveVideoFormatDescription(), card->videoModes[2]);
    // A card that is not listed fails and reports it.
    auto absent = makeCard(99, QStringLiteral("Gone"));
    EXPECT_EQ(std::get<CaptureDeviceError>(model->updateVideoDevice(device(absent), VideoFormat{}, false)),
              CaptureDeviceError::failedToChangeDevice);
    // Events add up over the whole test, so a count of one also shows that the
    // deviceAlreadySelected answer above reported no failure.
    EXPECT_EQ(engine->eventsOf(CaptureEvent::Kind::cameraSwitchFailed).size(), 1u);
}

TEST_F(DeckLinkModelTest, FormatChangesMatchTheCardsModesAndRestartCapture) {
    model->start();
    auto card = makeCard(7, QStringLiteral("Card"));
    plugAndWait(card);
    ASSERT_TRUE(std::holds_alternative<CaptureVideoDeviceUpdate>(model->updateVideoDevice(device(card), VideoFormat{{1920, 1080}, {}}, false)));
    // Taken after the selection has started the card, so a larger count later can only come from
    // the format change.
    const int starts = card->startCount();

    // The request leaves the rate open. The model takes it from the matching mode and returns it,
    // so the answer carries 1/60 although nobody asked for it.
    const auto changed = model->applyVideoFormat(VideoFormat{{1280, 720}, std::nullopt});
    const auto* update = std::get_if<CaptureVideoFormatUpdate>(&changed);
    ASSERT_TRUE(update);
    EXPECT_EQ(card->captureActiveVideoFormatDescription(), card->videoModes[2]);
    ASSERT_TRUE(update->frameRate);
    EXPECT_EQ(update->frameRate->minDuration, (MediaTime{1, 60}));
    EXPECT_GT(card->startCount(), starts);

    // Asking again restarts capture and says it was already so.
    const auto again = model->applyVideoFormat(VideoFormat{{1280, 720}, std::nullopt});
    const auto* error = std::get_if<VideoCaptureDeviceFormatError>(&again);
    ASSERT_TRUE(error);
    // The answer arrives as an error value although nothing went wrong on the card. A caller has
    // to look at the code before treating it as a failure, and capture is still running.
    EXPECT_EQ(error->code, VideoCaptureDeviceFormatError::Code::formatAlreadySelected);
    EXPECT_TRUE(card->captureActive());

    // A refused format leaves the card capturing in its previous one.
    card->refuseFormat = true;
    const auto refused = model->applyVideoFormat(VideoFormat{{1920, 1080}, std::nullopt});
    ASSERT_TRUE(std::get_if<VideoCaptureDeviceFormatError>(&refused));
    EXPECT_EQ(std::get<VideoCaptureDeviceFormatError>(refused).code, VideoCaptureDeviceFormatError::Code::failedToChangeFormat);
    EXPECT_TRUE(card->captureActive());
    // A refusal does not drop the selection: the same card stays selected, still in mode 2 from
    // the change before.
    EXPECT_EQ(model->videoDevice(), card);
    EXPECT_EQ(card->captureActiveVideoFormatDescription(), card->videoModes[2]);
}

TEST_F(DeckLinkModelTest, AudioFormatAndChannelChangesKeepWhatWasNotAskedFor) {
    model->start();
    auto card = makeCard(7, QStringLiteral("Card"));
    plugAndWait(card);
    AudioDeviceRequest request;
    // At 96000, 24-bit and two channels this request fits exactly one entry, index 3.
    request.format = AudioFormat{SampleRate{96000}, BitDepth{24, false}};
    // The request names the HDMI connector, but an audio device update does not move the video
    // connection, which stays on SDI. The reported name is composed from the connector really in
    // use.
    request.options = AudioCaptureDeviceOptions{QStringLiteral("HDMI (Embedded)"), 2};
    const auto result = model->updateAudioDevice(device(card), request, false);
    const auto* update = std::get_if<CaptureAudioDeviceUpdate>(&result);
    ASSERT_TRUE(update);
    EXPECT_EQ(card->captureActiveAudioFormatDescription(), card->audioFormats[3]);
    ASSERT_TRUE(update->options);
    EXPECT_EQ(update->options->connection, QStringLiteral("SDI (Embedded)")) << "only the audio part is set here";
    EXPECT_EQ(update->options->channelsPerFrame, 2);

    // Eight channels at the same rate and depth; the answer names the input and its count.
    const auto eight = model->updateAudioChannels(AudioCaptureDeviceOptions{QString(), 8}, false);
    const auto* channels = std::get_if<CaptureAudioChannelsUpdate>(&eight);
    ASSERT_TRUE(channels);
    EXPECT_EQ(channels->audio, (AudioConnectionState{QStringLiteral("SDI (Embedded)"), 8}));
    EXPECT_FALSE(channels->timecode);
    EXPECT_EQ(card->captureActiveAudioFormatDescription(), card->audioFormats[5]);
    EXPECT_EQ(errorOf(model->updateAudioChannels(AudioCaptureDeviceOptions{QString(), 8}, false)),
              CaptureDeviceChannelsError::channelsAlreadySelected);
    // No format has six channels. The request fails, and the check after it shows that the card is
    // still capturing.
    EXPECT_EQ(errorOf(model->updateAudioChannels(AudioCaptureDeviceOptions{QString(), 6}, false)),
              CaptureDeviceChannelsError::failedToChangeChannels);
    EXPECT_TRUE(card->captureActive());

    // Without a depth the rate is not used: the codec's preferred format with the channels.
    const auto aac = model->applyAudioFormat(std::nullopt, QStringLiteral("SDI (Embedded)"), 8, 96000.0,
                                             RecordingAudioCodec::aac);
    ASSERT_TRUE(std::get_if<CaptureAudioFormatUpdate>(&aac));
    EXPECT_EQ(card->captureActiveAudioFormatDescription(), card->audioFormats[4]);
    // The channel count is the one the recording's device names, not the card's last.
    const auto stereo = model->applyAudioFormat(AudioFormat{SampleRate{48000}, BitDepth{24, false}},
                                                QStringLiteral("SDI (Embedded)"), 2, std::nullopt,
                                                RecordingAudioCodec::aac);
    ASSERT_TRUE(std::get_if<CaptureAudioFormatUpdate>(&stereo));
    EXPECT_EQ(card->captureActiveAudioFormatDescription(), card->audioFormats[2]);
}

TEST_F(DeckLinkModelTest, ConnectionChoicesSetTheCardAndReportIt) {
    model->start();
    auto card = makeCard(7, QStringLiteral("Card"));
    plugAndWait(card);
    // Video and audio are both opened on the same card. The steps below depend on it, since
    // embedded audio travels on the video connector and has to move with it.
    ASSERT_TRUE(std::holds_alternative<CaptureVideoDeviceUpdate>(model->updateVideoDevice(device(card), VideoFormat{}, false)));
    ASSERT_TRUE(std::holds_alternative<CaptureAudioDeviceUpdate>(model->updateAudioDevice(device(card), AudioDeviceRequest{}, false)));

    // Video to HDMI: embedded audio follows it under its new name.
    const auto video = model->selectVideoConnection(QStringLiteral("HDMI"));
    const auto* change = std::get_if<VideoConnectionChange>(&video);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->connection, QStringLiteral("HDMI"));
    ASSERT_TRUE(change->audio);
    EXPECT_EQ(change->audio->connection, QStringLiteral("HDMI (Embedded)"));
    // The change goes two ways: it is returned to the caller and also stored in the engine as the
    // active audio device, so the two cannot name different connections.
    ASSERT_TRUE(engine->activeAudio);
    EXPECT_EQ(engine->activeAudio->options.connection, QStringLiteral("HDMI (Embedded)"));
    EXPECT_EQ(engine->eventsOf(CaptureEvent::Kind::cameraConnectionSwitched).size(), 1u);
    // Asking for the connection already in use is answered with noDeviceSelected. The audio check
    // further down expects the same code for the same reason.
    EXPECT_EQ(errorOf(model->updateVideoConnection(QStringLiteral("HDMI"))), CaptureDeviceConnectionError::noDeviceSelected);

    // The embedded audio of the SDI connector sets both connections, and the
    // answer carries the video connection it moved.
    const auto embedded = model->updateAudioConnection(QStringLiteral("SDI (Embedded)"));
    const auto* audioChange = std::get_if<CaptureAudioConnectionUpdate>(&embedded);
    ASSERT_TRUE(audioChange);
    ASSERT_TRUE(audioChange->audio);
    EXPECT_EQ(audioChange->audio->connection, QStringLiteral("SDI (Embedded)"));
    EXPECT_EQ(audioChange->videoConnection, std::optional<QString>(QStringLiteral("SDI")));
    // The combined name is split into two settings: the video connector is SDI and the card's
    // audio connection is plain "Embedded". The card itself never sees the combined name.
    EXPECT_EQ(card->captureActiveVideoConnection(), QStringLiteral("SDI"));
    EXPECT_EQ(card->captureActiveAudioConnection(), QStringLiteral("Embedded"));
    EXPECT_EQ(errorOf(model->updateAudioConnection(QStringLiteral("SDI (Embedded)"))),
              CaptureDeviceConnectionError::noDeviceSelected);
    // An empty result from errorOf means the change succeeded. AES/EBU is not tied to a video
    // connector, so it is set as it stands.
    EXPECT_EQ(errorOf(model->updateAudioConnection(QStringLiteral("AES/EBU"))), std::nullopt);

    // A card that refuses: the failure names the whole connection asked for.
    card->refuseVideoConnection = true;
    EXPECT_EQ(errorOf(model->updateVideoConnection(QStringLiteral("HDMI"))),
              CaptureDeviceConnectionError::failedToChangeConnection);
    EXPECT_EQ(errorOf(model->updateAudioConnection(QStringLiteral("HDMI (Embedded)"))),
              CaptureDeviceConnectionError::failedToChangeConnection);
    const auto failed = engine->eventsOf(CaptureEvent::Kind::audioConnectionSwitchFailed);
    // The earlier noDeviceSelected answer and the refused video change left no audio failure
    // behind, so this single event belongs to the last request.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.front().connection, QStringLiteral("HDMI (Embedded)"));
}

TEST(DeckLinkConnectionNames, EmbeddedAudioIsNamedAfterEachVideoConnector) {
    struct Case {
        QStringList audio;
        QStringList video;
        QStringList expected;
    };
    // In the first case "Embedded" is taken out, the other names keep their order and one name per
    // video connector is added at the end. In the second, Component gets no suffix, unlike SDI and
    // HDMI. In the third the card has no embedded audio, so no connector is added.
    const std::vector<Case> cases = {
        {{"Embedded", "AES/EBU", "Analog"}, {"SDI", "HDMI"}, {"AES/EBU", "Analog", "SDI (Embedded)", "HDMI (Embedded)"}},
        {{"Embedded"}, {"SDI", "Component"}, {"SDI (Embedded)", "Component"}},
        {{"AES/EBU"}, {"SDI"}, {"AES/EBU"}},
    };
    for (const auto& c : cases) EXPECT_EQ(DeckLinkModel::audioConnectionNames(c.audio, c.video), c.expected);
    // The reverse direction: a name with the suffix splits into "Embedded" and the connector. A
    // suffix that was added twice is removed completely, so the connector is "HDMI" and not "HDMI
    // (Embedded)".
    EXPECT_EQ(DeckLinkModel::audioConnectionName(QStringLiteral("HDMI (Embedded) (Embedded)")),
              (std::pair<QString, std::optional<QString>>{QStringLiteral("Embedded"), QStringLiteral("HDMI")}));
    // Without the suffix the name is returned unchanged and there is no connector to set.
    EXPECT_EQ(DeckLinkModel::audioConnectionName(QStringLiteral("AES/EBU")),
              (std::pair<QString, std::optional<QString>>{QStringLiteral("AES/EBU"), std::nullopt}));
}

TEST_F(DeckLinkModelTest, ADroppedFrameClosesTheGateUntilTheEngineHasHandledIt) {
    model->start();
    auto card = makeCard(7, QStringLiteral("Card"));
    plugAndWait(card);
    ASSERT_TRUE(std::holds_alternative<CaptureVideoDeviceUpdate>(model->updateVideoDevice(device(card), VideoFormat{}, false)));
    // The first frame shows that the gate is open to begin with, so the missing frame later is due
    // to the drop.
    card->sendFrame(0);
    drain();
    EXPECT_EQ(engine->frames.load(), 1);

    card->dropFrame();
    // A second drop while the gate is already closed must not ask for a second handling.
    card->dropFrame();
    card->sendFrame(1);
    drain();
    ASSERT_TRUE(test::spinUntil([&] { return engine->droppedFrameHandlings > 0; }, 5s));
    // The wait above ends at the first handling. This extra time gives a surplus one the chance to
    // arrive before the count is checked.
    test::spinFor(20ms);
    EXPECT_EQ(engine->droppedFrameHandlings, 1) << "one handling per closing of the gate";
    EXPECT_EQ(engine->frames.load(), 1) << "frames wait while the drop is handled";

    // Stands in for the engine, whose double only counts the drop. The frame sent next passes at
    // once.
    model->resumeAfterDroppedFrame();
    card->sendFrame(2);
    drain();
    // Frames 0 and 2 make two. Frame 1 was discarded while the gate was closed, not held back and
    // delivered later.
    EXPECT_EQ(engine->frames.load(), 2);
}

TEST_F(DeckLinkModelTest, AnInputFormatChangeReachesTheEngineWithTheNewFormat) {
    model->start();
    auto card = makeCard(7, QStringLiteral("Card"));
    plugAndWait(card);
    ASSERT_TRUE(std::holds_alternative<CaptureVideoDeviceUpdate>(model->updateVideoDevice(device(card), VideoFormat{{1920, 1080}, {}}, false)));

    // A signal without a readable rate opens the gate again at once.
    card->changeInputFormat(FakeDeckLinkCard::mode(1920, 1080, "2vuy", 0, 0));
    card->sendFrame(0);
    drain();
    EXPECT_EQ(engine->frames.load(), 1);

    card->changeInputFormat(card->videoModes[2]);
    card->sendFrame(1);
    drain();
    // The report arrives through the main queue, so draining the capture queue is not enough to
    // see it.
    ASSERT_TRUE(test::spinUntil([&] { return !engine->formatChanges.empty(); }, 5s));
    EXPECT_EQ(engine->frames.load(), 1);
    // The front entry is already the 1280x720 change, so the earlier signal without a rate was not
    // passed on to the engine.
    const auto& format = engine->formatChanges.front();
    EXPECT_EQ(format.resolution, (VideoDimensions{1280, 720}));
    ASSERT_TRUE(format.frameRate);
    EXPECT_EQ(format.frameRate->minDuration, (MediaTime{1, 60}));
    // Opens the gate after a format change, as resumeAfterDroppedFrame does after a drop. Frame 1
    // stays lost, so the final count of two is made up of frames 0 and 2.
    model->acknowledgeFormatChange();
    card->sendFrame(2);
    drain();
    EXPECT_EQ(engine->frames.load(), 2);
}

TEST_F(DeckLinkModelTest, AudioReachesTheIntakeThenTheTimecodeReadersWithItsTimecode) {
    const auto cards = startWithTwoCards();
    const auto& card = cards.first;
    const auto& timecodeOnly = cards.second;
    // Only the first card is opened for the recording. The second is never selected and runs for
    // its reader alone.
    ASSERT_TRUE(std::holds_alternative<CaptureVideoDeviceUpdate>(model->updateVideoDevice(device(card), VideoFormat{}, false)));
    ASSERT_TRUE(std::holds_alternative<CaptureAudioDeviceUpdate>(model->updateAudioDevice(device(card), AudioDeviceRequest{}, false)));
    auto reader = std::make_shared<TimecodeReaderDouble>(*engine);
    auto otherReader = std::make_shared<TimecodeReaderDouble>(*engine);
    observe(card, reader);
    observe(timecodeOnly, otherReader);

    const decklink::Timecode at{10, 0, 0, 12, false};
    card->sendAudio(0, 480, 2, at);
    timecodeOnly->sendAudio(0, 480, 2, decklink::Timecode{1, 2, 3, 4, false});
    drain();
    // Synced after the capture queue, because the readers' work is queued from there. The other
    // way round, the check could run before a reader had been called.
    timecodeQueue->sync([] {});
    EXPECT_EQ(engine->audioBuffers.load(), 1) << "only the audio device records";
    {
        const std::lock_guard lock(engine->mutex);
        // Three entries are expected, but only the first is checked, as this test does not fix the
        // order between readers of different cards. The size check stops the test before front()
        // could be used on an empty list.
        ASSERT_GE(engine->order.size(), 2u);
        EXPECT_EQ(engine->order.front(), "intake");
    }
    ASSERT_EQ(reader->timecodes.size(), 1u);
    EXPECT_EQ(reader->timecodes.front(), at);
    ASSERT_EQ(otherReader->timecodes.size(), 1u);

    // With the gate closed nobody hears the audio.
    card->dropFrame();
    // Lets the drop take effect before any audio is sent, so the next buffer certainly meets a
    // closed gate.
    drain();
    card->sendAudio(480, 480, 2, at);
    drain();
    timecodeQueue->sync([] {});
    EXPECT_EQ(engine->audioBuffers.load(), 1);
    // The gate holds back audio as well as video, and the reader does not get around it even
    // though it is not part of the recording.
    EXPECT_EQ(reader->timecodes.size(), 1u);
}

TEST_F(DeckLinkModelTest, EveryReaderOfACardHearsTheBufferAfterTheIntakeInTheOrderAdded) {
    const auto cards = startWithTwoCards();
    const auto& card = cards.first;
    const auto& timecodeOnly = cards.second;
    ASSERT_TRUE(std::holds_alternative<CaptureAudioDeviceUpdate>(model->updateAudioDevice(device(card), AudioDeviceRequest{}, false)));
    auto first = std::make_shared<TimecodeReaderDouble>(*engine, "first");
    auto second = std::make_shared<TimecodeReaderDouble>(*engine, "second");
    auto third = std::make_shared<TimecodeReaderDouble>(*engine, "third");
    observe(card, first);
    observe(card, second);
    observe(card, first); // once is enough
    // This reader belongs to the other card, which sends nothing in this test, so "third" must not
    // appear in the order list.
    observe(timecodeOnly, third);
    ASSERT_TRUE(timecodeOnly->captureActive());

    card->sendAudio(0, 480, 2, std::nullopt);
    drain();
    timecodeQueue->sync([] {});
    {
        const std::lock_guard lock(engine->mutex);
        // An exact comparison: it fails if the doubled registration makes "first" appear twice, if
        // the readers swap places or if the third one hears a card that is not its own.
        EXPECT_EQ(engine->order, (std::vector<std::string>{"intake", "first", "second"}));
    }
    ASSERT_EQ(first->buffers.size(), 1u);
    ASSERT_EQ(second->buffers.size(), 1u);
    EXPECT_EQ(first->buffers.front(), second->buffers.front()) << "one buffer, shared";
    EXPECT_FALSE(first->buffers.front()->timecode);

    // Without its readers the audio device still records; a card read only
    // for timecode stops capturing.
    model->stopObservingDeckLink(first.get());
    model->stopObservingDeckLink(second.get());
    model->stopObservingDeckLink(third.get());
    EXPECT_FALSE(model->readsTimecode(card));
    EXPECT_FALSE(model->readsTimecode(timecodeOnly));
    EXPECT_FALSE(timecodeOnly->captureActive());
    card->sendAudio(480, 480, 2, std::nullopt);
    drain();
    timecodeQueue->sync([] {});
    // One buffer from before and one from after the readers left: the intake does not depend on
    // anyone reading timecode.
    EXPECT_EQ(engine->audioBuffers.load(), 2);
    EXPECT_EQ(first->buffers.size(), 1u);
    EXPECT_EQ(second->buffers.size(), 1u);
}

TEST_F(DeckLinkModelTest, ACardReadForTimecodeOpensWithTheRequestedChannelsAndConnection) {
    model->start();
    auto card = makeCard(8, QStringLiteral("Timecode card"));
    plugAndWait(card);
    auto reader = std::make_shared<TimecodeReaderDouble>(*engine);
    const auto result =
        model->observeDeckLinkTimecodeAudio(device(card), reader, AudioCaptureDeviceOptions{QStringLiteral("AES/EBU"), 8});
    ASSERT_TRUE(std::holds_alternative<DeckLinkTimecodeObservation>(result));
    const auto& observed = std::get<DeckLinkTimecodeObservation>(result);
    EXPECT_EQ(observed.identifier, QStringLiteral("8"));
    EXPECT_EQ(observed.connection, QStringLiteral("AES/EBU"));
    EXPECT_EQ(observed.channelsPerFrame, 8);
    EXPECT_TRUE(card->captureActive());
    ASSERT_TRUE(card->captureActiveAudioFormatDescription());
    EXPECT_EQ(card->captureActiveAudioFormatDescription()->stream->channelsPerFrame, 8u);
    EXPECT_EQ(card->captureActiveAudioConnection(), QStringLiteral("AES/EBU"));
    // The card needs a video mode to capture at all, even if only its audio is wanted. With no
    // recording choice to follow, the first mode on the card is used, which is v210 and not the
    // preferred 2vuy.
    EXPECT_EQ(card->captureActiveVideoFormatDescription(), card->videoModes.front());
    EXPECT_TRUE(model->isObservingDeckLink(reader.get()));
    EXPECT_EQ(model->observedDeckLinkDeviceId(reader.get()), QStringLiteral("8"));

    // Its audio reaches the reader alone; the recording takes none of it.
    card->sendAudio(0, 480, 8);
    drain();
    timecodeQueue->sync([] {});
    EXPECT_EQ(reader->buffers.size(), 1u);
    // The card is neither the recording's video nor its audio device, so its buffers go past the
    // intake.
    EXPECT_EQ(engine->audioBuffers.load(), 0);

    // A card of another kind is refused as such.
    EXPECT_EQ(errorOf(model->observeDeckLinkTimecodeAudio(RecordingFrameworkDevice{NDISource{}}, reader, std::nullopt)),
              CaptureDeviceError::invalidFramework);
}

TEST_F(DeckLinkModelTest, EveryRefusalOfTheCardFailsTheTimecodeStartAndLeavesTheCardAsTheRecordingNeedsIt) {
    model->start();
    // One way for the start to fail. setUp arms the refusal, options is the request, and
    // recordingsVideoCard says whether the recording already uses the card, which also decides if
    // it should still be capturing afterwards.
    struct Case {
        const char* name;
        std::function<void(FakeDeckLinkCard&)> setUp;
        std::optional<AudioCaptureDeviceOptions> options;
        bool recordingsVideoCard;
    };
    const Case cases[] = {
        {"a channel count the card lacks", {}, AudioCaptureDeviceOptions{{}, 6}, false},
        {"no options: the largest count, which no format has", {}, std::nullopt, false},
        {"formats refused", [](FakeDeckLinkCard& c) { c.refuseFormat = true; }, AudioCaptureDeviceOptions{{}, 2}, false},
        {"connection refused", [](FakeDeckLinkCard& c) { c.refuseAudioConnection = true; },
         AudioCaptureDeviceOptions{QStringLiteral("AES/EBU"), 2}, false},
        {"start refused", [](FakeDeckLinkCard& c) { c.refuseStart = true; }, AudioCaptureDeviceOptions{{}, 2}, false},
        {"the recording's video card, a count it lacks", {}, AudioCaptureDeviceOptions{{}, 6}, true},
    };
    std::int32_t id = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cards stay plugged, so each needs an id of its own. The loop uses 21 to 26,
        // which leaves 30 free for the card after it.
        ++id;
        auto card = makeCard(id, QStringLiteral("Card %1").arg(id));
        plugAndWait(card);
        if (c.recordingsVideoCard) {
            ASSERT_TRUE(std::holds_alternative<CaptureVideoDeviceUpdate>(model->updateVideoDevice(device(card), VideoFormat{}, false)));
        }
        // Applied only after the card is plugged and, where the case asks for it, selected, so the
        // refusal hits the timecode start and not the preparation. Cases without a refusal leave
        // the function empty, and calling an empty std::function would throw.
        if (c.setUp) c.setUp(*card);
        auto reader = std::make_shared<TimecodeReaderDouble>(*engine);
        EXPECT_EQ(errorOf(model->observeDeckLinkTimecodeAudio(device(card), reader, c.options)),
                  CaptureDeviceError::failedToChangeDevice);
        EXPECT_FALSE(model->readsTimecode(card));
        EXPECT_FALSE(model->observedDeckLinkDeviceId(reader.get()));
        // The flag doubles as the expected state: a card opened only for the reader must be
        // stopped again after the failure, while the recording's video card must go on.
        EXPECT_EQ(card->captureActive(), c.recordingsVideoCard) << "the recording's picture keeps coming";
        if (c.recordingsVideoCard) model->deselectVideoDevice();
    }

    // A card without video modes cannot capture: the recording hears of a failed switch.
    auto blind = makeCard(30, QStringLiteral("Blind"));
    blind->videoModes.clear();
    plugAndWait(blind);
    // Shows that the card is listed for audio despite having no video modes, so the failure below
    // comes from opening it and not from looking it up.
    ASSERT_TRUE(model->discoveredAudioDevice(AudioCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("30"), false, {}}));
    auto reader = std::make_shared<TimecodeReaderDouble>(*engine);
    EXPECT_EQ(errorOf(model->observeDeckLinkTimecodeAudio(device(blind), reader, AudioCaptureDeviceOptions{{}, 2})),
              CaptureDeviceError::failedToChangeDevice);
    const auto failed = engine->eventsOf(CaptureEvent::Kind::audioDeviceSwitchFailed);
    // One event in the whole test means that none of the six refusals in the loop was reported as
    // a failed audio switch.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.front().uniqueId, QStringLiteral("30"));
    EXPECT_EQ(failed.front().name, QStringLiteral("Blind"));
}

TEST_F(DeckLinkModelTest, TheRecordingsAudioCardIsReadForTimecodeWithoutReconfiguring) {
    model->start();
    auto card = makeCard(7, QStringLiteral("Card"));
    plugAndWait(card);
    AudioDeviceRequest stereo;
    stereo.options = AudioCaptureDeviceOptions{{}, 2};
    ASSERT_TRUE(std::holds_alternative<CaptureAudioDeviceUpdate>(model->updateAudioDevice(device(card), stereo, false)));
    const auto format = card->captureActiveAudioFormatDescription();
    // Stops the test before the format's stream is read further down, where its channel count is
    // compared.
    ASSERT_TRUE(format && format->stream);
    const auto connection = card->captureActiveAudioConnection();
    const int starts = card->startCount();
    const int stops = card->stopCount();
    auto reader = std::make_shared<TimecodeReaderDouble>(*engine);
    const auto result =
        model->observeDeckLinkTimecodeAudio(device(card), reader, AudioCaptureDeviceOptions{QStringLiteral("AES/EBU"), 8});
    ASSERT_TRUE(std::holds_alternative<DeckLinkTimecodeObservation>(result));
    EXPECT_EQ(card->startCount(), starts);
    // Equal start and stop counts rule out a quick restart, which a check of captureActive alone
    // would miss.
    EXPECT_EQ(card->stopCount(), stops);
    EXPECT_EQ(card->captureActiveAudioFormatDescription(), format);
    EXPECT_EQ(card->captureActiveAudioConnection(), connection);
    // The reader learns what the card really delivers.
    const auto& observed = std::get<DeckLinkTimecodeObservation>(result);
    EXPECT_EQ(observed.connection, QStringLiteral("SDI (Embedded)"));
    EXPECT_EQ(observed.channelsPerFrame, static_cast<int>(format->stream->channelsPerFrame));

    // Its last reader leaving does not stop the recording's card.
    model->stopObservingDeckLink(reader.get());
    // The reader was the card's last one, but the recording still holds it as its audio device,
    // and that is enough to keep it running.
    EXPECT_TRUE(card->captureActive());
    EXPECT_EQ(model->audioDevice(), card);
}

TEST_F(DeckLinkModelTest, ReadersOfOneCardShareItsEntryAndTheLastToLeaveStopsIt) {
    const auto cards = startWithTwoCards();
    const auto& card = cards.first;
    const auto& timecodeOnly = cards.second;
    auto first = std::make_shared<TimecodeReaderDouble>(*engine, "first");
    auto second = std::make_shared<TimecodeReaderDouble>(*engine, "second");
    observe(timecodeOnly, first);
    // Taken after the first reader has opened the card, so joining must leave the count unchanged.
    const int starts = timecodeOnly->startCount();
    observe(timecodeOnly, second);
    EXPECT_EQ(timecodeOnly->startCount(), starts) << "the second reader joins the running card";
    EXPECT_TRUE(model->isObservingDeckLink(first.get()));
    EXPECT_TRUE(model->isObservingDeckLink(second.get()));

    model->stopObservingDeckLink(first.get());
    EXPECT_TRUE(timecodeOnly->captureActive());
    // The reader that left has no card any more, while the entry lives on for the second one.
    EXPECT_FALSE(model->observedDeckLinkDeviceId(first.get()));
    EXPECT_TRUE(model->isObservingDeckLink(second.get()));
    model->stopObservingDeckLink(second.get());
    EXPECT_FALSE(timecodeOnly->captureActive());
    EXPECT_FALSE(model->readsTimecode(timecodeOnly));

    // A reader moving to another card leaves the first one, which stops.
    observe(timecodeOnly, first);
    ASSERT_TRUE(std::holds_alternative<CaptureVideoDeviceUpdate>(model->updateVideoDevice(device(card), VideoFormat{}, false)));
    // No explicit stop is called. Observing another card ends the old observation, and since
    // nobody else reads that card, it is stopped as well.
    observe(card, first);
    EXPECT_FALSE(model->readsTimecode(timecodeOnly));
    EXPECT_FALSE(timecodeOnly->captureActive());
    EXPECT_EQ(model->observedDeckLinkDeviceId(first.get()), QStringLiteral("7"));
    // The recording's video card keeps capturing when its last reader leaves.
    model->stopObservingDeckLink(first.get());
    EXPECT_TRUE(card->captureActive());
}

TEST_F(DeckLinkModelTest, UnpluggingCardsReachesTheOperator) {
    const auto cards = startWithTwoCards();
    const auto& card = cards.first;
    const auto& timecodeOnly = cards.second;
    // The stored choice outlives the unplugging. The last step needs it, because the model can
    // hand back a choice only if the engine still names this card.
    engine->videoSelection = VideoCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("7"), true, {}};
    engine->audioSelection = AudioCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("7"), true, {}};
    ASSERT_TRUE(std::holds_alternative<CaptureVideoDeviceUpdate>(model->updateVideoDevice(device(card), VideoFormat{}, false)));
    ASSERT_TRUE(std::holds_alternative<CaptureAudioDeviceUpdate>(model->updateAudioDevice(device(card), AudioDeviceRequest{}, false)));
    observe(timecodeOnly, std::make_shared<TimecodeReaderDouble>(*engine));
    // Without a running recording, the event below would not carry the recording flag that this
    // test checks.
    engine->recording = true;

    api->browser->unplug(card);
    ASSERT_TRUE(test::spinUntil([&] { return !engine->eventsOf(CaptureEvent::Kind::cameraRemoved).empty(); }, 5s));
    const auto removed = engine->eventsOf(CaptureEvent::Kind::cameraRemoved).front();
    EXPECT_EQ(removed.uniqueId, QStringLiteral("7"));
    EXPECT_TRUE(removed.recording);
    EXPECT_EQ(engine->eventsOf(CaptureEvent::Kind::audioDeviceRemoved).size(), 1u);
    // Waited for separately, since the stop may follow the removal event. The count must be
    // exactly one although the card was both the video and the audio device.
    EXPECT_TRUE(test::spinUntil([&] {
        return std::count(engine->calls.begin(), engine->calls.end(), "stopRecordingAutomatically") == 1;
    }, 5s));
    // The preview is marked as lost before the recording is stopped, so this has to be the first
    // entry in the list.
    EXPECT_EQ(engine->calls.front(), "markPreviewSourceLost");
    EXPECT_EQ(model->videoDevice(), nullptr);
    EXPECT_EQ(model->audioDevice(), nullptr);
    // The card that is left is the timecode one: removing a card does not clear the whole list.
    EXPECT_TRUE(model->videoCaptureDevices().size() == 1u);

    api->browser->unplug(timecodeOnly);
    // A card read only for timecode has an event kind of its own, apart from the recording's
    // camera and audio device removals.
    ASSERT_TRUE(test::spinUntil([&] { return !engine->eventsOf(CaptureEvent::Kind::timecodeAudioDeviceRemoved).empty(); }, 5s));
    EXPECT_FALSE(model->readsTimecode(timecodeOnly));

    // Plugged back in, the engine applies its stored choice again.
    api->browser->plug(card);
    // Video and audio are handed back separately, so both counts have to rise before the wait
    // ends.
    EXPECT_TRUE(test::spinUntil([&] { return engine->videoReapplications > 0 && engine->audioReapplications > 0; }, 5s));
}

TEST_F(DeckLinkModelTest, AStoredCardChoiceNotOpenIsAppliedAgainAtEveryChangeOfTheCards) {
    // The stored choice names a card that is not plugged and nothing is open:
    // each change of the cards hands the choice back to the engine, which
    // decides what an absent card means.
    engine->videoSelection = VideoCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("9"), true, {}};
    engine->audioSelection = AudioCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("9"), true, {}};
    model->start();
    plugAndWait(makeCard(7, QStringLiteral("Card")));
    // The card that arrives is number 7 and not the stored 9, so the request follows from the
    // change itself and not from a match. One plug leads to one request for video and one for
    // audio.
    EXPECT_TRUE(test::spinUntil([&] { return engine->videoReapplications == 1 && engine->audioReapplications == 1; }, 5s));
    // Nothing was open, so nothing was removed: a stored choice that is merely absent must not
    // look like an unplugged card.
    EXPECT_TRUE(engine->eventsOf(CaptureEvent::Kind::cameraRemoved).empty());
    EXPECT_TRUE(engine->eventsOf(CaptureEvent::Kind::audioDeviceRemoved).empty());
}

} // namespace
} // namespace kestrin
