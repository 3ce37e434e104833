#pragma once

#include "models/capture/AudioFormat.h"
#include "models/capture/VideoFormat.h"

#include <QString>

#include <optional>

namespace kestrin {

// Something that happened to a capture device, its connection or its format,
// as the recording engine tells the operator: a log line and an event.
struct CaptureEvent {
    enum class Kind {
        cameraSwitched,
        cameraSwitchFailed,
        cameraRemoved,
        cameraHasNoValidResolutions,
        cameraFormatSwitched,
        cameraFormatSwitchedUnrequested,
        cameraFormatSwitchFailed,
        cameraConnectionSwitched,
        cameraConnectionSwitchFailed,
        audioDeviceSwitched,
        audioDeviceSwitchFailed,
        audioDeviceRemoved,
        audioFormatSwitched,
        audioFormatSwitchFailed,
        audioConnectionSwitched,
        audioConnectionSwitchFailed,
        timecodeAudioConnectionSwitched,
        timecodeAudioConnectionSwitchFailed,
        timecodeAudioDeviceRemoved,
    };
    Kind kind = Kind::cameraSwitched;
    // The device's name (switches) and unique id (switches and removals).
    QString name;
    QString uniqueId;
    // Removals: whether a recording was running.
    bool recording = false;
    // Video formats: the active one (switched, unrequested) and the requested one.
    std::optional<VideoFormat> videoFormat;
    std::optional<VideoFormat> requestedVideoFormat;
    // Audio formats: the active one and the requested one, none for the device's preferred.
    std::optional<AudioFormat> audioFormat;
    std::optional<AudioFormat> requestedAudioFormat;
    // Connection switches: the connection's text.
    QString connection;

    static CaptureEvent device(Kind kind, QString name, QString uniqueId) {
        CaptureEvent event;
        event.kind = kind;
        event.name = std::move(name);
        event.uniqueId = std::move(uniqueId);
        return event;
    }
    static CaptureEvent removed(Kind kind, QString uniqueId, bool recording) {
        CaptureEvent event;
        event.kind = kind;
        event.uniqueId = std::move(uniqueId);
        event.recording = recording;
        return event;
    }
};

} // namespace kestrin
