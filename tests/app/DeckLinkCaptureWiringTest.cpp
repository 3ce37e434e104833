// The capture-card source in the running application: with the platform's
// interface no card is listed and no card group appears; with a fake card the
// stored choice is applied, its frames and audio reach a recording, and a
// lost signal and an unplugged card reach the operator.
#include "app/AppCoordinator.h"
#include "foundation/EventStore.h"
#include "models/capture/decklink/DeckLinkModel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"

#include "support/ChildProcess.h"
#include "support/FakeDeckLinkCard.h"
#include "support/Fixtures.h"
#include "support/GrantedAccess.h"
#include "support/LogLines.h"

#include <QDir>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::FakeDeckLinkCard;

// The packets of each kind of stream in the movie, as ffprobe reads them ("video", "audio").
std::map<std::string, int> packetsByKind(const QString& path) {
    // With -count_packets ffprobe reads through the whole movie and reports the number it found as
    // nb_read_packets, so the result rests on the media data and not on a count stored in the
    // header.
    const auto result = test::runProgram(
        {"ffprobe", "-v", "error", "-count_packets", "-show_streams", "-of", "json", path.toStdString()});
    std::map<std::string, int> packets;
    if (result.exitCode != 0) return packets;
    // Exceptions are turned off for the parse: bad output gives a discarded value, which is not an
    // object, and the function returns an empty map just as it does when ffprobe fails.
    const auto json = nlohmann::json::parse(result.output, nullptr, false);
    if (!json.is_object() || !json.contains("streams")) return packets;
    for (const auto& stream : json["streams"]) {
        // ffprobe writes the count as a JSON string, hence stoi; a stream without one adds 0.
        // Streams of one kind are summed, so two audio streams of 40 and 50 packets give "audio"
        // 90.
        packets[stream.value("codec_type", std::string())] += std::stoi(stream.value("nb_read_packets", "0"));
    }
    return packets;
}

using test::GrantedAccess;

class DeckLinkCaptureWiringTest : public test::DesktopHomeTest {
protected:
    void TearDown() override {
        // The interface is set through a static function and so is not tied to one coordinator.
        // Clearing it here keeps a fake card from reaching the next test.
        AppCoordinator::useDeckLinkApi(nullptr);
        DesktopHomeTest::TearDown();
    }
    // Compares the whole key against every event in the store, so a match may stem from any
    // earlier point of the test. It shows that the event was posted, not when.
    static bool posted(AppCoordinator& coordinator, const char* key) {
        const auto& events = coordinator.eventStore()->events();
        return std::any_of(events.begin(), events.end(),
                           [&](const AppEvent& event) { return event.message.key == key; });
    }
};

TEST_F(DeckLinkCaptureWiringTest, WithoutAReachableCardNoneIsListedAndNoGroupIsShown) {
    // Declared before the coordinator, which is given its address: locals are destroyed in reverse
    // order, so the settings outlive the coordinator using them.
    DeviceSettings settings;
    AppCoordinator coordinator;
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    coordinator.setDeviceSettings(&settings);
    coordinator.start(false);
    ASSERT_NE(coordinator.deckLinkModel(), nullptr);
    // An absence can't be waited for with a condition, so a fixed time is given in which a card
    // could have turned up.
    test::spinFor(200ms);
    auto& view = coordinator.recordingModel()->view();
    EXPECT_TRUE(std::none_of(view.videoCaptureDevicesList().begin(), view.videoCaptureDevicesList().end(),
                             [](const auto& d) { return d.device.framework == CaptureFramework::blackmagic; }));
    EXPECT_TRUE(std::none_of(view.audioCaptureDevicesList().begin(), view.audioCaptureDevicesList().end(),
                             [](const auto& d) { return d.device.framework == CaptureFramework::blackmagic; }));
    EXPECT_TRUE(coordinator.deckLinkModel()->videoCaptureDevices().empty());
    coordinator.stop(true);
    const auto lines = test::appLines();
    // The notice may be missing or appear once; a second line would mean that it is repeated while
    // the application runs.
    EXPECT_LE(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("DeckLink capture not available") != std::string::npos; }),
              1);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("DeckLink") != std::string::npos && l.find("Error") != std::string::npos; }));
}

TEST_F(DeckLinkCaptureWiringTest, AStoredCardIsAppliedRecordedFromAndItsLossReported) {
    auto api = std::make_shared<test::FakeDeckLinkApi>();
    auto card = std::make_shared<FakeDeckLinkCard>(42, QStringLiteral("Stage left"));
    // One frame lasts 1001/30000 s, about 33.4 ms, which is the 29.97 frames per second in the
    // mode's name.
    card->videoModes = {FakeDeckLinkCard::mode(1280, 720, "2vuy", 1001, 30000, QStringLiteral("720p29.97"))};
    card->audioFormats = {FakeDeckLinkCard::audio(48000, 32, 2)};
    card->channelCounts = {2};
    api->browser->plug(card);
    // The fake is installed before the coordinator is constructed, with the card already plugged
    // in, so the coordinator meets it from the start.
    AppCoordinator::useDeckLinkApi(api);

    // The unique id is the card's number as text: 42 given to the fake card is matched by "42" in
    // the stored choice.
    const VideoCaptureDevice video{CaptureFramework::blackmagic, QStringLiteral("42"), true, {QStringLiteral("SDI")}};
    const AudioCaptureDevice audio{CaptureFramework::blackmagic, QStringLiteral("42"), true,
                                   {QStringLiteral("SDI (Embedded)"), 2}};
    DeviceSettings settings;
    settings.setVideoCaptureDevice(video);
    settings.setAudioCaptureDevice(audio);
    AppCoordinator coordinator;
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    coordinator.setDeviceSettings(&settings);
    coordinator.start(false);
    auto* model = coordinator.recordingModel();

    const auto listed = [&] {
        const auto& devices = model->view().videoCaptureDevicesList();
        return std::any_of(devices.begin(), devices.end(), [&](const DiscoveredVideoDevice& d) {
            return d.device.framework == CaptureFramework::blackmagic && d.device.uniqueId == video.uniqueId;
        });
    };
    ASSERT_TRUE(test::spinUntil(listed, 10s));
    // Being listed is not yet being applied. Video and audio are both awaited, since one may be
    // switched to the card before the other.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            return model->screenMirror().videoCaptureDevice().framework == CaptureFramework::blackmagic &&
                   model->screenMirror().audioCaptureDevice().framework == CaptureFramework::blackmagic;
        },
        10s));
    EXPECT_TRUE(test::spinUntil([&] { return posted(coordinator, "EVENT_MESSAGE_CAPTURE_VIDEO_SWITCHED"); }, 5s));

    // The card delivers pictures and sound; no camera runs here.
    std::int64_t frame = 0;
    // Sends one picture and the sound that goes with it. The counter is shared by all later
    // phases, so positions keep rising through the whole test. Each step sends 1600 samples, 1/30
    // s at 48000 Hz, starting where the last ended: frame 3 starts at sample 4800. The timecode's
    // frame field wraps at 30 while its seconds stay at 0.
    const auto deliver = [&] {
        card->sendFrame(frame, decklink::Timecode{10, 0, 0, int(frame % 30), false});
        card->sendAudio(frame * 1600, 1600, 2);
        ++frame;
    };
    // Frames are sent inside the condition because the fake card delivers only when told to;
    // waiting without sending would run into the timeout.
    EXPECT_TRUE(test::spinUntil([&] { deliver(); test::spinFor(10ms); return model->intake().hasCompositedFrame() &&
                                                                           model->intake().audioInput().has_value(); },
                                10s));

    // The card's sound is taken in and found recordable.
    ASSERT_TRUE(test::spinUntil([&] {
        deliver();
        test::spinFor(10ms);
        // Both must hold before the start: the switch to the card's audio is over, and the format
        // it delivers has been judged supported.
        return !model->stateSnapshot().audioSwitching &&
               model->intake().audioFormatSupport().value == AudioFormatSupport::Case::supported;
    }, 10s));
    // Requested once, outside the waiting loop, which then only feeds the card until the state
    // reports a running recording.
    model->performStartStop(RecordingStopReason::action(RecordActionSource::user));
    ASSERT_TRUE(test::spinUntil([&] { deliver(); test::spinFor(10ms); return model->stateSnapshot().recording; }, 10s));
    // Thirty frames about 33 ms apart give roughly one second of movie, close to the pace of the
    // card's mode.
    for (int i = 0; i < 30; ++i) {
        deliver();
        test::spinFor(33ms);
    }

    // A lost signal: the card drops a frame, the recording stops and the operator is told.
    card->dropFrame();
    // Nothing is delivered during this wait, so the stop follows from the reported drop and not
    // from later frames.
    EXPECT_TRUE(test::spinUntil([&] { return !model->stateSnapshot().recording; }, 10s));
    const QDir desktop(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    const auto movies = desktop.entryInfoList({QStringLiteral("*.mov")}, QDir::Files);
    // An assertion, not an expectation, because front() below needs an entry in the list.
    ASSERT_EQ(movies.size(), 1);
    EXPECT_GT(movies.front().size(), 0);
    const auto packets = packetsByKind(movies.front().absoluteFilePath());
    // The key is looked up before at(), which throws when it is missing. An empty map from a
    // failed ffprobe run thus shows as 0 packets and a failed expectation.
    EXPECT_GT(packets.count("video") ? packets.at("video") : 0, 0) << "the card's pictures are recorded";
    EXPECT_GT(packets.count("audio") ? packets.at("audio") : 0, 0) << "the card's sound is recorded";
    EXPECT_TRUE(test::spinUntil([&] {
        const auto& events = coordinator.eventStore()->events();
        return std::any_of(events.begin(), events.end(), [](const AppEvent& event) {
            return event.message.key.find("DROPPED_FRAME") != std::string::npos;
        });
    }, 5s));
    // Frames pass again once the drop is handled.
    const auto before = model->intake().emittedFrames();
    // Compared with the count taken just before, since frames from the earlier phases are already
    // included in it.
    EXPECT_TRUE(test::spinUntil([&] { deliver(); test::spinFor(10ms); return model->intake().emittedFrames() > before; }, 5s));

    // The operator picks the embedded audio of the HDMI connector: both connections follow.
    settings.setAudioCaptureDevice(AudioCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("42"), true,
                                                      {QStringLiteral("HDMI (Embedded)"), 2}});
    EXPECT_TRUE(test::spinUntil([&] { return posted(coordinator, "EVENT_MESSAGE_CAPTURE_AUDIO_CONNECTION_SWITCHED"); }, 5s));
    // The chosen "HDMI (Embedded)" reaches the card as two settings: "HDMI" for the video
    // connection and "Embedded" for the audio connection.
    EXPECT_EQ(card->captureActiveVideoConnection(), QStringLiteral("HDMI"));
    EXPECT_EQ(card->captureActiveAudioConnection(), QStringLiteral("Embedded"));
    EXPECT_EQ(model->screenMirror().audioCaptureDevice().options.connection, QStringLiteral("HDMI (Embedded)"));
    // The card's video moved with its embedded audio, and the stored choice with it.
    const VideoCaptureDevice hdmi{CaptureFramework::blackmagic, QStringLiteral("42"), true, {QStringLiteral("HDMI")}};
    EXPECT_EQ(model->screenMirror().videoCaptureDevice(), hdmi);
    EXPECT_EQ(settings.videoCaptureDevice(), hdmi);


    // The card is unplugged: the operator hears of it.
    api->browser->unplug(card);
    // Waiting for the event first matters for the next check, which reads the model's device only
    // once the removal has been handled.
    EXPECT_TRUE(test::spinUntil([&] { return posted(coordinator, "EVENT_MESSAGE_CAPTURE_VIDEO_REMOVED"); }, 5s));
    EXPECT_EQ(coordinator.deckLinkModel()->videoDevice(), nullptr);

    coordinator.stop(true);
    // Neither the unplugging nor the stop rewrites the stored choice: it still names the card and
    // its HDMI connector.
    EXPECT_EQ(settings.videoCaptureDevice(), hdmi);
    test::spinFor(50ms);
}

// Without a recording: a lost frame is logged and the card passes frames
// again; an input that changes its format by itself has its next frame taken
// in anew, even at the same picture size.
TEST_F(DeckLinkCaptureWiringTest, ADroppedFrameIsLoggedAndAnInputFormatChangeIsTakenInAgain) {
    auto api = std::make_shared<test::FakeDeckLinkApi>();
    auto card = std::make_shared<FakeDeckLinkCard>(42, QStringLiteral("Stage left"));
    // The two modes share picture size and pixel format and differ only in frame duration,
    // 1001/30000 s against 1001/60000 s. A change between them can't be noticed from the size of a
    // frame.
    const auto slow = FakeDeckLinkCard::mode(1280, 720, "2vuy", 1001, 30000, QStringLiteral("720p29.97"));
    const auto fast = FakeDeckLinkCard::mode(1280, 720, "2vuy", 1001, 60000, QStringLiteral("720p59.94"));
    card->videoModes = {slow, fast};
    card->audioFormats = {FakeDeckLinkCard::audio(48000, 32, 2)};
    card->channelCounts = {2};
    api->browser->plug(card);
    AppCoordinator::useDeckLinkApi(api);

    DeviceSettings settings;
    // Only the video choice is stored here, so the wait below looks at the video device alone.
    settings.setVideoCaptureDevice({CaptureFramework::blackmagic, QStringLiteral("42"), true, {QStringLiteral("SDI")}});
    AppCoordinator coordinator;
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    coordinator.setDeviceSettings(&settings);
    coordinator.start(false);
    auto* model = coordinator.recordingModel();
    ASSERT_TRUE(test::spinUntil(
        [&] { return model->screenMirror().videoCaptureDevice().framework == CaptureFramework::blackmagic; }, 10s));
    std::int64_t frame = 0;
    const auto deliver = [&] {
        card->sendFrame(frame++);
        test::spinFor(10ms);
    };
    ASSERT_TRUE(test::spinUntil([&] { deliver(); return model->intake().hasCompositedFrame(); }, 10s));

    // The log's length is noted before the drop, so the search covers only lines written
    // afterwards.
    const auto linesBefore = test::appLines().size();
    card->dropFrame();
    EXPECT_TRUE(test::spinUntil(
        [&] { return !test::appLinesSince(linesBefore, "[Recording] A frame was dropped").empty(); }, 5s));
    EXPECT_FALSE(model->stateSnapshot().recording);
    const auto before = model->intake().emittedFrames();
    EXPECT_TRUE(test::spinUntil([&] { deliver(); return model->intake().emittedFrames() > before; }, 5s));

    // Makes sure the flag is set before the format change; otherwise finding it false later would
    // prove nothing.
    ASSERT_TRUE(model->internalStateSnapshot().didAnalyzeVideo);
    // A recording an interruption stopped, waiting to be resumed: the format change stops it for good.
    model->modifyInternalState([](RecordingModelInternalState& state) {
        state.needsResume = true;
        state.needsInterruptionStop = true;
    });
    card->changeInputFormat(fast);
    // The flags and the frame rate are read only after this event is seen, so they show the state
    // after the change was handled.
    ASSERT_TRUE(test::spinUntil(
        [&] { return posted(coordinator, "EVENT_MESSAGE_CAPTURE_VIDEO_FORMAT_CHANGED_UNEXPECTEDLY"); }, 5s));
    EXPECT_FALSE(model->internalStateSnapshot().needsResume);
    EXPECT_FALSE(model->internalStateSnapshot().needsInterruptionStop);
    // No frame was sent since: the next one is analysed as a new input's.
    EXPECT_FALSE(model->internalStateSnapshot().didAnalyzeVideo);
    // The optional is asserted to hold a value because the next line dereferences it.
    ASSERT_TRUE(model->screenMirror().activeVideoCaptureFrameRate().has_value());
    // The timescale of 60000 belongs to the fast mode; the slow one has 30000. The rate has
    // therefore followed the change before any frame in the new format was sent.
    EXPECT_EQ(model->screenMirror().activeVideoCaptureFrameRate()->minDuration.timescale, 60000);
    // Delivering frames again sets the flag anew, which shows that the first analysis was not
    // simply kept.
    EXPECT_TRUE(test::spinUntil([&] { deliver(); return model->internalStateSnapshot().didAnalyzeVideo; }, 5s));
    EXPECT_EQ(model->screenMirror().activeVideoCaptureResolution(), (VideoDimensions{1280, 720}));

    coordinator.stop(true);
    test::spinFor(50ms);
}

} // namespace
} // namespace kestrin
