// Linear timecode on capture cards in the running application: a connection
// on the card the recording takes its sound from is registered with the
// card's real options, so the recording's device and the preview's timecode
// channels follow and the card's timecode is decoded; a card that refuses
// shows why and keeps the connection's source as the operator chose it.
#include "app/AppCoordinator.h"
#include "families/ltc/model/LTCConnection.h"
#include "families/ltc/model/LTCConnectionHandler.h"
#include "families/ltc/model/LTCTestSupport.h"
#include "models/capture/decklink/DeckLinkModel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "support/FakeDeckLinkCard.h"
#include "support/Fixtures.h"
#include "support/GrantedAccess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::FakeDeckLinkCard;

using test::GrantedAccess;

// The numeric id also serves as the device's unique id in text form, so card 42 is the one that
// devices name as "42". It offers 48 kHz sound with 2 or 8 channels and nothing else; a request
// for 6 is how a test gets a refusal.
std::shared_ptr<FakeDeckLinkCard> makeCard(std::int32_t id) {
    auto card = std::make_shared<FakeDeckLinkCard>(id, QStringLiteral("Card %1").arg(id));
    card->videoModes = {FakeDeckLinkCard::mode(1280, 720, "2vuy", 1, 25, QStringLiteral("720p25"))};
    card->audioFormats = {FakeDeckLinkCard::audio(48000, 32, 2), FakeDeckLinkCard::audio(48000, 32, 8)};
    card->channelCounts = {2, 8};
    return card;
}

// Channels count from 1 here, as the operator sees them. The debouncer is cancelled after the last
// setter, so nothing is left pending in it when the connection is handed to the settings.
std::shared_ptr<LTCConnection> ltcConnection(const AudioCaptureDevice& device, int channel) {
    auto connection = makeLTCConnection();
    connection->setEnabled(true);
    connection->setAudioCaptureDevice(device);
    connection->setAudioChannel(channel);
    connection->interactionDebouncer().cancel();
    return connection;
}

class LTCDeckLinkWiringTest : public test::DesktopHomeTest {
protected:
    // The fake API is set through a static call and would outlast the test, so it is taken out
    // here. The test's own coordinator is a local and is already gone by then.
    void TearDown() override {
        AppCoordinator::useDeckLinkApi(nullptr);
        DesktopHomeTest::TearDown();
    }
    // Finds the running handler by the id of its connection. Null entries in the list are skipped,
    // and the result is null both when no handler has the id and when the one that has it is of
    // another type, so callers check it.
    std::shared_ptr<LTCConnectionHandler> handlerOf(AppCoordinator& coordinator, const QUuid& connectionId) {
        for (const auto& handler : coordinator.networkModel()->handlers(ConnectionKind::linearTimecode)) {
            if (handler && handler->connectionId() == connectionId)
                return std::dynamic_pointer_cast<LTCConnectionHandler>(handler);
        }
        return nullptr;
    }
};

// Two cards take part: 42 carries the recording's picture and sound and one timecode connection,
// 43 is read by a second connection alone. This shows that a refusal on one card leaves the other
// working.
TEST_F(LTCDeckLinkWiringTest, AConnectionOnTheRecordingsCardIsRegisteredWithTheCardsOptionsAndARefusalKeepsTheSource) {
    auto api = std::make_shared<test::FakeDeckLinkApi>();
    auto recordingCard = makeCard(42);
    auto timecodeCard = makeCard(43);
    api->browser->plug(recordingCard);
    api->browser->plug(timecodeCard);
    // Set before the coordinator is made and started, so that the devices chosen below are looked
    // up on the fake cards.
    AppCoordinator::useDeckLinkApi(api);

    // Declared before the coordinator, which is given a pointer to it: locals are destroyed in
    // reverse order, so the settings outlive the coordinator.
    DeviceSettings settings;
    settings.setVideoCaptureDevice(VideoCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("42"), true, {QStringLiteral("SDI")}});
    settings.setAudioCaptureDevice(AudioCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("42"), true,
                                                      {QStringLiteral("SDI (Embedded)"), 2}});
    AppCoordinator coordinator;
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    coordinator.setDeviceSettings(&settings);
    coordinator.start(false);
    auto* model = coordinator.recordingModel();
    // The connections are added only once the recording has its card and the network model runs,
    // so what follows tests registration with a recording already in progress and not the order of
    // starting up.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            return model->screenMirror().audioCaptureDevice().framework == CaptureFramework::blackmagic &&
                   coordinator.networkModel()->isRunning();
        },
        10s));
    // Taken before any connection exists; the later comparisons with it show that registering a
    // reader with matching options leaves the recording's device as it was.
    const AudioCaptureDevice recorded = model->screenMirror().audioCaptureDevice();

    // The connection names the card without options; the card says what it delivers.
    auto onRecordingCard = ltcConnection(AudioCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("42"), false, {}}, 2);
    // Six channels lie between the 2 and 8 the card offers, and the connection name is left empty,
    // so the channel count is what gets refused.
    const AudioCaptureDevice chosen{CaptureFramework::blackmagic, QStringLiteral("43"), true, {{}, 6}};
    auto refused = ltcConnection(chosen, 1);
    coordinator.portableSettings()->setConnections({EquatableConnection{onRecordingCard}, EquatableConnection{refused}});
    ASSERT_TRUE(test::spinUntil([&] { return onRecordingCard->info().status() == ConnectionStatus::listening(); }, 10s));
    // One observer for two connections: the one on card 43 is not among the recording's readers.
    // This is an ASSERT because front() below needs an entry.
    ASSERT_EQ(model->timecodeTap().audioTimecodeObservers().size(), 1u);
    // The connection named the card without options, yet its observer holds the full device, equal
    // to the recording's own.
    EXPECT_EQ(model->timecodeTap().audioTimecodeObservers().front().device, recorded);
    EXPECT_EQ(model->timecodeTap().audioTimecodeObservers().front().channel, 2);
    EXPECT_EQ(model->screenMirror().audioCaptureDevice(), recorded);
    // The preview counts channels from 0, so the connection's channel 2 appears as index 1.
    EXPECT_EQ(model->audioChannels().audioPreview().timecodeFormatChannelIndexes().at(AudioPreview::TimecodeFormat::ltc),
              (std::set<std::int64_t>{1}));
    EXPECT_EQ(settings.audioCaptureDevice(), recorded);
    // The stored connection takes the options the card delivers, so the show saves them.
    EXPECT_EQ(onRecordingCard->audioCaptureDevice(), recorded);

    // The card's sound carries libltc's timecode on its second channel.
    auto handler = handlerOf(coordinator, onRecordingCard->id());
    ASSERT_TRUE(handler);
    std::int64_t frame = 0;
    // Each packet of sound follows a picture with the next frame number, and the short spin lets
    // the application handle one packet before the next arrives.
    for (auto& packet : test::cardPackets(test::encodedTimecode(25, LTC_TV_625_50, 2, 6), 25)) {
        recordingCard->sendFrame(frame++);
        recordingCard->sendSamples(std::move(packet), 2);
        test::spinFor(2ms);
    }
    // Decoding goes on after the last packet is sent, so the message is polled. It is empty until
    // a first frame is decoded; the hour and the rate together show that it came from the encoded
    // signal.
    EXPECT_TRUE(test::spinUntil([&] {
        const auto message = handler->timecodeMessage();
        return message && message->h == 6 && message->frameRate == TimecodeFrameRate::fps25;
    }, 5s)) << "no timecode from the recording's card";

    // The other card has no six-channel audio: the connection says so and
    // keeps its source.
    EXPECT_TRUE(test::spinUntil([&] {
        return refused->info().status() ==
               ConnectionStatus::disconnected(QStringLiteral("The capture card refused the audio input."));
    }, 10s)) << plainText(refused->info().status());
    // The six channels stay stored although the card turned them down: unlike an accepted
    // registration, a refusal writes nothing back to the connection.
    EXPECT_EQ(refused->audioCaptureDevice(), chosen);
    EXPECT_FALSE(timecodeCard->captureActive());

    // Stopped explicitly, then given a moment to run work still queued, while the cards, settings
    // and connections are all still alive.
    coordinator.stop(true);
    test::spinFor(50ms);
}

// An edit of a connection that reads the recording's own card: the card
// changes, and its answer reaches the recording's audio and video choices,
// the stored choices, the recording screen's entry and every other reader of
// the card; a refusal reaches only the readers.
class LTCDeckLinkOptionsTest : public test::EndToEndHomeTest {
protected:
    // Leaves the application running with two readers, edited on channel 2 and other on channel 1,
    // both on the recording's card with SDI embedded sound in two channels. The tests start from
    // that state.
    void SetUp() override {
        EndToEndHomeTest::SetUp();
        api->browser->plug(card);
        AppCoordinator::useDeckLinkApi(api);
        settings.setVideoCaptureDevice(VideoCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("42"), true,
                                                          {QStringLiteral("SDI")}});
        settings.setAudioCaptureDevice(AudioCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("42"), true,
                                                          {QStringLiteral("SDI (Embedded)"), 2}});
        coordinator = std::make_unique<AppCoordinator>();
        coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
        coordinator->setDeviceSettings(&settings);
        coordinator->start(false);
        model = coordinator->recordingModel();
        // A failed ASSERT leaves SetUp at once; the test body is then skipped but TearDown still
        // runs.
        ASSERT_TRUE(test::spinUntil(
            [&] {
                return model->screenMirror().audioCaptureDevice().framework == CaptureFramework::blackmagic &&
                       coordinator->networkModel()->isRunning();
            },
            10s));
        // Both connections start without options, so once they listen they have taken the card's,
        // and a later change in the other one can only come from the edit.
        const AudioCaptureDevice onCard{CaptureFramework::blackmagic, QStringLiteral("42"), false, {}};
        edited = ltcConnection(onCard, 2);
        other = ltcConnection(onCard, 1);
        coordinator->portableSettings()->setConnections({EquatableConnection{edited}, EquatableConnection{other}});
        ASSERT_TRUE(test::spinUntil([&] { return edited->info().status() == ConnectionStatus::listening() &&
                                                 other->info().status() == ConnectionStatus::listening(); },
                                    10s));
        ASSERT_EQ(model->timecodeTap().audioTimecodeObservers().size(), 2u);
    }
    // The order matters: the coordinator is stopped, queued work gets a moment to run, and the
    // coordinator is destroyed before the fake API is taken away and the base fixture cleans up.
    // The model pointer is not valid after the reset.
    void TearDown() override {
        if (coordinator) coordinator->stop(true);
        test::spinFor(50ms);
        coordinator.reset();
        AppCoordinator::useDeckLinkApi(nullptr);
        EndToEndHomeTest::TearDown();
    }
    // The operator picks options of the same card in the connection's editor.
    void choose(const QString& connection, int channels) {
        // The tests look at the card and the recording right after this returns, without waiting,
        // so the edit has to have its whole effect by then.
        edited->setAudioCaptureDevice(AudioCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("42"), true,
                                                         {connection, channels}});
        edited->interactionDebouncer().cancel();
    }
    // Looks the card up in the recording screen's list by framework and id, leaving the options
    // out of the match because they are what the tests compare. If the card is not listed the
    // result is empty, and the comparison fails plainly.
    std::optional<AudioCaptureDevice> screenEntry() const {
        for (const auto& entry : model->view().audioCaptureDevicesList())
            if (entry.device.framework == CaptureFramework::blackmagic && entry.device.uniqueId == QStringLiteral("42"))
                return entry.device;
        return std::nullopt;
    }

    std::shared_ptr<test::FakeDeckLinkApi> api = std::make_shared<test::FakeDeckLinkApi>();
    std::shared_ptr<FakeDeckLinkCard> card = makeCard(42);
    DeviceSettings settings;
    std::unique_ptr<AppCoordinator> coordinator;
    // Owned by the coordinator; set in SetUp once the coordinator has started.
    RecordingModel* model = nullptr;
    std::shared_ptr<LTCConnection> edited;
    std::shared_ptr<LTCConnection> other;
};

TEST_F(LTCDeckLinkOptionsTest, AnotherConnectionMovesTheRecordingsSoundAndPictureWithTheCard) {
    // The embedded sound of the other input moves the card's picture too.
    choose(QStringLiteral("HDMI (Embedded)"), 2);
    // An ASSERT, as the remaining checks mean little if the card itself did not switch. Only the
    // sound's connection was chosen: HDMI (Embedded) for sound makes the card's picture connection
    // HDMI.
    ASSERT_EQ(card->captureActiveVideoConnection(), std::optional<QString>(QStringLiteral("HDMI")));
    const AudioCaptureDevice applied{CaptureFramework::blackmagic, QStringLiteral("42"), true,
                                     {QStringLiteral("HDMI (Embedded)"), 2}};
    EXPECT_EQ(model->screenMirror().audioCaptureDevice(), applied);
    EXPECT_EQ(settings.audioCaptureDevice(), applied);
    const VideoCaptureDevice picture{CaptureFramework::blackmagic, QStringLiteral("42"), true, {QStringLiteral("HDMI")}};
    EXPECT_EQ(model->screenMirror().videoCaptureDevice(), picture);
    EXPECT_EQ(settings.videoCaptureDevice(), picture);
    EXPECT_EQ(screenEntry(), std::optional(applied));
    // This connection was never edited; it gets the new options because it reads the same card.
    EXPECT_EQ(other->audioCaptureDevice(), applied);
    for (const auto& observer : model->timecodeTap().audioTimecodeObservers())
        EXPECT_EQ(observer.device, applied);
    // The readers' channels are still those of the recording's sound.
    EXPECT_EQ(model->audioChannels().audioPreview().timecodeFormatChannelIndexes().at(AudioPreview::TimecodeFormat::ltc),
              (std::set<std::int64_t>{0, 1}));
}

TEST_F(LTCDeckLinkOptionsTest, ARefusedConnectionReachesOnlyTheOtherReaders) {
    // Both choices are noted before the edit, so the checks at the end compare with what the
    // recording really had.
    const AudioCaptureDevice recorded = model->screenMirror().audioCaptureDevice();
    const VideoCaptureDevice picture = model->screenMirror().videoCaptureDevice();
    // Set before the choice, since the card is asked while the choice is being made.
    card->refuseAudioConnection = true;
    choose(QStringLiteral("AES/EBU"), 2);
    const AudioCaptureDevice requested{CaptureFramework::blackmagic, QStringLiteral("42"), true,
                                       {QStringLiteral("AES/EBU"), 2}};
    // The readers share one device, so even a refused request is passed on to them and they keep
    // naming the same options as the edited connection.
    EXPECT_EQ(other->audioCaptureDevice(), requested);
    for (const auto& observer : model->timecodeTap().audioTimecodeObservers())
        EXPECT_EQ(observer.device, requested);
    // From here on nothing may have moved: the recording, the stored choices and the screen's
    // entry still name SDI (Embedded) with two channels.
    EXPECT_EQ(model->screenMirror().audioCaptureDevice(), recorded);
    EXPECT_EQ(settings.audioCaptureDevice(), recorded);
    EXPECT_EQ(model->screenMirror().videoCaptureDevice(), picture);
    EXPECT_EQ(screenEntry(), std::optional(recorded));
}

TEST_F(LTCDeckLinkOptionsTest, AnotherChannelCountGoesToTheCardAndHoldsTheRecordingsSoundWhileItChanges) {
    choose(QStringLiteral("SDI (Embedded)"), 8);
    const AudioCaptureDevice eight{CaptureFramework::blackmagic, QStringLiteral("42"), true,
                                   {QStringLiteral("SDI (Embedded)"), 8}};
    // Read from the card's active format, so it shows that the card was really reopened with eight
    // channels and not only that the stored choices changed.
    EXPECT_EQ(card->captureActiveAudioFormatDescription()->stream->channelsPerFrame, 8u);
    EXPECT_EQ(model->screenMirror().audioCaptureDevice(), eight);
    EXPECT_EQ(settings.audioCaptureDevice(), eight);
    EXPECT_EQ(screenEntry(), std::optional(eight));
    EXPECT_EQ(other->audioCaptureDevice(), eight);
    // The hold has to end by itself. Waiting for that also prepares the second half, where the
    // flag being set again can then be put down to the new call.
    ASSERT_TRUE(test::spinUntil([&] { return !model->stateSnapshot().audioSwitching; }, 5s))
        << "the recording's sound stays held back";

    // Asked for the recording's own device as it stands: its sound is held
    // back for a moment and its format looked at again.
    model->modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = true; });
    // The device passed in still says eight channels and the separate count says 2. The count
    // wins: both the card and the recording's device end up with 2.
    model->timecodeTap().changeTimecodeAudioDeviceOptions(model->screenMirror().audioCaptureDevice(), 2);
    // Checked without waiting: the hold has to be in place when the call returns, before any sound
    // in the new format can arrive.
    EXPECT_TRUE(model->stateSnapshot().audioSwitching);
    EXPECT_FALSE(model->stateSnapshot().didAnalyzeAudio);
    EXPECT_EQ(card->captureActiveAudioFormatDescription()->stream->channelsPerFrame, 2u);
    EXPECT_EQ(model->screenMirror().audioCaptureDevice().options.channelsPerFrame, 2);
    EXPECT_TRUE(test::spinUntil([&] { return !model->stateSnapshot().audioSwitching; }, 5s))
        << "the recording's sound stays held back";
}

} // namespace
} // namespace kestrin
