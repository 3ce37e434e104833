#pragma once

#include "models/capture/decklink/DeckLinkRecordingEngine.h"

#include <QPointer>

#include <memory>

namespace kestrin {

class CaptureSourceEngine;
class RecordingModel;

// The engine's side of the capture-card source: samples to the intake, the
// listed cards to the recording screen, the selections through the model, and
// the dropped-frame and format-change handling that reopens the source's gate.
// Main thread, except the sample intakes (capture queue) and reportCaptureEvent.
class DeckLinkSourceEngine : public DeckLinkRecordingEngine {
public:
    explicit DeckLinkSourceEngine(RecordingModel& model);
    ~DeckLinkSourceEngine() override;

    void processVideoSampleBuffer(const VideoSampleBufferRef& buffer) override;
    void processAudioSampleBuffer(const AudioSampleBufferRef& buffer) override;
    void reportCaptureEvent(const CaptureEvent& event) override;
    void updateVideoCaptureDevices(CaptureFramework framework, std::vector<DiscoveredVideoDevice> devices) override;
    void updateAudioCaptureDevices(CaptureFramework framework, std::vector<DiscoveredAudioDevice> devices) override;
    void setActiveVideoCaptureDevice(const VideoCaptureDevice& device) override;
    void setActiveAudioCaptureDevice(const AudioCaptureDevice& device) override;
    std::optional<VideoCaptureDevice> videoCaptureDevice() const override;
    std::optional<AudioCaptureDevice> audioCaptureDevice() const override;
    void applyVideoCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) override;
    void applyAudioCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) override;
    void markPreviewSourceLost() override;
    bool isRecording() const override;
    std::optional<QString> stopRecordingAutomatically() override;
    void reportRecordingStopFailed(const QString& error) override;
    void resetAudioPreview() override;
    void resetAudioFormatSupport() override;
    void handleDroppedFrame() override;
    void handleVideoFormatChange(const VideoFormat& format) override;

private:
    QPointer<RecordingModel> model_;
    std::shared_ptr<CaptureSourceEngine> shared_;
};

} // namespace kestrin
