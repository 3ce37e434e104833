// What happened to the capture devices, told to the operator: a log line and
// an event of the capture category.
#include "models/recording/RecordingModel.h"

#include "foundation/EventStore.h"
#include "models/capture/CaptureEvent.h"
#include "models/capture/CaptureLog.h"
#include "models/capture/CaptureTexts.h"
#include "models/layout/composition/Resolution.h"

namespace kestrin {

namespace {

// An absent format gives a null QString, so the log line and the event message show empty text at
// that place. The lambda leaves the wording of the size to Resolution::displayName.
QString videoFormatText(const std::optional<VideoFormat>& format) {
    if (!format) return {};
    return format->description([](VideoDimensions size) { return Resolution::displayName(size.width, size.height); });
}

// The device chose when nothing was asked for; the word is not translated.
QString audioFormatText(const std::optional<AudioFormat>& format) {
    // The word goes into the operator's message. Where a log call takes an optional requested
    // format, it is given std::nullopt instead of this word.
    return format ? format->description() : QStringLiteral("preferred");
}

// The log functions are fed std::string; toStdString() encodes the text as UTF-8.
std::string text(const QString& value) { return value.toStdString(); }

// What is left to post once the log line is written. The category is not part of it, since
// reportCaptureEvent uses the same one for each kind.
struct Posting {
    AppEventSeverity severity;
    LocalizedStringResource message;
};

// Writes the log line as a side effect and returns the matching event, so one call per event is
// the rule: a second call would log twice. The kind decides which fields are read: name and
// uniqueId for device switches, connection for connection changes, the formats for format changes.
// Whoever builds the event must fill in the fields of its kind.
Posting logAndDescribe(const CaptureEvent& event) {
    using K = CaptureEvent::Kind;
    using S = AppEventSeverity;
    const auto plain = [](const char* key) { return LocalizedStringResource::plain(key); };
    switch (event.kind) {
    case K::cameraSwitched:
        Log::cameraSwitched(text(event.name), text(event.uniqueId));
        return {S::info, Texts::eventMessageCaptureVideoSwitched(event.name)};
    case K::cameraSwitchFailed:
        Log::cameraSwitchFailed(text(event.name), text(event.uniqueId));
        return {S::error, Texts::eventMessageCaptureVideoSwitchFailed(event.name)};
    case K::cameraRemoved:
        // Losing the camera during a recording is an error with its own message, otherwise only a
        // warning. The flag comes with the event, so the sender's view at that moment decides, not
        // the model's present state.
        if (event.recording) {
            Log::cameraRemovedWhileRecording(text(event.uniqueId));
            return {S::error, plain("EVENT_MESSAGE_CAPTURE_VIDEO_REMOVED_RECORDING")};
        }
        Log::cameraRemoved(text(event.uniqueId));
        return {S::warning, plain("EVENT_MESSAGE_CAPTURE_VIDEO_REMOVED")};
    case K::cameraHasNoValidResolutions:
        Log::cameraHasNoValidResolutions(text(event.uniqueId));
        return {S::error, plain("EVENT_MESSAGE_CAPTURE_VIDEO_NO_RESOLUTIONS")};
    // The braces give the local its own scope; without them the later case labels would jump past
    // its initialization, which C++ rejects.
    case K::cameraFormatSwitched: {
        const QString active = videoFormatText(event.videoFormat);
        // The log keeps both the format in use and the requested one; the operator's message names
        // only the one in use.
        Log::cameraFormatSwitched(text(active), text(videoFormatText(event.requestedVideoFormat)));
        return {S::info, Texts::eventMessageCaptureVideoFormatChanged(active)};
    }
    case K::cameraFormatSwitchedUnrequested: {
        const QString active = videoFormatText(event.videoFormat);
        Log::cameraFormatSwitchedUnrequested(text(active));
        // A change nobody asked for is a warning, while the requested one above is plain
        // information.
        return {S::warning, Texts::eventMessageCaptureVideoFormatChangedUnexpectedly(active)};
    }
    case K::cameraFormatSwitchFailed: {
        const QString requested = videoFormatText(event.requestedVideoFormat);
        Log::cameraFormatSwitchFailed(text(requested));
        return {S::error, Texts::eventMessageCaptureVideoFormatChangeFailed(requested)};
    }
    case K::cameraConnectionSwitched:
        Log::cameraConnectionSwitched(text(event.connection));
        return {S::info, plain("EVENT_MESSAGE_CAPTURE_VIDEO_CONNECTION_SWITCHED")};
    case K::cameraConnectionSwitchFailed:
        Log::cameraConnectionSwitchFailed(text(event.connection));
        return {S::error, plain("EVENT_MESSAGE_CAPTURE_VIDEO_CONNECTION_SWITCH_FAILED")};
    case K::audioDeviceSwitched:
        Log::audioDeviceSwitched(text(event.name), text(event.uniqueId));
        return {S::info, Texts::eventMessageCaptureAudioSwitched(event.name)};
    case K::audioDeviceSwitchFailed:
        Log::audioDeviceSwitchFailed(text(event.name), text(event.uniqueId));
        return {S::error, Texts::eventMessageCaptureAudioSwitchFailed(event.name)};
    case K::audioDeviceRemoved:
        // Same split as for the camera: an error while recording, a warning otherwise.
        if (event.recording) {
            Log::audioDeviceRemovedWhileRecording(text(event.uniqueId));
            return {S::error, plain("EVENT_MESSAGE_CAPTURE_AUDIO_REMOVED_RECORDING")};
        }
        Log::audioDeviceRemoved(text(event.uniqueId));
        return {S::warning, plain("EVENT_MESSAGE_CAPTURE_AUDIO_REMOVED")};
    case K::audioFormatSwitched: {
        const QString active = audioFormatText(event.audioFormat);
        // A named local, because the string_view handed to the log points into it and it lives
        // until the case returns.
        const std::string requested = text(audioFormatText(event.requestedAudioFormat));
        Log::audioFormatSwitched(text(active),
                                 event.requestedAudioFormat ? std::optional<std::string_view>(requested) : std::nullopt);
        return {S::info, Texts::eventMessageCaptureAudioFormatChanged(active)};
    }
    case K::audioFormatSwitchFailed: {
        const QString requested = audioFormatText(event.requestedAudioFormat);
        // Here the two outputs differ when no format was asked for: the log gets std::nullopt, the
        // operator reads "preferred".
        const std::string logged = text(requested);
        Log::audioFormatSwitchFailed(event.requestedAudioFormat ? std::optional<std::string_view>(logged)
                                                                : std::nullopt);
        return {S::error, Texts::eventMessageCaptureAudioFormatChangeFailed(requested)};
    }
    case K::audioConnectionSwitched:
        Log::audioConnectionSwitched(text(event.connection));
        return {S::info, plain("EVENT_MESSAGE_CAPTURE_AUDIO_CONNECTION_SWITCHED")};
    case K::audioConnectionSwitchFailed:
        Log::audioConnectionSwitchFailed(text(event.connection));
        return {S::error, plain("EVENT_MESSAGE_CAPTURE_AUDIO_CONNECTION_SWITCH_FAILED")};
    case K::timecodeAudioConnectionSwitched:
        Log::timecodeAudioConnectionSwitched(text(event.connection));
        return {S::info, plain("EVENT_MESSAGE_CAPTURE_AUDIO_TC_CONNECTION_SWITCHED")};
    case K::timecodeAudioConnectionSwitchFailed:
        Log::timecodeAudioConnectionSwitchFailed(text(event.connection));
        return {S::error, plain("EVENT_MESSAGE_CAPTURE_AUDIO_TC_CONNECTION_SWITCH_FAILED")};
    case K::timecodeAudioDeviceRemoved:
        Log::timecodeAudioDeviceRemoved(text(event.uniqueId));
        // The loss of the timecode source is a warning whether or not a recording runs;
        // event.recording is not looked at.
        return {S::warning, plain("EVENT_MESSAGE_CAPTURE_AUDIO_TC_REMOVED")};
    }
    // Reached only with a kind that no case names, since each case returns. No log line is written
    // on this path.
    return {S::info, plain("EVENT_MESSAGE_CAPTURE_VIDEO_SWITCHED")};
}

} // namespace

// Other parts of the model hand their outcome here, as applyVideoFormat does after a switch or a
// failed one. The log line comes first, inside logAndDescribe, then the event is posted.
void RecordingModel::reportCaptureEvent(const CaptureEvent& event) {
    // Not const, so that the message can be moved into the event below.
    auto posting = logAndDescribe(event);
    // Without an event log installed only the line is written.
    postEvent(posting.severity, AppEventCategory::capture, std::move(posting.message));
}

} // namespace kestrin
