#pragma once

#include "models/capture/AudioSampleBuffer.h"
#include "models/capture/CaptureDevice.h"
#include "models/capture/CaptureEvent.h"
#include "models/capture/CaptureFramework.h"
#include "models/capture/DiscoveredAudioDevice.h"
#include "models/capture/VideoFormat.h"
#include "models/capture/VideoSampleBuffer.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrin {

// What the card source needs of the recording engine. The engine implements
// it and the coordinator hands it over; the source keeps it weakly. Main
// thread, except the two sample intakes (the engine's capture queue) and
// reportCaptureEvent (any thread).
class DeckLinkRecordingEngine {
public:
    virtual ~DeckLinkRecordingEngine() = default;

    virtual void processVideoSampleBuffer(const VideoSampleBufferRef& buffer) = 0;
    virtual void processAudioSampleBuffer(const AudioSampleBufferRef& buffer) = 0;

    virtual void reportCaptureEvent(const CaptureEvent& event) = 0;
    // Replace the view model's entries of this framework.
    virtual void updateVideoCaptureDevices(CaptureFramework framework, std::vector<DiscoveredVideoDevice> devices) = 0;
    virtual void updateAudioCaptureDevices(CaptureFramework framework, std::vector<DiscoveredAudioDevice> devices) = 0;
    // Replace the listed entry of the same framework and id by this device value.
    virtual void setActiveVideoCaptureDevice(const VideoCaptureDevice& device) = 0;
    virtual void setActiveAudioCaptureDevice(const AudioCaptureDevice& device) = 0;
    // The engine's selected devices.
    virtual std::optional<VideoCaptureDevice> videoCaptureDevice() const = 0;
    virtual std::optional<AudioCaptureDevice> audioCaptureDevice() const = 0;
    // Apply the selection again, forced on both sides.
    virtual void applyVideoCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) = 0;
    virtual void applyAudioCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) = 0;
    virtual void markPreviewSourceLost() = 0;
    // Read under the engine's state lock.
    virtual bool isRecording() const = 0;
    // Stops the recording for a reason of the system's own; the error when it failed.
    virtual std::optional<QString> stopRecordingAutomatically() = 0;
    virtual void reportRecordingStopFailed(const QString& error) = 0;
    virtual void resetAudioPreview() = 0;
    virtual void resetAudioFormatSupport() = 0;
    // The card dropped a frame, or its input changed to another format: the
    // engine stops a running recording, reports it, and then lets frames pass
    // again through the source's resumeAfterDroppedFrame / acknowledgeFormatChange.
    virtual void handleDroppedFrame() = 0;
    virtual void handleVideoFormatChange(const VideoFormat& format) = 0;
};

} // namespace kestrin
