// The live half of a linear-timecode connection without sound: its start and
// status, the questions the network model asks, and what a decoded frame
// becomes for the widgets and the actions.
#include "families/ltc/model/LTCConnectionHandler.h"
#include "families/ltc/model/LTCTestSupport.h"
#include "foundation/EventStore.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class LTCHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventStore::install(&store);
        connection = makeLTCConnection();
        connection->setEnabled(true);
        connection->interactionDebouncer().cancel();
        feeds->add(connection->id(), widget);
        handler = LTCConnectionHandler::make(connection, nullptr, services, feeds);
    }
    void TearDown() override {
        handler->stop();
        EventStore::install(nullptr);
    }
    int events(const std::string& key) {
        test::spinFor(20ms);
        return static_cast<int>(std::count_if(store.events().begin(), store.events().end(),
                                              [&](const AppEvent& e) { return e.message.key == key; }));
    }
    // What the widgets were given once the widget queue is done.
    std::vector<std::optional<LinearTimecodeMessage>> widgetUpdates() {
        feeds->queue()->sync([] {});
        return widget->updates();
    }

    EventStore store;
    std::shared_ptr<test::FakeLTCServices> services = std::make_shared<test::FakeLTCServices>();
    std::shared_ptr<test::FakeWidgetFeeds> feeds = std::make_shared<test::FakeWidgetFeeds>();
    std::shared_ptr<test::RecordingLTCWidget> widget = std::make_shared<test::RecordingLTCWidget>();
    std::shared_ptr<LTCConnection> connection;
    std::shared_ptr<LTCConnectionHandler> handler;
};

TEST_F(LTCHandlerTest, TheDecoderStartsWithTheConnectionsChannelFreewheelAndGate) {
    struct Case {
        int channel;
        bool freewheel;
        std::uint64_t frames;
        float gate;
        int decoderChannel;
        std::uint64_t decoderFrames;
    };
    const Case cases[] = {
        {1, false, 5, -60, 0, 0},
        {2, true, 5, -42, 1, 5},
        {0, true, 30, -121, -1, 30},
        {INT_MIN, false, 12, -5, INT_MIN, 0}, // the lowest channel has none before it
    };
    for (const auto& c : cases) {
        auto settings = makeLTCConnection();
        settings->setAudioChannel(c.channel);
        settings->setFreewheel(c.freewheel);
        settings->setNumberFramesToFreewheel(c.frames);
        settings->setGateValueInDecibels(c.gate);
        const auto made = LTCConnectionHandler::make(settings, nullptr, services, feeds);
        EXPECT_EQ(made->decoderAudioChannel(), c.decoderChannel) << c.channel;
        EXPECT_EQ(made->decoderFramesToFreewheel(), c.decoderFrames);
        EXPECT_EQ(made->decoderGate(), c.gate);
        EXPECT_EQ(settings->info().status(), ConnectionStatus::disabled());
    }
}

TEST_F(LTCHandlerTest, ADisabledConnectionOpensNothingAndShowsDisabled) {
    connection->setEnabled(false);
    connection->interactionDebouncer().cancel();
    services->sources.present.insert(QStringLiteral("src"));
    connection->setAudioCaptureDevice({CaptureFramework::avFoundation, QStringLiteral("src"), false, {}});
    handler->start();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_TRUE(services->log.empty());
    EXPECT_TRUE(services->registrations.empty());
    EXPECT_FALSE(handler->openDeviceId());
    EXPECT_TRUE(handler->isStopRequired());
    EXPECT_FALSE(handler->isStartRequired());
}

// A source that cannot be opened now may come back: the connection keeps it,
// shows the failure once however often the revival tries, and reads again
// when the source is there.
TEST_F(LTCHandlerTest, AMissingSourceIsReportedOnceAndKeptForTheNextRevival) {
    auto now = std::chrono::steady_clock::now();
    handler->setClock([&now] { return now; });
    const AudioCaptureDevice device{CaptureFramework::avFoundation, QStringLiteral("gone"), false, {}};
    connection->setAudioCaptureDevice(device);
    connection->interactionDebouncer().cancel();
    const auto before = test::appLines().size();
    handler->start();
    // Not listed yet at the first start: waited for, without a failure.
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(events("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 0);
    EXPECT_TRUE(test::appLinesSince(before, "Stopped listening for Linear Timecode with error").empty());
    EXPECT_EQ(services->sourceWaiters.size(), 1u);
    now += LTCConnectionHandler::sourceListingGrace - 1ms;
    ASSERT_TRUE(handler->isStartRequired());
    handler->revive();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(services->sourceWaiters.size(), 1u) << "one wait however often it starts";

    // Still missing once the sources had time to be listed.
    now += 1ms;
    handler->revive();
    const auto status = connection->info().status();
    EXPECT_EQ(status.statusCase(), ConnectionStatus::Case::disconnected);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(handler->isStartRequired());
        handler->revive();
    }
    EXPECT_EQ(connection->info().status(), status);
    EXPECT_EQ(events("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 1);
    EXPECT_EQ(test::appLinesSince(before, "Stopped listening for Linear Timecode with error").size(), 1u);
    EXPECT_EQ(connection->audioCaptureDevice(), device);
    EXPECT_TRUE(services->registrations.empty());

    // Without a recording model the text is the same: still said once.
    services->hasRecording = false;
    handler->revive();
    EXPECT_EQ(events("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 1);
}

TEST_F(LTCHandlerTest, TurningFreewheelOffRestartsWithNoFramesToFill) {
    connection->setFreewheel(true);
    connection->interactionDebouncer().cancel();
    const auto made = LTCConnectionHandler::make(connection, nullptr, services, feeds);
    ASSERT_EQ(made->decoderFramesToFreewheel(), 5u);
    connection->setFreewheel(false);
    connection->interactionDebouncer().cancel();
    EXPECT_TRUE(made->isRestartRequired());
    made->restart();
    EXPECT_EQ(made->decoderFramesToFreewheel(), 0u);
}

TEST_F(LTCHandlerTest, AFrameBecomesAPositionWithTheFractionOfItsRate) {
    struct Case {
        std::uint8_t frame;
        TimecodeFrameRate rate;
        double fractions;
    };
    const Case cases[] = {
        {12, TimecodeFrameRate::fps25, 0.48},
        {15, TimecodeFrameRate::df30, 15 / 29.97},
        {23, TimecodeFrameRate::fps24, 23 / 24.0},
        {29, TimecodeFrameRate::nd30, 29 / 30.0},
        {3, TimecodeFrameRate::invalid, 3},
    };
    for (const auto& c : cases) {
        handler->receiveTimecode({1, 2, 3, c.frame, false, c.rate});
        const auto message = handler->timecodeMessage();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->f, c.frame);
        EXPECT_EQ(message->h, 1);
        EXPECT_EQ(message->s, 3);
        EXPECT_FALSE(message->sf);
        EXPECT_EQ(message->frameRate, c.rate);
        EXPECT_DOUBLE_EQ(message->fractions, c.fractions);
    }
}

TEST_F(LTCHandlerTest, ARepeatedFrameReachesTheWidgetsAndActionsOnce) {
    handler->setTimecodeActionsObserved(true);
    const LTCDecodedFrame frame{10, 0, 0, 4, false, TimecodeFrameRate::fps25};
    handler->receiveTimecode(frame);
    handler->receiveTimecode(frame);
    auto mended = frame;
    mended.errorCorrected = true; // the freewheeler's frame is another message
    handler->receiveTimecode(mended);
    EXPECT_EQ(widgetUpdates().size(), 2u);
    EXPECT_EQ(services->forwardedMessages().size(), 2u);
    EXPECT_TRUE(services->forwardedMessages().back().errorCorrected);

    // Not observed: the widgets still follow, the actions hear nothing.
    handler->setTimecodeActionsObserved(false);
    handler->receiveTimecode({10, 0, 0, 5, false, TimecodeFrameRate::fps25});
    EXPECT_EQ(widgetUpdates().size(), 3u);
    EXPECT_EQ(services->forwardedMessages().size(), 2u);

    // Rebuilt widgets get the last position again.
    handler->refreshWidgets();
    const auto updates = widgetUpdates();
    ASSERT_EQ(updates.size(), 4u);
    ASSERT_TRUE(updates.back());
    EXPECT_EQ(updates.back()->f, 5);
}

TEST_F(LTCHandlerTest, EachDistinctDecodeErrorIsLoggedOnceUntilAnotherComes) {
    const auto before = test::appLines().size();
    const std::string first = "No signal " + std::to_string(::getpid());
    for (int i = 0; i < 3; ++i) handler->receiveDecodeError(first);
    handler->receiveDecodeError("");
    handler->receiveDecodeError("");
    handler->receiveDecodeError(first);
    EXPECT_EQ(test::appLinesSince(before, "[LTC] " + first).size(), 2u);
    EXPECT_EQ(test::appLinesSince(before, "[LTC] Unknown error").size(), 1u);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
}

// A buffer of 16-bit samples, interleaved.
AudioSampleBufferRef silence(double rate, std::uint32_t channels, std::size_t frames) {
    auto buffer = std::make_shared<AudioSampleBuffer>();
    AudioStreamBasicDescription format;
    format.sampleRate = rate;
    format.formatFlags = AudioStreamBasicDescription::isSignedInteger | AudioStreamBasicDescription::isPacked;
    format.bitsPerChannel = 16;
    format.channelsPerFrame = channels;
    format.bytesPerFrame = 2 * channels;
    format.bytesPerPacket = format.bytesPerFrame;
    buffer->format = format;
    buffer->sampleCount = static_cast<std::int64_t>(frames);
    buffer->buffers.emplace_back(frames * format.bytesPerFrame);
    buffer->channelsPerBuffer.push_back(channels);
    return buffer;
}

TEST_F(LTCHandlerTest, AChangedFormatIsLoggedAndTheChannelCountReportedOnlyOnChange) {
    const auto before = test::appLines().size();
    const std::string line = "Receiving audio as ";
    const auto id = connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    auto feed = [&](const AudioSampleBufferRef& buffer) {
        LTCConnectionHandler::queue()->sync([&] { handler->receiveAudio(buffer); });
    };
    feed(silence(48000, 2, 480));
    feed(silence(48000, 2, 480));
    feed(std::make_shared<AudioSampleBuffer>()); // no format: dropped
    EXPECT_EQ(test::appLinesSince(before, "for connection " + id).size(), 1u);
    feed(silence(44100, 2, 441));
    feed(silence(44100, 4, 441));
    const auto lines = test::appLinesSince(before, "for connection " + id);
    EXPECT_EQ(lines.size(), 3u);
    for (const auto& l : lines) EXPECT_NE(l.find(line), std::string::npos) << l;
    EXPECT_EQ(services->reportedCounts(), (std::vector<std::optional<std::int64_t>>{2, 4}));
    // A start forgets the device: its count is withdrawn.
    handler->start();
    LTCConnectionHandler::queue()->sync([] {});
    EXPECT_EQ(services->reportedCounts().back(), std::nullopt);
}

} // namespace
} // namespace kestrin
