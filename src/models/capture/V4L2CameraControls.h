#pragma once

#include "models/capture/RecordingFrameworkModel.h"
#include "platform/V4L2Camera.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace kestrin {

// Camera controls that a capture framework does not offer itself but the
// device does; the recording model asks it for the control interfaces after
// the framework model.
class CameraControlSource {
public:
    virtual ~CameraControlSource() = default;
};

// The exposure, focus and white-balance controls of a V4L2 camera, through
// its driver's controls (VIDIOC_QUERYCTRL / VIDIOC_S_CTRL). A control the
// camera lacks does nothing and its capability is left out. Main thread.
class V4L2CameraControls : public CameraControlSource,
                           public RecordingFrameworkExposure,
                           public RecordingFrameworkFocus,
                           public RecordingFrameworkWhiteBalance {
public:
    // Opens the camera of a unique id; none when no such camera is present.
    using Opener = std::function<std::unique_ptr<V4L2Ioctl>(const QString& uniqueId)>;
    // The unique id of the camera the controls go to now.
    using CurrentDevice = std::function<QString()>;

    V4L2CameraControls(Opener opener, CurrentDevice currentDevice);

    // The present cameras by the unique ids the device catalog gives them.
    static Opener systemOpener();

    // RecordingFrameworkExposure. The shutter duration is in seconds (the
    // driver's unit is 100 µs); the bias has no V4L2 counterpart here.
    void setExposureMode(CaptureDeviceExposure::Mode mode) override;
    void setExposureTargetBias(float) override {}
    void setShutterDuration(float seconds) override;
    void setISO(float iso) override;
    void setShutterDurationAndISO(float seconds, float iso) override;
    std::optional<CaptureDeviceExposure> exposureCapabilities(const VideoCaptureDevice& device) const override;
    std::optional<float> currentShutterDuration() const override;
    std::optional<float> currentISO() const override;
    std::optional<float> exposureTargetOffset() const override { return std::nullopt; }

    // RecordingFrameworkFocus. The lens position runs from 0 (near) to 1 over
    // the driver's absolute focus range.
    void setFocusMode(CaptureDeviceFocus::Mode mode) override;
    void setLensPosition(float position) override;
    std::optional<float> currentLensPosition() const override;
    std::optional<CaptureDeviceFocus> focusCapabilities(const VideoCaptureDevice& device) const override;

    // RecordingFrameworkWhiteBalance. The tint has no V4L2 counterpart.
    void setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode mode) override;
    void setWhiteBalanceTemperatureAndTint(float temperature, float tint) override;
    std::optional<CaptureDeviceWhiteBalance> whiteBalanceCapabilities(const VideoCaptureDevice& device) const override;
    std::optional<float> currentWhiteBalanceTemperature() const override;
    std::optional<float> currentWhiteBalanceTint() const override { return std::nullopt; }

private:
    std::unique_ptr<V4L2Ioctl> open(const QString& uniqueId) const;
    std::unique_ptr<V4L2Ioctl> openCurrent() const;
    // The live values are read many times a second: the current camera's
    // device stays open for reads a moment, so that finding it again (a
    // search of every video node) happens about once a second.
    V4L2Ioctl* currentForReading() const;

    Opener opener_;
    CurrentDevice currentDevice_;
    mutable std::unique_ptr<V4L2Ioctl> reader_;
    mutable QString readerId_;
    mutable std::chrono::steady_clock::time_point readerOpened_;
};

} // namespace kestrin
