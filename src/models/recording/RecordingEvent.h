#pragma once

#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsControl.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace kestrin {

QString label(RecordActionSource source);

// Why a recording stops.
struct RecordingStopReason {
    enum class Kind { action, lowDiskSpace, lowBattery, writerFailed, droppedFrame };
    Kind kind = Kind::action;
    RecordActionSource source = RecordActionSource::automatic; // with action
    QString detail; // the free space, the battery level or the writer's error

    static RecordingStopReason action(RecordActionSource source) { return {Kind::action, source, {}}; }
    static RecordingStopReason lowDiskSpace(QString text) { return {Kind::lowDiskSpace, {}, std::move(text)}; }
    static RecordingStopReason lowBattery(QString text) { return {Kind::lowBattery, {}, std::move(text)}; }
    static RecordingStopReason writerFailed(QString error) { return {Kind::writerFailed, {}, std::move(error)}; }
    static RecordingStopReason droppedFrame() { return {Kind::droppedFrame, {}, {}}; }
    // The action's source, or automatic for the internal reasons.
    RecordActionSource reportedSource() const { return kind == Kind::action ? source : RecordActionSource::automatic; }
};

// What a started recording is: each as display text.
struct RecordingContext {
    QString resolution;
    QString composition;
    QString frameRate;
    QString videoDevice;
    QString audioDevice;
};

// What the engine tells the operator about recordings.
struct RecordingEvent {
    enum class Kind {
        recordingStarted, recordingStopped, recordingStoppedLowDiskSpace, recordingStoppedLowBattery,
        recordingStoppedWriterFailed, recordingStartFailed, recordingStopFailed, recordingStopFailedDroppedFrame,
        recordingStopFailedLowBattery, recordingStopFailedLowDiskSpace, recordingStopFailedWriterFailed,
        recordingPreCheckFailed, audioNotRecorded, cuePhotoSaveFailed, recordingStoppedDroppedFrame,
        sessionInterrupted, noFrames, recordingNoLocation, snapshotNoLocation, cuePhotoNoLocation,
        snapshotSaveFailed,
        // The engine could not keep up: frames are being lost (while
        // recording, with the count so far), or were (at the stop, the total).
        framesDropping, framesDropped,
    };
    Kind kind = Kind::noFrames;
    RecordActionSource source = RecordActionSource::automatic;
    QString error;  // the error's description
    QString detail; // remaining space, battery level, reason or trigger
    std::optional<LocalizedStringResource> reason; // with recordingPreCheckFailed
    RecordingContext context;                      // with recordingStarted

    // None for the cases that have no message.
    std::optional<LocalizedStringResource> message() const;
    // The event of a completed stop, and of a stop whose file could not be finished.
    static RecordingEvent stopped(const RecordingStopReason& reason);
    static RecordingEvent stopFailed(const QString& error, const RecordingStopReason& reason);
    static RecordingEvent framesDropping(std::int64_t count);
    static RecordingEvent framesDropped(std::int64_t count);
};

} // namespace kestrin
