// Linear timecode read from a capture card: the card model opens the card
// with the connection's channels and connection, connections on one card
// share it, a card that refuses leaves the connection's source as chosen and
// is tried again, and the card's audio carrying timecode reaches the LTC widgets.
#include "families/ltc/model/LTCConnectionHandler.h"
#include "families/ltc/model/LTCTestSupport.h"
#include "foundation/EventStore.h"
#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"
#include "models/capture/decklink/DeckLinkModel.h"
#include "support/FakeDeckLinkCard.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::FakeDeckLinkCard;

// Runs the LTC connection handler against a fake capture-card API, so the path from a connection's
// settings through DeckLinkModel and the card to the decoder and widget feeds works without
// hardware. The fixture plugs in two cards, numbered 7 and 8, builds one card model over them and
// hands it to the handlers through the fake services. Tests start handlers with the fixture's
// start helper, then compare the connection's status with what the card and the registrations say.
// Samples cross the capture queue, then the timecode queue, then the widget queue, so these have
// to be drained in that order before results are read.
std::shared_ptr<FakeDeckLinkCard> makeCard(std::int32_t id) {
    auto card = std::make_shared<FakeDeckLinkCard>(id, QStringLiteral("Card %1").arg(id));
    card->videoModes = {FakeDeckLinkCard::mode(1920, 1080, "2vuy", 1, 25, QStringLiteral("1080p25"))};
    card->audioFormats = {FakeDeckLinkCard::audio(48000, 32, 2), FakeDeckLinkCard::audio(48000, 32, 8)};
    return card;
}

// The id is the card's number as text, so card 8 is "8". For a card that is not yet running, the
// channel count has to be one it offers, 2 or 8 here, or the start is refused.
AudioCaptureDevice onCard(const QString& id, const QString& connection, int channels) {
    return AudioCaptureDevice{CaptureFramework::blackmagic, id, true, {connection, channels}};
}

// Members are destroyed in reverse order, so handlers and connections go first, then the services,
// which hold a bare pointer to the card model, then the model and the store.
class LTCDeckLinkInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The installed pointer refers to a fixture member, so TearDown clears it, and does so
        // last, once the queued work has run out.
        EventStore::install(&store);
        api->browser->plug(recordingCard);
        api->browser->plug(timecodeCard);
        DeckLinkModel::Environment environment;
        environment.api = api;
        environment.captureQueue = captureQueue;
        // The model gets the same static queue the handlers use, so one sync on
        // LTCConnectionHandler::queue() waits for work from both.
        environment.timecodeQueue = LTCConnectionHandler::queue();
        environment.postToMain = [](std::function<void()> work) { postToMain(std::move(work)); };
        cards = DeckLinkModel::make(std::move(environment));
        cards->start();
        cards->refreshCaptureDevices(true);
        // Both cards must be known before a handler starts, or a set-up failure would look like a
        // handler refusing its source.
        ASSERT_EQ(cards->audioCaptureDevices().size(), 2u);
        services->cards = cards.get();
    }
    void TearDown() override {
        // Handlers stop first so that no new work is produced. Each empty sync then returns once
        // the work queued before it has run; going from capture to timecode to widgets also
        // catches what one stage passed to the next.
        for (const auto& handler : handlers) handler->stop();
        captureQueue->sync([] {});
        LTCConnectionHandler::queue()->sync([] {});
        feeds->queue()->sync([] {});
        EventStore::install(nullptr);
    }
    // Returns a handler that has already been started. Connections and handlers are appended
    // together, so connections[0] belongs to the first handler a test starts. A widget has to be
    // added under the connection's id before the start, or it could miss the first positions.
    std::shared_ptr<LTCConnectionHandler> start(const AudioCaptureDevice& device, int channel,
                                                std::shared_ptr<test::RecordingLTCWidget> widget = nullptr) {
        auto connection = makeLTCConnection();
        connection->setEnabled(true);
        connection->setAudioCaptureDevice(device);
        connection->setAudioChannel(channel);
        // Drops whatever the setters above left pending, so no delayed reaction to them arrives in
        // the middle of a test.
        connection->interactionDebouncer().cancel();
        connections.push_back(connection);
        if (widget) feeds->add(connection->id(), widget);
        auto handler = LTCConnectionHandler::make(connection, nullptr, services, feeds);
        handlers.push_back(handler);
        handler->start();
        return handler;
    }

    EventStore store;
    std::shared_ptr<test::FakeDeckLinkApi> api = std::make_shared<test::FakeDeckLinkApi>();
    std::shared_ptr<FakeDeckLinkCard> recordingCard = makeCard(7);
    std::shared_ptr<FakeDeckLinkCard> timecodeCard = makeCard(8);
    std::shared_ptr<SerialQueue> captureQueue = SerialQueue::make("test.ltc.decklink.capture");
    std::shared_ptr<DeckLinkModel> cards;
    std::shared_ptr<test::FakeLTCServices> services = std::make_shared<test::FakeLTCServices>();
    std::shared_ptr<test::FakeWidgetFeeds> feeds = std::make_shared<test::FakeWidgetFeeds>();
    std::vector<std::shared_ptr<LTCConnection>> connections;
    std::vector<std::shared_ptr<LTCConnectionHandler>> handlers;
};

TEST_F(LTCDeckLinkInputTest, TwoConnectionsOnOneCardShareItAndTheLastToStopStopsIt) {
    const auto device = onCard(QStringLiteral("8"), QStringLiteral("AES/EBU"), 8);
    auto first = start(device, 1);
    auto second = start(device, 2);
    // Read straight after the starts with no queue drained: a start has to have taken effect by
    // the time it returns.
    for (const auto& connection : connections) EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_TRUE(timecodeCard->captureActive());
    EXPECT_EQ(timecodeCard->captureActiveAudioConnection(), QStringLiteral("AES/EBU"));
    for (const auto& handler : {first, second}) {
        EXPECT_TRUE(handler->isObservingDeckLink());
        EXPECT_EQ(handler->observedDeckLinkDeviceId(), QStringLiteral("8"));
        EXPECT_FALSE(handler->isStartRequired());
        EXPECT_FALSE(handler->isRestartRequired());
    }
    // The recording side learns which card and channels carry the timecode.
    ASSERT_EQ(services->registrations.size(), 2u);
    EXPECT_EQ(services->registrations[0].device, device);
    EXPECT_TRUE(services->registrations[0].captureCard);
    // Registrations stand in the order of the starts, so index 1 is the second handler with its
    // channel 2.
    EXPECT_EQ(services->registrations[1].channel, 2);

    // Another card named in the connection asks for a restart.
    connections[0]->setAudioCaptureDevice(onCard(QStringLiteral("7"), QString(), 2));
    // Only the setting has changed. The first handler goes on reading card 8 until it is stopped,
    // so the stop below is still one of two readers leaving that card.
    EXPECT_TRUE(first->isRestartRequired());

    first->stop();
    EXPECT_TRUE(timecodeCard->captureActive()) << "the other connection still reads the card";
    EXPECT_TRUE(second->isObservingDeckLink());
    EXPECT_FALSE(first->isObservingDeckLink());
    // Its connection is still enabled, so a stopped handler asks to be started.
    EXPECT_TRUE(first->isStartRequired());
    second->stop();
    EXPECT_FALSE(timecodeCard->captureActive());
    EXPECT_TRUE(services->registrations.empty());
}

TEST_F(LTCDeckLinkInputTest, AConnectionOnTheRecordingsAudioCardLeavesTheCardAsItIs) {
    AudioDeviceRequest stereo;
    stereo.options = AudioCaptureDeviceOptions{{}, 2};
    // The recording has to open card 7 first, with two channels; any other alternative in the
    // variant would mean there is no running capture for the handler to join.
    ASSERT_TRUE(std::holds_alternative<CaptureAudioDeviceUpdate>(
        cards->updateAudioDevice(*cards->discoveredAudioDevice(onCard(QStringLiteral("7"), {}, 2)), stereo, false)));
    const auto format = recordingCard->captureActiveAudioFormatDescription();
    ASSERT_TRUE(format);
    // The counters catch a stop followed by a start in the same format, which comparing the format
    // alone would miss.
    const int starts = recordingCard->startCount();
    const int stops = recordingCard->stopCount();
    auto handler = start(onCard(QStringLiteral("7"), QStringLiteral("AES/EBU"), 8), 1);
    EXPECT_EQ(connections[0]->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(recordingCard->startCount(), starts);
    EXPECT_EQ(recordingCard->stopCount(), stops);
    EXPECT_EQ(recordingCard->captureActiveAudioFormatDescription(), format);
    // What is registered is what the card delivers, not what the connection asked for.
    ASSERT_EQ(services->registrations.size(), 1u);
    // The connection asked for AES/EBU with 8 channels; the running capture has the embedded SDI
    // audio with 2, and both values are taken from it.
    EXPECT_EQ(services->registrations[0].device, onCard(QStringLiteral("7"), QStringLiteral("SDI (Embedded)"), 2));
    handler->stop();
    // Stopping the handler gives up its own use of the card only, so the recording's capture runs
    // on.
    EXPECT_TRUE(recordingCard->captureActive());
}

TEST_F(LTCDeckLinkInputTest, ARefusingCardKeepsTheSourceAndIsTriedAgain) {
    // The card offers 2 and 8 channels, so a request for 6 is one it has to refuse.
    const auto chosen = onCard(QStringLiteral("8"), QString(), 6);
    auto handler = start(chosen, 1);
    const auto& connection = connections[0];
    const auto refusedStatus = ConnectionStatus::disconnected(QStringLiteral("The capture card refused the audio input."));
    EXPECT_EQ(connection->info().status(), refusedStatus);
    // A card busy or set up otherwise for a moment must not erase the show's set-up.
    EXPECT_EQ(connection->audioCaptureDevice(), chosen);
    EXPECT_FALSE(handler->isObservingDeckLink());
    EXPECT_FALSE(timecodeCard->captureActive());
    EXPECT_TRUE(services->registrations.empty());

    // The revival tries the card again while it refuses, and nothing changes.
    EXPECT_TRUE(handler->isStartRequired());
    // A second refusal has to end just as the first did, with the same status and the same
    // six-channel choice.
    handler->revive();
    EXPECT_EQ(connection->info().status(), refusedStatus);
    EXPECT_EQ(connection->audioCaptureDevice(), chosen);

    // Once the operator chooses a count the card offers, it starts.
    connection->setAudioCaptureDevice(onCard(QStringLiteral("8"), QString(), 2));
    // Nothing is being read at this point, so restart also has to work as a plain start.
    handler->restart();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_TRUE(handler->isObservingDeckLink());
}

TEST_F(LTCDeckLinkInputTest, TheCardsAudioCarryingTimecodeReachesTheWidgets) {
    auto widget = std::make_shared<test::RecordingLTCWidget>();
    auto handler = start(onCard(QStringLiteral("8"), QString(), 2), 2, widget);
    ASSERT_EQ(connections[0]->info().status(), ConnectionStatus::listening());

    // libltc's signal on the second channel, one video frame of samples per packet.
    for (auto& packet : test::cardPackets(test::encodedTimecode(25, LTC_TV_625_50, 2, 5), 25))
        timecodeCard->sendSamples(std::move(packet), 2);
    // Capture is drained before timecode; the other way round, the second sync could return before
    // the last packet had been handed over.
    captureQueue->sync([] {});
    LTCConnectionHandler::queue()->sync([] {});
    const auto message = handler->timecodeMessage();
    ASSERT_TRUE(message) << "no timecode from the card";
    EXPECT_EQ(message->h, 5);
    EXPECT_EQ(message->frameRate, TimecodeFrameRate::fps25);
    EXPECT_TRUE(test::spinUntil(
        [&] {
            feeds->queue()->sync([] {});
            const auto updates = widget->updates();
            // The signal runs for two seconds from hour 5, so a seconds value of 1 shows that the
            // widgets got past the first 25 labels. An update may be empty, hence the check before
            // it is read.
            return !updates.empty() && updates.back() && updates.back()->h == 5 && updates.back()->s >= 1;
        },
        5s))
        << "the widgets got no position";
}

} // namespace
} // namespace kestrin
