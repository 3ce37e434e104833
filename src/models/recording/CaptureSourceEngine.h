#pragma once

#include "models/capture/AVFModel.h"
#include "models/capture/CaptureDeviceRotation.h"

#include <QPointer>

#include <functional>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrin {

class RecordingIntake;
class RecordingModel;

// The engine's side of an attached capture source: it keeps the selections
// and the devices the source lists, applies a selection through the source,
// and hands the source's samples to the engine's intake. Main thread, except
// the sample intakes and recordRejectedFrame (capture queue).
class CaptureSourceEngine : public AVFRecordingEngine, public AudioSampleRateClient {
public:
    explicit CaptureSourceEngine(RecordingModel& model);
    ~CaptureSourceEngine() override;

    void setSource(std::weak_ptr<AVFModel> source) { source_ = std::move(source); }
    // The format the selections are applied with.
    void setVideoFormat(const VideoFormat& format) { videoFormat_ = format; }
    void setAudioFormat(std::optional<AudioFormat> format) { audioFormat_ = std::move(format); }

    const std::vector<DiscoveredVideoDevice>& videoDevices() const { return videoDevices_; }
    const std::vector<DiscoveredAudioDevice>& audioDevices() const { return audioDevices_; }
    int videoFormatApplications() const { return videoFormatApplications_; }
    int audioFormatApplications() const { return audioFormatApplications_; }

    // NDIRecordingEngine
    void processVideoSampleBuffer(const VideoSampleBufferRef& buffer) override;
    void processAudioSampleBuffer(const AudioSampleBufferRef& buffer) override;
    void reportCaptureEvent(const NDICaptureEvent& event) override;
    void updateVideoCaptureDevices(CaptureFramework framework, std::vector<DiscoveredVideoDevice> devices) override;
    void updateAudioCaptureDevices(CaptureFramework framework, std::vector<DiscoveredAudioDevice> devices) override;
    // The device settings' stored choice once selections go through the model.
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

    // AVFRecordingEngine
    void applyRecordingVideoFormat() override;
    void applyRecordingAudioFormat() override;
    void applyDefaultAudioFormat(RecordingAudioCodec codec) override;
    bool mayReapplyFormats() const override;
    void selectVideoCaptureDevice(const VideoCaptureDevice& device) override;
    void selectAudioCaptureDevice(const AudioCaptureDevice& device) override;
    void followCaptureRotation(const QString& cameraId) override;
    void recordRejectedFrame() override;
    // The rotation that follows the camera: the model's once selections go
    // through it, else this engine's own.
    CaptureDeviceRotation& captureRotation();

    // AudioSampleRateClient
    AudioCaptureDevice selectedAudioCaptureDevice() const override;
    void audioDeviceSampleRateDidChange(double sampleRate) override;

private:
    bool appliesThroughModel() const;
    QPointer<RecordingModel> model_;
    // The intake outlives a model that goes first while samples are in flight.
    std::shared_ptr<RecordingIntake> intake_;
    // The model's per-frame camera step; capture queue only.
    std::function<void()> followCameraFrame_;
    std::weak_ptr<AVFModel> source_;
    std::unique_ptr<CaptureDeviceRotation> rotation_;
    VideoFormat videoFormat_;
    std::optional<AudioFormat> audioFormat_;
    std::optional<VideoCaptureDevice> videoSelection_;
    std::optional<AudioCaptureDevice> audioSelection_;
    std::vector<DiscoveredVideoDevice> videoDevices_;
    std::vector<DiscoveredAudioDevice> audioDevices_;
    int videoFormatApplications_ = 0;
    int audioFormatApplications_ = 0;
};

} // namespace kestrin
