#include "models/recording/RecordingEvent.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using K = RecordingEvent::Kind;

TEST(RecordingEventTest, StopReasonsGiveTheirEvents) {
    struct Case {
        const char* name;
        RecordingStopReason reason;
        K stopped;
        K stopFailed;
    };
    const Case cases[] = {
        {"action", RecordingStopReason::action(RecordActionSource::oscActions), K::recordingStopped,
         K::recordingStopFailed},
        {"low disk", RecordingStopReason::lowDiskSpace("2 GB"), K::recordingStoppedLowDiskSpace,
         K::recordingStopFailedLowDiskSpace},
        {"low battery", RecordingStopReason::lowBattery("5 %"), K::recordingStoppedLowBattery,
         K::recordingStopFailedLowBattery},
        {"writer failed", RecordingStopReason::writerFailed("disk gone"), K::recordingStoppedWriterFailed,
         K::recordingStopFailedWriterFailed},
        {"dropped frame", RecordingStopReason::droppedFrame(), K::recordingStoppedDroppedFrame,
         K::recordingStopFailedDroppedFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingEvent::stopped(c.reason).kind, c.stopped);
        const auto failed = RecordingEvent::stopFailed("stop error", c.reason);
        EXPECT_EQ(failed.kind, c.stopFailed);
        EXPECT_EQ(failed.error, QStringLiteral("stop error")); // never the writer's earlier cause
    }
    EXPECT_EQ(RecordingEvent::stopped(RecordingStopReason::writerFailed("disk gone")).error, QStringLiteral("disk gone"));
    EXPECT_EQ(RecordingEvent::stopped(cases[0].reason).source, RecordActionSource::oscActions);
    EXPECT_EQ(RecordingStopReason::lowBattery("x").reportedSource(), RecordActionSource::automatic);
}

TEST(RecordingEventTest, MessagesCarryTheirKeysAndArguments) {
    RecordingEvent started;
    started.kind = K::recordingStarted;
    started.source = RecordActionSource::user;
    auto message = started.message();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->key, "EVENT_MESSAGE_RECORDING_STARTED");
    EXPECT_EQ(message->defaultValue, QStringLiteral("%@")); // a missing text shows the label alone

    RecordingEvent stopFailed = RecordingEvent::stopFailed("full", RecordingStopReason::lowDiskSpace("1 GB"));
    message = stopFailed.message();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->key, "EVENT_MESSAGE_RECORDING_STOP_FAILED_LOW_DISK");
    ASSERT_EQ(message->arguments.size(), 2u);
    EXPECT_EQ(std::get<QString>(message->arguments[0]), QStringLiteral("full"));
    EXPECT_EQ(std::get<QString>(message->arguments[1]), QStringLiteral("1 GB"));

    LocalizedStringResource reason;
    reason.key = "RECORDING_CHECKS_ERROR_BATTERY_LOW";
    RecordingEvent preCheck;
    preCheck.kind = K::recordingPreCheckFailed;
    preCheck.reason = reason;
    EXPECT_EQ(preCheck.message(), reason);

    RecordingEvent audioA, audioB;
    audioA.kind = audioB.kind = K::audioNotRecorded;
    audioA.detail = "one reason";
    audioB.detail = "another";
    EXPECT_EQ(audioA.message(), audioB.message());

    for (const K kind : {K::cuePhotoSaveFailed, K::snapshotSaveFailed}) {
        RecordingEvent silent;
        silent.kind = kind;
        EXPECT_EQ(silent.message(), std::nullopt);
    }
}

} // namespace
} // namespace kestrin
