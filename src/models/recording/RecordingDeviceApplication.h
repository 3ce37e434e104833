#pragma once

#include "models/capture/AutoExposureLoop.h"
#include "models/capture/AudioFormat.h"
#include "models/capture/CaptureControl.h"
#include "models/capture/CaptureDevice.h"
#include "models/capture/CaptureFramework.h"
#include "models/capture/VideoFormat.h"
#include "models/recording/Recording.h"
#include "models/recording/RecordingModelState.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kestrin {

class CaptureDeviceRotation;
class CaptureDeviceRotationDelegate;
class RecordingFrameworkModel;
class RecordingModel;
class RecordingSettingsStore;

// The device and format application: the chosen devices and formats applied
// through the capture frameworks' models and stored into the screen mirror
// and the device settings, the capture orientation, the camera controls and
// their live values, and the automatic exposure. It is the CaptureControl
// the device settings hold. Main thread, except where noted: the capture
// orientations are written on videoCaptureQueue(), where the intake reads
// them, and the camera frame follower runs there too.
class RecordingDeviceApplication : public QObject, public CaptureControl {
    Q_OBJECT
public:
    explicit RecordingDeviceApplication(RecordingModel& model);
    ~RecordingDeviceApplication() override;

    // The storage monitor's estimate and the audio delay correction are the
    // model's; asked here because the settings reach the engine through this.
    void refreshRecordingTimeEstimate() override;
    void setUserAudioOffset(std::optional<double> offset) override;

    CaptureDeviceLiveValues& liveValues() override { return liveValues_; }

    // Capture switches; the change* calls apply at once and write the device
    // with the applied options back into the device settings.
    void scheduleVideoCaptureDeviceChange(const VideoCaptureDevice& device) override;
    void changeVideoCaptureDevice(const QString& options) override;
    void scheduleAudioCaptureDeviceChange(const AudioCaptureDevice& device) override;
    void changeAudioCaptureDevice(const QString& connection) override;
    void changeAudioCaptureDeviceOptions(int channelsPerFrame) override;

    // Camera controls. Each reaches the capture framework of the current
    // camera and does nothing when that framework lacks the control; with no
    // framework running yet, none has it.
    void applyZoom() override;
    void updateCaptureOrientation(int orientation) override;
    void setExposureTargetBias(float bias) override;
    void setExposureMode(CaptureDeviceExposure::Mode mode) override;
    void setShutterDuration(float seconds) override;
    void setISO(float iso) override;
    void setShutterDurationAndISO(float seconds, float iso) override;
    void setFocusMode(CaptureDeviceFocus::Mode mode) override;
    void setLensPosition(float position) override;
    void setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode mode) override;
    void setWhiteBalanceTemperatureAndTint(float temperature, float tint) override;
    std::optional<CaptureDeviceFocus> focusCapabilities() const override;
    std::optional<CaptureDeviceExposure> exposureCapabilities() const override;
    std::optional<CaptureDeviceWhiteBalance> whiteBalanceCapabilities() const override;

    // The model of each capture framework; none (the default) when the
    // framework is not available here (DeckLink, NDI without its runtime).
    void setFrameworkModel(CaptureFramework framework, RecordingFrameworkModel* model);
    RecordingFrameworkModel* frameworkModel(CaptureFramework framework) const;
    // Where the chosen formats follow the applied ones; none leaves them alone.
    void setRecordingSettingsStore(RecordingSettingsStore* store) { settingsStore_ = store; }
    RecordingSettingsStore* recordingSettingsStore() const { return settingsStore_; }
    // The camera's rotation follower, reset or configured with each applied device.
    CaptureDeviceRotation& captureDeviceRotation() const { return *captureDeviceRotation_; }
    // The pause before a chosen device is applied, and how long audio stays
    // held back after an audio device change; shorter in tests.
    void setDeviceChangeDelay(std::chrono::milliseconds delay) { deviceChangeDelay_ = delay; }
    void setAudioSwitchHold(std::chrono::milliseconds hold) { audioSwitchHold_ = hold; }

    // The applied devices and formats are kept by the model's screenMirror().
    // Written on videoCaptureQueue(), read by the intake there; any thread may read.
    ImageOrientation combinedPresentationOrientation() const { return orientations_->combined.load(); }
    ImageOrientation captureDeviceCaptureOrientation() const { return orientations_->capture.load(); }
    // Image orientation code of the capture (1 up ... 8 left); 5 to 8 turn
    // the delivered resolution a quarter.
    void setCaptureDeviceCaptureOrientation(int orientation) {
        orientations_->capture.store(static_cast<ImageOrientation>(orientation));
    }
    // Shared with the intake and the steps queued on videoCaptureQueue(),
    // which may run after the model is gone.
    std::shared_ptr<const CaptureOrientations> orientations() const { return orientations_; }
    // The format the recording settings ask for: their resolution and chosen rate.
    VideoFormat requestedVideoFormat() const;
    std::optional<AudioFormat> requestedAudioFormat() const;

    // frameworkForce: the framework selects the device even when it already
    // captures it; force: applied even when it is the model's device already.
    void applyVideoCaptureDevice(const VideoCaptureDevice& device, bool frameworkForce, bool force);
    // True when a framework that offers formats was asked.
    bool applyVideoFormat(const VideoFormat& format);
    // Records a format the device reports as active; requested none means
    // the recording settings' format.
    void adoptVideoFormat(const VideoFormat& applied, const std::optional<VideoFormat>& requested);
    // videoCaptureQueue().
    void applyCombinedPresentationOrientation(ImageOrientation orientation);
    void captureRotationAngleDidChange(double angle);
    void applyAudioCaptureDevice(const AudioCaptureDevice& device, bool frameworkForce, bool force);
    bool applyAudioFormat(const std::optional<AudioFormat>& format, std::optional<double> observedSampleRate,
                          std::optional<RecordingAudioCodec> codec);
    void audioDeviceSampleRateDidChange(double sampleRate);
    void applyDefaultAudioFormat(std::optional<RecordingAudioCodec> codec);
    // Ends one audio switch; the intake takes audio again once none is under way.
    void endAudioSwitching();

    // Capture start: the stored camera adjustments fitted and sent, the zoom a moment later.
    void startCameraAdjustments();
    // For the capture queue: run once per delivered camera frame; at most 15
    // times a second it has the main thread read the camera's live values and
    // step the automatic exposure. Harmless once the model is gone.
    std::function<void()> cameraFrameFollower();
    // A preview picture shown: the camera refresh due, if any, runs now.
    void refreshDueCameraValues();
    // The pause between capture start and the stored zoom; shorter in tests.
    void setZoomApplyDelay(std::chrono::milliseconds delay) { zoomApplyDelay_ = delay; }

Q_SIGNALS:
    void videoCaptureDeviceChanged();
    // A framework that reports its active device applied this one. The
    // recording screen is told directly, also when a video change ends.
    void activeVideoCaptureDeviceReported(const kestrin::VideoCaptureDevice& device);
    // On the main thread, after the change on videoCaptureQueue().
    void combinedPresentationOrientationChanged();
    void captureDeviceCaptureOrientationChanged();

private:
    // The timecode tap applies a capture card's timecode connection as a
    // device change of its own.
    friend class RecordingTimecodeTap;

    void finishVideoChanges();
    void finishAudioChanges();
    void reportActiveVideoCaptureDevice(const VideoCaptureDevice& device);
    void reportActiveAudioCaptureDevice(const AudioCaptureDevice& device);
    void storeVideoCaptureDevice(const VideoCaptureDevice& device);
    void storeAudioCaptureDevice(const AudioCaptureDevice& device);
    void resetAudioObservations();
    // The preview's channel list and timecode channels, emptied.
    void resetAudioPreviewChannels();
    void refreshCameraValues();
    void beginAudioSwitching();

    RecordingModel& model_;
    CaptureDeviceLiveValues liveValues_;
    // A refresh of the camera's live values: 0 none, 1 due (the next preview
    // picture takes it, so it costs the main thread no wake of its own), 2
    // posted on its own (no picture came within a frame).
    const std::shared_ptr<std::atomic<int>> cameraValuesDue_ = std::make_shared<std::atomic<int>>(0);
    AutoExposureLoop autoExposureLoop_;
    std::shared_ptr<AutoExposureTarget> exposureTarget_;
    std::chrono::milliseconds zoomApplyDelay_{2000};
    std::map<CaptureFramework, RecordingFrameworkModel*> frameworkModels_;
    RecordingSettingsStore* settingsStore_ = nullptr;
    std::unique_ptr<CaptureDeviceRotation> captureDeviceRotation_;
    std::unique_ptr<CaptureDeviceRotationDelegate> rotationDelegate_;
    std::chrono::milliseconds deviceChangeDelay_{250};
    std::chrono::milliseconds audioSwitchHold_{500};
    std::shared_ptr<CaptureOrientations> orientations_ = std::make_shared<CaptureOrientations>();
};

} // namespace kestrin
