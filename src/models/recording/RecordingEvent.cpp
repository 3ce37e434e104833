/*
 * Turns recording outcomes into events and events into localizable messages. The factories stopped
 * and stopFailed translate a RecordingStopReason into an event kind and copy the reason's text or
 * source into the field that message() later reads for that kind. The factories and message() thus
 * share an unwritten contract: a kind whose message shows error or detail needs that field filled
 * beforehand. label() supplies the wording for who or what triggered an action, and keyed() packs
 * a key with its arguments.
 */
#include "models/recording/RecordingEvent.h"

namespace kestrin {

QString label(RecordActionSource source) {
    switch (source) {
    case RecordActionSource::automatic: return localized("RECORD_ACTION_SOURCE_AUTO");
    case RecordActionSource::user: return localized("RECORD_ACTION_SOURCE_USER");
    case RecordActionSource::oscActions: return localized("RECORD_ACTION_SOURCE_OSC");
    case RecordActionSource::midiActions: return localized("RECORD_ACTION_SOURCE_MIDI");
    case RecordActionSource::timecodeActions: return localized("RECORD_ACTION_SOURCE_TIMECODE");
    }
    // Reached only by a value outside the listed enumerators; the result is then a null string.
    return {};
}

namespace {

// Builds the fallback text from one placeholder per argument, so two arguments give "%@%@" and
// none gives the key itself. Arguments keep the order in which the caller lists them, so swapping
// them at a call site swaps them in the message. The vector is taken by value, which lets its
// strings be moved out.
LocalizedStringResource keyed(const char* key, std::vector<QString> arguments) {
    LocalizedStringResource resource;
    resource.key = key;
    for (auto& argument : arguments) {
        resource.defaultValue += QStringLiteral("%@");
        resource.arguments.emplace_back(std::move(argument));
    }
    if (resource.arguments.empty()) resource.defaultValue = QString::fromLatin1(key);
    return resource;
}

} // namespace

// The kind alone decides which fields are read; the others are ignored even when set. The switch
// has no default, so a compiler that warns about unhandled enumerators can point out a new kind
// here.
std::optional<LocalizedStringResource> RecordingEvent::message() const {
    using K = Kind;
    switch (kind) {
    case K::recordingStarted: return keyed("EVENT_MESSAGE_RECORDING_STARTED", {label(source)});
    case K::recordingStopped: return keyed("EVENT_MESSAGE_RECORDING_STOPPED", {label(source)});
    case K::recordingStoppedLowDiskSpace: return keyed("EVENT_MESSAGE_RECORDING_STOPPED_LOW_DISK_SPACE", {detail});
    case K::recordingStoppedLowBattery: return keyed("EVENT_MESSAGE_RECORDING_STOPPED_LOW_BATTERY", {detail});
    case K::recordingStoppedWriterFailed: return keyed("EVENT_MESSAGE_RECORDING_STOPPED_WRITER_FAILED", {error});
    case K::recordingStartFailed: return keyed("EVENT_MESSAGE_RECORDING_START_FAILED", {error, label(source)});
    case K::recordingStopFailed: return keyed("EVENT_MESSAGE_RECORDING_STOP_FAILED", {error, label(source)});
    case K::recordingStopFailedDroppedFrame: return keyed("EVENT_MESSAGE_RECORDING_STOP_FAILED_DROPPED_FRAME", {error});
    case K::recordingStopFailedLowBattery:
        return keyed("EVENT_MESSAGE_RECORDING_STOP_FAILED_LOW_BATTERY", {error, detail});
    case K::recordingStopFailedLowDiskSpace: return keyed("EVENT_MESSAGE_RECORDING_STOP_FAILED_LOW_DISK", {error, detail});
    case K::recordingStopFailedWriterFailed: return keyed("EVENT_MESSAGE_RECORDING_STOP_FAILED_WRITER_FAILED", {error});
    // Passed through as it is, so an event of this kind without a reason has no message.
    case K::recordingPreCheckFailed: return reason;
    case K::audioNotRecorded: return keyed("EVENT_MESSAGE_RECORDING_AUDIO_NOT_RECORDED", {});
    case K::recordingStoppedDroppedFrame: return keyed("EVENT_MESSAGE_RECORDING_STOPPED_DROPPED_FRAME", {});
    case K::sessionInterrupted: return keyed("EVENT_MESSAGE_RECORDING_SESSION_INTERRUPTED", {});
    case K::noFrames: return keyed("EVENT_MESSAGE_RECORDING_NO_FRAMES", {});
    case K::recordingNoLocation: return keyed("EVENT_MESSAGE_RECORDING_NO_LOCATION", {});
    case K::snapshotNoLocation: return keyed("EVENT_MESSAGE_RECORDING_SNAPSHOT_NO_LOCATION", {});
    case K::cuePhotoNoLocation: return keyed("EVENT_MESSAGE_RECORDING_CUE_PHOTO_NO_LOCATION", {});
    case K::framesDropping: return keyed("EVENT_MESSAGE_RECORDING_FRAMES_DROPPING", {detail});
    case K::framesDropped: return keyed("EVENT_MESSAGE_RECORDING_FRAMES_DROPPED", {detail});
    case K::cuePhotoSaveFailed:
    case K::snapshotSaveFailed: return std::nullopt;
    }
    return std::nullopt;
}

// For internal reasons the source keeps its default, automatic, since their messages do not show
// it. Each case must set kind, because a fresh event starts as noFrames.
RecordingEvent RecordingEvent::stopped(const RecordingStopReason& reason) {
    RecordingEvent event;
    switch (reason.kind) {
    case RecordingStopReason::Kind::action:
        event.kind = Kind::recordingStopped;
        event.source = reason.source;
        break;
    case RecordingStopReason::Kind::lowDiskSpace:
        event.kind = Kind::recordingStoppedLowDiskSpace;
        event.detail = reason.detail;
        break;
    case RecordingStopReason::Kind::lowBattery:
        event.kind = Kind::recordingStoppedLowBattery;
        event.detail = reason.detail;
        break;
    case RecordingStopReason::Kind::writerFailed:
        event.kind = Kind::recordingStoppedWriterFailed;
        // The writer's text goes into error, not detail, because message() reads error for this
        // kind.
        event.error = reason.detail;
        break;
    case RecordingStopReason::Kind::droppedFrame: event.kind = Kind::recordingStoppedDroppedFrame; break;
    }
    return event;
}

// The count is stored as plain decimal digits, so 1200 becomes "1200" without a group separator.
RecordingEvent RecordingEvent::framesDropping(std::int64_t count) {
    RecordingEvent event;
    event.kind = Kind::framesDropping;
    event.detail = QString::number(count);
    return event;
}

RecordingEvent RecordingEvent::framesDropped(std::int64_t count) {
    RecordingEvent event;
    event.kind = Kind::framesDropped;
    event.detail = QString::number(count);
    return event;
}

// The error says why finishing failed, while the reason says why the stop was asked for; both can
// end up in one message, as with low battery.
RecordingEvent RecordingEvent::stopFailed(const QString& error, const RecordingStopReason& reason) {
    RecordingEvent event;
    event.error = error;
    switch (reason.kind) {
    case RecordingStopReason::Kind::action:
        event.kind = Kind::recordingStopFailed;
        event.source = reason.source;
        break;
    case RecordingStopReason::Kind::lowDiskSpace:
        event.kind = Kind::recordingStopFailedLowDiskSpace;
        event.detail = reason.detail;
        break;
    case RecordingStopReason::Kind::lowBattery:
        event.kind = Kind::recordingStopFailedLowBattery;
        event.detail = reason.detail;
        break;
    // The reason's own detail is left out here: only the error passed in is kept and shown.
    case RecordingStopReason::Kind::writerFailed: event.kind = Kind::recordingStopFailedWriterFailed; break;
    case RecordingStopReason::Kind::droppedFrame: event.kind = Kind::recordingStopFailedDroppedFrame; break;
    }
    return event;
}

} // namespace kestrin
