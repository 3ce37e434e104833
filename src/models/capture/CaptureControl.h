#pragma once

#include "models/capture/CaptureDevice.h"
#include "models/capture/CaptureDeviceControls.h"
#include "models/capture/CaptureDeviceLiveValues.h"

#include <QString>

#include <optional>

namespace kestrin {

// What the per-computer settings and the camera and audio configurations ask
// of the running capture engine. The recording model's device application
// implements it; the coordinator hands it to the settings. Called on the main
// thread.
class CaptureControl {
public:
    virtual ~CaptureControl() = default;

    // Asks the storage monitor for a new recording-time estimate.
    virtual void refreshRecordingTimeEstimate() = 0;
    // The operator's audio delay correction; none for no correction.
    virtual void setUserAudioOffset(std::optional<double> offset) = 0;

    // The current camera's values as the device reports them.
    virtual CaptureDeviceLiveValues& liveValues() = 0;

    // Capture switches; the change* calls apply at once and write the device
    // with the applied options back into the device settings.
    virtual void scheduleVideoCaptureDeviceChange(const VideoCaptureDevice& device) = 0;
    virtual void changeVideoCaptureDevice(const QString& options) = 0;
    virtual void scheduleAudioCaptureDeviceChange(const AudioCaptureDevice& device) = 0;
    virtual void changeAudioCaptureDevice(const QString& connection) = 0;
    virtual void changeAudioCaptureDeviceOptions(int channelsPerFrame) = 0;

    // Camera controls.
    virtual void applyZoom() = 0;
    virtual void updateCaptureOrientation(int orientation) = 0;
    virtual void setExposureTargetBias(float bias) = 0;
    virtual void setExposureMode(CaptureDeviceExposure::Mode mode) = 0;
    virtual void setShutterDuration(float seconds) = 0;
    virtual void setISO(float iso) = 0;
    virtual void setShutterDurationAndISO(float seconds, float iso) = 0;
    virtual void setFocusMode(CaptureDeviceFocus::Mode mode) = 0;
    virtual void setLensPosition(float position) = 0;
    virtual void setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode mode) = 0;
    virtual void setWhiteBalanceTemperatureAndTint(float temperature, float tint) = 0;
    virtual std::optional<CaptureDeviceFocus> focusCapabilities() const = 0;
    virtual std::optional<CaptureDeviceExposure> exposureCapabilities() const = 0;
    virtual std::optional<CaptureDeviceWhiteBalance> whiteBalanceCapabilities() const = 0;
};

// What a camera or audio configuration needs of the settings that own it.
class CaptureConfigurationOwner {
public:
    virtual ~CaptureConfigurationOwner() = default;
    // None while no engine is wired.
    virtual CaptureControl* captureControl() const = 0;
    virtual AudioCaptureDevice audioCaptureDevice() const = 0;
    virtual void scheduleSave() = 0;
};

} // namespace kestrin
