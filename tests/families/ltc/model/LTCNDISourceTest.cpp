// Linear timecode from an NDI sender: the handler's own audio receiver of the
// NDI source, played by scripted senders on a virtual clock, with libltc's
// encoder writing the timecode.
#include "families/ltc/model/LTCConnectionHandler.h"
#include "families/ltc/model/LTCTestSupport.h"
#include "foundation/LocalizedStringResource.h"
#include "models/capture/ndi/NDIModel.h"
#include "support/FakeNdiSender.h"
#include "support/FakeWidgetFeeds.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Drives the handler's NDI input from fake senders on a virtual clock, so waits of many seconds
// pass at once. The fixture starts an NDIModel over the fake API, lets it find the senders Stage
// and Booth, and offers it to the handler through the fake services; the handler makes its audio
// receiver from that model. Audio then goes through the handler queue to the decoder and on to the
// widget feeds. Tests move the clock, settle the handler queue and only then read results. The
// channel counts reported to the services show whether a given buffer was taken in.
AudioCaptureDevice sender(const QString& name) { return {CaptureFramework::ndi, name, true, {QString(), 0}}; }

// A buffer the senders never make: seven channels of silence.
AudioSampleBufferRef sevenChannels() {
    auto buffer = std::make_shared<AudioSampleBuffer>();
    AudioStreamBasicDescription format;
    format.sampleRate = 48000;
    format.formatFlags = AudioStreamBasicDescription::isFloat | AudioStreamBasicDescription::isNonInterleaved;
    format.bitsPerChannel = 32;
    format.channelsPerFrame = 7;
    // The layout is non-interleaved, so a frame is counted within one channel's buffer: 4 bytes
    // for one 32-bit float, not 28 for all seven.
    format.bytesPerFrame = 4;
    format.bytesPerPacket = 4;
    buffer->format = format;
    buffer->sampleCount = 480;
    for (int c = 0; c < 7; ++c) {
        // One buffer per channel, 480 * 4 = 1920 bytes, or 10 ms at 48 kHz. The matching entry in
        // channelsPerBuffer has to be added with it, as the two lists run in parallel.
        buffer->buffers.emplace_back(480 * 4);
        buffer->channelsPerBuffer.push_back(1);
    }
    return buffer;
}

// The model has to outlive the handler, which holds a receiver made from it and reaches it through
// a bare pointer in the services. TearDown therefore releases the two by hand instead of leaving
// it to member order.
class LTCNDISourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The senders are set up before the model starts, so that its first look already finds
        // them.
        api->sender("Stage");
        api->sender("Booth");
        model = NDIModel::make(api, clock->queues(), [] { return true; });
        ASSERT_TRUE(model);
        model->setRecordingModel(engine);
        model->start();
        // Carries out what the start put on the clock's queues without moving time on.
        clock->runDue();
        services->ndiSources = model.get();

        connection = makeLTCConnection();
        connection->setEnabled(true);
        connection->setAudioCaptureDevice(sender("Stage"));
        connection->setAudioChannel(2);
        connection->interactionDebouncer().cancel();
        feeds->add(connection->id(), widget);
        handler = LTCConnectionHandler::make(connection, nullptr, services, feeds);
        // The handler's sense of time follows advanceBy, which the twelve-second test depends on.
        // The weak pointer keeps the handler from owning the clock, so the clock must outlive it;
        // TearDown sees to that by resetting the handler while the clock member still exists.
        handler->setClock([weak = std::weak_ptr<test::VirtualClock>(clock)] { return weak.lock()->now(); });
    }
    void TearDown() override {
        // Buffers already on their way are let through while the handler still exists, then the
        // handler goes, then the model. The count at the end means something only after both are
        // gone.
        handler->stop();
        settle();
        handler.reset();
        model.reset();
        EXPECT_EQ(api->instancesAliveAtDestroy(), 0);
    }
    // Everything the receivers handed on has been through the handler queue.
    void settle() { LTCConnectionHandler::queue()->sync([] {}); }
    // Lets the model notice a changed listed flag. The handler's clock moves too, by five seconds:
    // 11 s and one poll make the 16 s noted in the twelve-second test.
    void nextPoll() { clock->advanceBy(NDIDiscovery::pollInterval); }
    // Changes the setting only; a running handler keeps its old sender until the test restarts it.
    void choose(const QString& name) {
        connection->setAudioCaptureDevice(sender(name));
        connection->interactionDebouncer().cancel();
    }
    // Searches all the counts reported so far, so a count once heard stays heard. To show that
    // nothing new came in, tests compare the number of reports instead.
    bool heard(std::int64_t count) {
        settle();
        const auto counts = services->reportedCounts();
        return std::find(counts.begin(), counts.end(), std::optional(count)) != counts.end();
    }

    std::shared_ptr<test::VirtualClock> clock = test::VirtualClock::make();
    std::shared_ptr<test::FakeNdiApi> api = std::make_shared<test::FakeNdiApi>();
    std::shared_ptr<test::FakeNdiEngine> engine = std::make_shared<test::FakeNdiEngine>();
    std::shared_ptr<NDIModel> model;
    std::shared_ptr<test::FakeLTCServices> services = std::make_shared<test::FakeLTCServices>();
    std::shared_ptr<test::FakeWidgetFeeds> feeds = std::make_shared<test::FakeWidgetFeeds>();
    std::shared_ptr<test::RecordingLTCWidget> widget = std::make_shared<test::RecordingLTCWidget>();
    std::shared_ptr<LTCConnection> connection;
    std::shared_ptr<LTCConnectionHandler> handler;
};

TEST_F(LTCNDISourceTest, TimecodeOnTheSendersChosenChannelReachesTheDecoderAndTheWidgets) {
    // Channel 1 carries a tone, channel 2 the timecode.
    const auto ltc = std::make_shared<std::vector<double>>(test::encodedTimecode(25, LTC_TV_625_50, 4, 10));
    // Channels count from 0 here and from 1 in the connection, so index 1 is the connection's
    // channel 2. The function is kept by the sender and outlives this test's locals, so it shares
    // ownership of the samples; past their end it gives silence.
    api->sender("Stage").signal = [ltc](std::int64_t channel, std::int64_t position) {
        if (channel == 0) return static_cast<float>(0.5 * std::sin(position * 0.13));
        const auto i = static_cast<std::size_t>(position);
        return i < ltc->size() ? static_cast<float>((*ltc)[i]) : 0.0f;
    };
    handler->start();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    ASSERT_TRUE(handler->ndiReceiver());
    EXPECT_TRUE(handler->ndiReceiver()->isCapturing());
    ASSERT_EQ(api->receiversMade().size(), 1u);
    EXPECT_EQ(api->receiversMade().back().sender, "Stage");
    EXPECT_EQ(api->receiversMade().back().receiverName, NDIModel::audioReceiverName);
    ASSERT_EQ(services->registrations.size(), 1u);
    EXPECT_EQ(services->registrations.front().device, sender("Stage"));
    EXPECT_EQ(services->registrations.front().channel, 2);
    EXPECT_FALSE(handler->isStartRequired());
    EXPECT_FALSE(handler->isRestartRequired());

    clock->advanceBy(3s);
    settle();
    const auto message = handler->timecodeMessage();
    ASSERT_TRUE(message) << "no timecode decoded";
    EXPECT_EQ(message->h, 10);
    EXPECT_EQ(message->frameRate, TimecodeFrameRate::fps25);
    // Turns the label into frames since the start of the minute: 10:00:02:10 gives 60 and passes,
    // 10:00:01:24 gives 49 and does not.
    EXPECT_GE(message->s * 25 + message->f, 25 * 2); // most of the three seconds, in order
    feeds->queue()->sync([] {});
    const auto updates = widget->updates();
    // Three seconds at 25 frames per second hold 75 labels; the lower limit leaves room for the
    // decoder to find the signal.
    ASSERT_GT(updates.size(), 40u);
    EXPECT_TRUE(std::all_of(updates.begin(), updates.end(), [](const auto& u) { return u && u->h == 10; }));
    EXPECT_TRUE(heard(2));
}

// The receiver's buffers hop to the handler queue: one already on its way
// when the receiver was replaced or closed is not decoded.
TEST_F(LTCNDISourceTest, ABufferFromAReplacedOrStoppedReceiverIsDropped) {
    handler->start();
    const auto first = handler->ndiReceiver();
    ASSERT_TRUE(first);
    // The buffer is handed in directly, together with the receiver it is said to come from. That
    // receiver is what lets the handler tell a current buffer from a late one.
    handler->receiveNDIAudio(*first, sevenChannels());
    EXPECT_TRUE(heard(7));

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"another sender",
         [&] {
             choose("Booth");
             handler->restart();
         }},
        {"stopped", [&] { handler->stop(); }},
    };
    for (const auto& c : cases) {
        // The first case leaves Booth chosen, so the second one starts and stops a receiver of
        // Booth.
        handler->start();
        // Taken before the change, so that the buffer below arrives in the name of a receiver no
        // longer in use.
        const auto old = handler->ndiReceiver();
        ASSERT_TRUE(old) << c.what;
        c.change();
        settle();
        // Counted after settling, so reports caused by the change itself are not blamed on the
        // late buffer. The clock stands still throughout, so the senders add none of their own.
        const auto before = services->reportedCounts().size();
        handler->receiveNDIAudio(*old, sevenChannels());
        settle();
        EXPECT_EQ(services->reportedCounts().size(), before) << c.what;
    }
    // The sender now in use is heard.
    choose("Booth");
    // The last case left the handler stopped, so it needs a new start before it can hear anything.
    handler->start();
    ASSERT_TRUE(handler->ndiReceiver());
    EXPECT_EQ(handler->ndiSource()->uniqueId, QStringLiteral("Booth"));
    const auto before = services->reportedCounts().size();
    handler->receiveNDIAudio(*handler->ndiReceiver(), sevenChannels());
    settle();
    EXPECT_GT(services->reportedCounts().size(), before);
    EXPECT_EQ(services->reportedCounts().back(), 7);
}

TEST_F(LTCNDISourceTest, WithoutTheNDISourceOrItsSenderTheStartFailsAndKeepsTheChoice) {
    std::vector<std::string> log;
    // It lists Stage but cannot make an NDI receiver, so the lookup succeeds and the opening
    // fails. That separates the two error texts.
    test::FakeFramework notNDI("other", log, false);
    notNDI.present.insert(QStringLiteral("Stage"));
    struct Case {
        const char* what;
        RecordingFrameworkModel* sources;
        QString sender;
        const char* error;
    };
    const Case cases[] = {
        {"no NDI runtime", nullptr, QStringLiteral("Stage"), "CONNECTION_LTC_AUDIO_INPUT_NOT_FOUND_ERROR"},
        {"sender not seen", model.get(), QStringLiteral("Gone"), "CONNECTION_LTC_AUDIO_INPUT_NOT_FOUND_ERROR"},
        {"a source that makes no receivers", &notNDI, QStringLiteral("Stage"),
         "CONNECTION_LTC_AUDIO_INPUT_CANNOT_OPEN_ERROR"},
    };
    for (const auto& c : cases) {
        // One handler serves all the cases, so each start has to look at the services' source
        // afresh.
        services->ndiSources = c.sources;
        choose(c.sender);
        handler->start();
        EXPECT_EQ(connection->info().status(), ConnectionStatus::disconnected(localized(c.error))) << c.what;
        EXPECT_FALSE(handler->ndiReceiver()) << c.what;
        EXPECT_FALSE(handler->ndiSource()) << c.what;
        EXPECT_TRUE(services->registrations.empty()) << c.what;
        EXPECT_TRUE(handler->isStartRequired()) << c.what;
        EXPECT_EQ(connection->audioCaptureDevice(), sender(c.sender)) << c.what;
    }
    // None of the failed starts may leave a receiver behind.
    EXPECT_EQ(api->liveReceivers(), 0);
}

TEST(LTCInputTexts, TheInputFailuresReadInEnglish) {
    const std::pair<const char*, const char*> texts[] = {
        {"CONNECTION_LTC_AUDIO_INPUT_NOT_FOUND_ERROR", "The audio input was not found."},
        {"CONNECTION_LTC_AUDIO_INPUT_CANNOT_OPEN_ERROR", "The audio input cannot be opened."},
        {"CONNECTION_LTC_AUDIO_INPUT_CANNOT_SWITCH_ERROR", "The audio input cannot be switched to this source."},
    };
    // The failed starts above localise the key on both sides of their comparison, so they would
    // pass whatever text it gave. Here the wording itself is fixed.
    for (const auto& [key, english] : texts) EXPECT_EQ(localized(key), QString::fromUtf8(english)) << key;
}

TEST_F(LTCNDISourceTest, ASenderOutOfSightIsOpenedAgainOnlyAfterTwelveSeconds) {
    handler->start();
    ASSERT_TRUE(handler->ndiReceiver());
    api->sender("Stage").listed = false;
    nextPoll();
    ASSERT_FALSE(model->discoveredAudioDevice(sender("Stage")));

    // The first question that misses the sender starts the clock.
    EXPECT_FALSE(handler->isStartRequired());
    // Asking isStartRequired is part of the timing: the question just before this noted the miss
    // at 0 s, and 11 s later the limit is not reached. Removing or moving one of these questions
    // changes what the test measures.
    clock->advanceBy(11s);
    EXPECT_FALSE(handler->isStartRequired());
    EXPECT_FALSE(handler->isNDISourceMissing());

    // Seen again: the clock starts afresh at the next miss.
    api->sender("Stage").listed = true;
    nextPoll(); // 16 s after the first miss
    // Had the sender still been missing, 16 s would have been past the limit.
    EXPECT_FALSE(handler->isStartRequired());
    api->sender("Stage").listed = false;
    nextPoll();
    EXPECT_FALSE(handler->isStartRequired());
    // From the second miss, 11.9 s is too early and 0.1 s more is enough, so exactly 12 s counts
    // as reached.
    clock->advanceBy(11900ms);
    EXPECT_FALSE(handler->isStartRequired());
    clock->advanceBy(100ms);
    EXPECT_TRUE(handler->isStartRequired());
    EXPECT_TRUE(handler->ndiReceiver()) << "only asked, nothing closed yet";

    handler->revive();
    EXPECT_EQ(connection->info().status(),
              ConnectionStatus::disconnected(localized("CONNECTION_LTC_AUDIO_INPUT_NOT_FOUND_ERROR")));
    // The revival closes the old receiver even though the sender cannot be found to replace it.
    EXPECT_FALSE(handler->ndiReceiver());
    EXPECT_EQ(api->liveReceivers(), 0);

    // Back in sight: the next revival opens it again.
    api->sender("Stage").listed = true;
    nextPoll();
    // With no receiver open, a start is wanted at once; the twelve seconds apply only while one is
    // held.
    ASSERT_TRUE(handler->isStartRequired());
    handler->revive();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_FALSE(handler->isStartRequired());
}

TEST_F(LTCNDISourceTest, StartingTwiceLeavesOneReceiverAndStopClosesIt) {
    handler->start();
    handler->start();
    // Two made but one alive: the second start replaces the first receiver rather than adding to
    // it.
    EXPECT_EQ(api->receiversMade().size(), 2u);
    EXPECT_EQ(api->liveReceivers(), 1);
    EXPECT_EQ(api->liveFrameSyncs(), 1);
    ASSERT_TRUE(handler->ndiReceiver());
    EXPECT_TRUE(handler->ndiReceiver()->isCapturing());
    // The registration is replaced along with the receiver, so the services do not see the
    // connection twice.
    EXPECT_EQ(services->registrations.size(), 1u);

    choose("Booth");
    EXPECT_TRUE(handler->isRestartRequired());
    handler->restart();
    EXPECT_FALSE(handler->isRestartRequired());
    EXPECT_EQ(api->liveReceivers(), 1);
    EXPECT_EQ(api->receiversMade().back().sender, "Booth");

    handler->stop();
    EXPECT_EQ(api->liveReceivers(), 0);
    EXPECT_FALSE(handler->ndiReceiver());
    EXPECT_FALSE(handler->ndiSource());
    EXPECT_TRUE(services->registrations.empty());
    EXPECT_TRUE(handler->isRestartRequired());
}

} // namespace
} // namespace kestrin
