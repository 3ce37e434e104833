// Linear timecode written by libltc's encoder into a pipe source of the test
// sound server, read by the handler through a capture session of its own.
#include "families/ltc/model/LTCConnectionHandler.h"
#include "families/ltc/model/LTCTestSupport.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Plays encoded timecode at its real pace into a two-channel pipe source on a running sound server
// and follows it through the handler's capture session and decoder to the widget feeds. The
// handler finds the source by the names listed in the fake services, so tests make it vanish or
// appear by editing that list while the pipe itself stays loaded. Since the audio takes real time,
// decoded positions are awaited with time limits. Settings are edited both before a start and
// while the input runs, to tell apart those it can take in and those that need a restart.
constexpr int sampleRate = test::ltcSampleRate;

// The pipe source is declared first and so destroyed last, after the handler that reads it.
class LTCPipeSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body but not TearDown, which is why TearDown
        // checks that a handler was made.
        ASSERT_TRUE(source.loaded()) << "no sound server (scripts/test-services starts one)";
        services->sources.present.insert(QString::fromStdString(source.name()));
        connection = makeLTCConnection();
        connection->setEnabled(true);
        connection->setAudioCaptureDevice(
            {CaptureFramework::avFoundation, QString::fromStdString(source.name()), false, {}});
        connection->setAudioChannel(2);
        // The first test counts the messages forwarded for the actions, so they have to be
        // observed.
        connection->setTimecodeActionsObserved(true);
        connection->interactionDebouncer().cancel();
        feeds->add(connection->id(), widget);
        handler = LTCConnectionHandler::make(connection, nullptr, services, feeds);
    }
    void TearDown() override {
        if (handler) handler->stop();
    }
    // Channel 1 carries a tone, channel 2 the timecode.
    std::unique_ptr<test::PacedPipeFeed> play(std::vector<double> ltc) {
        // The feed goes on calling the function after play has returned, so the samples are shared
        // with it rather than referred to. Past their end the channel falls silent, which is how
        // the freewheel test loses its signal.
        auto samples = std::make_shared<std::vector<double>>(std::move(ltc));
        return std::make_unique<test::PacedPipeFeed>(source.name(), 2, sampleRate,
                                                     [samples](std::int64_t frame, int channel) {
                                                         if (channel == 0) return 0.5 * std::sin(frame * 0.13);
                                                         const auto i = static_cast<std::size_t>(frame);
                                                         return i < samples->size() ? (*samples)[i] : 0.0;
                                                     });
    }
    // The hour marks a test's own signal, so waiting for it also shows that the right audio was
    // decoded. Until the first label there is no message, which counts as not yet; false means the
    // time ran out.
    bool decodedHour(int hour, std::chrono::milliseconds within) {
        return test::spinUntil(
            [&] {
                const auto message = handler->timecodeMessage();
                return message && message->h == hour;
            },
            within);
    }

    test::OwnPipeSource source{"kestrin_ltc", "s16le", sampleRate, 2};
    std::shared_ptr<test::FakeLTCServices> services = std::make_shared<test::FakeLTCServices>();
    std::shared_ptr<test::FakeWidgetFeeds> feeds = std::make_shared<test::FakeWidgetFeeds>();
    std::shared_ptr<test::RecordingLTCWidget> widget = std::make_shared<test::RecordingLTCWidget>();
    std::shared_ptr<LTCConnection> connection;
    std::shared_ptr<LTCConnectionHandler> handler;
};

TEST_F(LTCPipeSourceTest, TimecodeOnTheChosenChannelReachesTheWidgetsAndTheActions) {
    // Only log lines written after this point are counted, so those of earlier tests do not
    // matter.
    const auto before = test::appLines().size();
    handler->start();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    ASSERT_EQ(services->registrations.size(), 1u);
    EXPECT_EQ(services->registrations.front().channel, 2);
    EXPECT_EQ(services->registrations.front().device, connection->audioCaptureDevice());

    const auto feed = play(test::encodedTimecode(25, LTC_TV_625_50, 12, 10));
    ASSERT_TRUE(feed->isOpen());
    ASSERT_TRUE(decodedHour(10, 8s)) << "no timecode decoded";
    // Once the rate is known, positions run on at 25 frames per second.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            const auto message = handler->timecodeMessage();
            // Rate and seconds are awaited in the same message, because the fraction checked below
            // is worked out from the rate.
            return message && message->frameRate == TimecodeFrameRate::fps25 && message->s >= 2;
        },
        8s));
    // Copied once, since decoding goes on: asking again for each field could mix two positions.
    const auto message = *handler->timecodeMessage();
    EXPECT_EQ(message.m, 0);
    EXPECT_LT(message.f, 25);
    // The fraction is the part of the second that has passed: frame 10 gives 10 / 25 = 0.4.
    EXPECT_DOUBLE_EQ(message.fractions, message.f / 25.0);

    feeds->queue()->sync([] {});
    const auto updates = widget->updates();
    // One second's worth of labels, although the position is already at 2 s or later, to allow for
    // labels lost while the decoder finds the signal.
    ASSERT_GE(updates.size(), 25u);
    // Each push is a new position: no repeats reach the widgets.
    for (std::size_t i = 1; i < updates.size(); ++i) EXPECT_FALSE(*updates[i] == *updates[i - 1]);
    EXPECT_GE(services->forwardedMessages().size(), 25u);
    // The channel count of the source was seen and reported.
    EXPECT_EQ(services->reportedCounts().front(), std::optional<std::int64_t>(2));
    const auto id = connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    // One line for the whole run, however many buffers have arrived.
    EXPECT_EQ(test::appLinesSince(before, "[LTC] Receiving audio as ").size(), 1u);
    EXPECT_EQ(test::appLinesSince(before, "Listening for Linear Timecode for connection").size(), 1u);

    handler->stop();
    EXPECT_TRUE(services->registrations.empty());
    // After a stop neither the registration nor the open device may remain.
    EXPECT_FALSE(handler->openDeviceId());
}

// While the source is read, only a change that the input depends on
// restarts it; the gate goes to the running decoder.
TEST_F(LTCPipeSourceTest, OnlyTheChannelFreewheelAndSourceRestartTheRunningInput) {
    handler->start();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_FALSE(handler->isRestartRequired());
    EXPECT_FALSE(handler->isStartRequired());
    struct Case {
        const char* what;
        std::function<void(LTCConnection&)> edit;
        // Whether the edit, once pushed to the running handler, must make it ask for a restart.
        bool restart;
    };
    // Freewheel is off at first, so a new number of frames changes nothing in use; switching
    // freewheel on does, and so needs a restart.
    const Case cases[] = {
        {"gate", [](LTCConnection& c) { c.setGateValueInDecibelsSlider(-30); }, false},
        {"actions", [](LTCConnection& c) { c.setTimecodeActionsObserved(false); }, false},
        {"frames while off", [](LTCConnection& c) { c.setNumberFramesToFreewheel(9); }, false},
        {"channel", [](LTCConnection& c) { c.setAudioChannel(1); }, true},
        {"freewheel on", [](LTCConnection& c) { c.setFreewheel(true); }, true},
        {"source", [](LTCConnection& c) { c.setAudioCaptureDevice({CaptureFramework::avFoundation, "other", false, {}}); },
         true},
    };
    for (const auto& c : cases) {
        // Encoded before the edit, so the old values can be read back from it once the case is
        // done.
        const auto kept = connection->encode();
        c.edit(*connection);
        connection->interactionDebouncer().cancel();
        // Hands the edited settings to the handler while its input runs. The checks after it show
        // what was taken in at once and what waits for a restart.
        handler->pushSettings(*connection);
        EXPECT_EQ(handler->isRestartRequired(), c.restart) << c.what;
        // Checked in every case: the decoder's gate has to match the connection's even when the
        // same edit also calls for a restart.
        EXPECT_EQ(handler->decoderGate(), connection->gateValueInDecibels()) << c.what;
        // Back as it was, for the next case.
        const auto restored = LTCConnection::decode(kept);
        // Channel, freewheel and source are what decide on a restart, so putting these three back
        // lets the next case begin with none due. The gate, the actions and the number of frames
        // carry over.
        connection->setAudioChannel(restored->audioChannel());
        connection->setFreewheel(restored->freewheel());
        connection->setAudioCaptureDevice(restored->audioCaptureDevice());
        connection->interactionDebouncer().cancel();
    }
    // A new channel reaches the decoder with the restart.
    connection->setAudioChannel(1);
    connection->interactionDebouncer().cancel();
    handler->restart();
    // The setting counts channels from 1 and the decoder from 0, so channel 1 becomes index 0.
    EXPECT_EQ(handler->decoderAudioChannel(), 0);
    EXPECT_FALSE(handler->isRestartRequired());
}

TEST_F(LTCPipeSourceTest, StartingTwiceKeepsOneInputAndSaysListeningEachTime) {
    const auto before = test::appLines().size();
    handler->start();
    handler->start();
    EXPECT_EQ(handler->openDeviceId(), QString::fromStdString(source.name()));
    // The second start replaces the first registration instead of adding another.
    EXPECT_EQ(services->registrations.size(), 1u);
    EXPECT_EQ(test::appLinesSince(before, "Listening for Linear Timecode for connection").size(), 2u);
    // A fresh signal with its own hour shows that the input left after the second start really
    // delivers audio, not merely that it is open.
    const auto feed = play(test::encodedTimecode(30, LTC_TV_525_60, 6, 7));
    EXPECT_TRUE(decodedHour(7, 8s)) << "no timecode after the second start";
}

// The source goes away while read: the revival finds the input down, and
// the connection keeps the operator's source for when it is back.
TEST_F(LTCPipeSourceTest, ALostSourceIsRetriedAndKeptInTheSettings) {
    handler->start();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    // Only the listing goes; the pipe stays loaded. Being absent from the list is enough for the
    // handler to count its input as down.
    services->sources.present.clear();
    EXPECT_TRUE(handler->isStartRequired());
    handler->revive();
    // Only the kind of status is compared, so the test does not depend on the error's wording.
    EXPECT_EQ(connection->info().status().statusCase(), ConnectionStatus::Case::disconnected);
    EXPECT_EQ(connection->audioCaptureDevice().uniqueId, QString::fromStdString(source.name()));
    services->sources.present.insert(QString::fromStdString(source.name()));
    // The source is listed again, so this revival opens it from the settings that were kept.
    handler->revive();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
}

// The source is not listed yet when the connection starts: nothing fails,
// and the source is read as soon as the recording's sources change.
TEST_F(LTCPipeSourceTest, ASourceListedAfterTheFirstStartIsTakenUpWhenItAppears) {
    const auto before = test::appLines().size();
    services->sources.present.clear();
    handler->start();
    // A first start without the source leaves the status untouched and one waiter behind, whereas
    // losing a source that was being read ends in disconnected.
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    ASSERT_EQ(services->sourceWaiters.size(), 1u);

    services->sources.present.insert(QString::fromStdString(source.name()));
    // Stands for the news that the sources have changed. The test makes no second start, so the
    // waiter has to bring the connection up by itself.
    services->sourcesChanged();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    const auto feed = play(test::encodedTimecode(25, LTC_TV_625_50, 12, 9));
    ASSERT_TRUE(feed->isOpen());
    EXPECT_TRUE(decodedHour(9, 8s)) << "no timecode from the source that appeared";
    EXPECT_TRUE(test::appLinesSince(before, "Stopped listening for Linear Timecode with error").empty());
    // The start that found no source must not have claimed to be listening, so the only such line
    // comes from the waiter's start.
    EXPECT_EQ(test::appLinesSince(before, "Listening for Linear Timecode for connection").size(), 1u);
}

// Drop-frame timecode that stops at 00:10:59;29: the widgets are given the
// labels drop-frame timecode goes on with, never one it leaves out.
TEST_F(LTCPipeSourceTest, FreewheelingAcrossADropFrameMinuteMakesOnlyDropFrameLabels) {
    connection->setFreewheel(true);
    connection->setNumberFramesToFreewheel(10);
    connection->interactionDebouncer().cancel();
    // The handler is not running yet; restart serves as its first start and takes in the freewheel
    // settings made just above.
    handler->restart();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    // Five seconds from 00:10:55 end with the label 00:10:59;29, so whatever carries minute 11 was
    // made by the handler and not received.
    const auto feed = play(test::encodedTimecode(29.97, LTC_TV_525_60, 5, 0, 10, 55));
    ASSERT_TRUE(feed->isOpen());
    const auto made = [&] {
        const auto message = handler->timecodeMessage();
        // Labels in minute 11 begin at frame 2, so reaching frame 5 means four were made: 2, 3, 4
        // and 5. That is the number asked for further down, and well within the ten frames
        // allowed.
        return message && message->m == 11 && message->f >= 5;
    };
    ASSERT_TRUE(test::spinUntil(made, 15s)) << "no frames made after the signal ended";
    std::vector<LinearTimecodeMessage> afterMinute;
    bool sawLast = false;
    // The last labels may still be on the feed's queue when the handler already shows them, so it
    // is drained before the widget is read.
    feeds->queue()->sync([] {});
    for (const auto& update : widget->updates()) {
        // An update may be empty, and then it has no label to look at.
        if (!update) continue;
        if (update->m == 10 && update->s == 59 && update->f == 29) sawLast = true;
        if (update->m == 11) afterMinute.push_back(*update);
    }
    ASSERT_TRUE(sawLast) << "the last received label never reached the widgets";
    ASSERT_GE(afterMinute.size(), 4u);
    // Drop-frame counting leaves out frames 0 and 1 at the start of a minute unless the minute
    // divides by ten. Minute 11 does not, so 00:10:59;29 is followed by 00:11:00;02.
    EXPECT_EQ(afterMinute.front().f, 2) << "the first made label";
    for (const auto& message : afterMinute) {
        EXPECT_EQ(message.frameRate, TimecodeFrameRate::df30);
        // Ten made frames are too few to leave the first second of the minute.
        EXPECT_EQ(message.s, 0);
        EXPECT_GE(message.f, 2) << "a label drop-frame timecode leaves out";
        // The first made label may come without the correction mark; the ones after it must carry
        // it.
        EXPECT_TRUE(message.errorCorrected || message.f == 2) << message.f;
    }
}

} // namespace
} // namespace kestrin
