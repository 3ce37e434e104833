#pragma once

#include "models/capture/AudioSampleBuffer.h"
#include "models/capture/CaptureDevice.h"
#include "models/capture/CaptureFramework.h"
#include "models/capture/DiscoveredAudioDevice.h"
#include "models/capture/VideoFormat.h"
#include "models/capture/ndi/NDIReceiver.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrin {

// A capture event of the NDI source, as the engine reports it to the operator.
struct NDICaptureEvent {
    enum class Kind { videoSwitched, videoSwitchFailed, audioSwitched, audioSwitchFailed, videoRemoved, audioRemoved };
    Kind kind;
    QString name;     // the sender's name; empty for the removals
    QString uniqueId; // the sender's, or the selected device's for the removals
    bool recording = false; // for the removals: whether a recording was running
    friend bool operator==(const NDICaptureEvent&, const NDICaptureEvent&) = default;
};

// What the NDI source needs of the recording engine. The engine implements it
// and the coordinator hands it over; the source keeps it weakly. Called on
// the main thread, except the two sample intakes, which run on the engine's
// capture queue.
class NDIRecordingEngine {
public:
    virtual ~NDIRecordingEngine() = default;

    virtual void processVideoSampleBuffer(const VideoSampleBufferRef& buffer) = 0;
    virtual void processAudioSampleBuffer(const AudioSampleBufferRef& buffer) = 0;

    virtual void reportCaptureEvent(const NDICaptureEvent& event) = 0;
    // Replace the view model's entries of this framework.
    virtual void updateVideoCaptureDevices(CaptureFramework framework, std::vector<DiscoveredVideoDevice> devices) = 0;
    virtual void updateAudioCaptureDevices(CaptureFramework framework, std::vector<DiscoveredAudioDevice> devices) = 0;
    // The stored selections.
    virtual std::optional<VideoCaptureDevice> videoCaptureDevice() const = 0;
    virtual std::optional<AudioCaptureDevice> audioCaptureDevice() const = 0;
    // Apply the stored selection again; both flags: even when unchanged, and
    // forcing the source's update.
    virtual void applyVideoCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) = 0;
    virtual void applyAudioCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) = 0;
    virtual void markPreviewSourceLost() = 0;
    // Read under the engine's state lock.
    virtual bool isRecording() const = 0;
    // Stops the recording for a reason of the system's own; the error when it failed.
    virtual std::optional<QString> stopRecordingAutomatically() = 0;
    virtual void reportRecordingStopFailed(const QString& error) = 0;
    // Empties the audio preview's timecode channels and its channel list (generation 0, forced).
    virtual void resetAudioPreview() = 0;
    // Forgets the current audio format support (under the engine's lock).
    virtual void resetAudioFormatSupport() = 0;
};

} // namespace kestrin
