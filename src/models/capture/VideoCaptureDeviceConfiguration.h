#pragma once

#include "models/capture/CaptureControl.h"
#include "models/capture/CaptureDeviceControls.h"
#include "foundation/StoredJson.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace kestrin {


// The operator's adjustments of the selected camera, stored in the device
// settings. A change is saved, may bring related members into line (pins,
// locks, live values copied when a mode becomes locked) and, unless dispatch
// is suppressed, reaches the camera through the recording model. Main thread.
class VideoCaptureDeviceConfiguration : public QObject {
    Q_OBJECT
public:
    using Mode = CaptureDeviceControlMode;
    using ShutterPresentation = CaptureDeviceExposure::ShutterPresentation;

    explicit VideoCaptureDeviceConfiguration(QObject* parent = nullptr);
    ~VideoCaptureDeviceConfiguration() override;

    // Reads the camera keys of the device settings object; throws StoredValueError.
    static std::unique_ptr<VideoCaptureDeviceConfiguration> decode(const stored::Json& object);
    // Writes the camera keys into the device settings object, in their order.
    void encode(stored::Json& object) const;

    CaptureConfigurationOwner* deviceSettings() const { return deviceSettings_; }
    // The owner outlives the configuration.
    void setDeviceSettings(CaptureConfigurationOwner* settings) { deviceSettings_ = settings; }
    CaptureControl* recordingModel() const;

    bool suppressDispatch = false;

    // Image orientation raw value of the mirror flags: 1, 2 (H), 3 (both), 4 (V).
    int mirrorOrientation() const { return mirrorV_ ? 4 - int(mirrorH_) : 1 + int(mirrorH_); }

    // Setters of numbers refuse NaN and infinite values (returning false), so a
    // bad value can never make the settings file unwritable.
    double zoom() const { return zoom_; }
    bool setZoom(double value);
    bool mirrorH() const { return mirrorH_; }
    void setMirrorH(bool value);
    bool mirrorV() const { return mirrorV_; }
    void setMirrorV(bool value);
    bool exposureLocked() const { return exposureLocked_; }
    void setExposureLocked(bool value);
    bool shutterPinned() const { return shutterPinned_; }
    void setShutterPinned(bool value);
    bool isoPinned() const { return isoPinned_; }
    void setIsoPinned(bool value);
    bool gestureLocked() const { return gestureLocked_; }
    void setGestureLocked(bool value);
    float exposureTargetBias() const { return exposureTargetBias_; }
    bool setExposureTargetBias(float value);
    Mode exposureMode() const { return exposureMode_; }
    void setExposureMode(Mode value);
    float shutterDuration() const { return shutterDuration_; }
    bool setShutterDuration(float value);
    ShutterPresentation shutterPresentation() const { return shutterPresentation_; }
    void setShutterPresentation(ShutterPresentation value);
    float iso() const { return iso_; }
    bool setIso(float value);
    std::optional<float> isoMax() const { return isoMax_; }
    bool setIsoMax(std::optional<float> value);
    bool focusLocked() const { return focusLocked_; }
    void setFocusLocked(bool value);
    Mode focusMode() const { return focusMode_; }
    void setFocusMode(Mode value);
    float lensPosition() const { return lensPosition_; }
    bool setLensPosition(float value);
    bool whiteBalanceLocked() const { return whiteBalanceLocked_; }
    void setWhiteBalanceLocked(bool value);
    Mode whiteBalanceMode() const { return whiteBalanceMode_; }
    void setWhiteBalanceMode(Mode value);
    float whiteBalanceTemperature() const { return whiteBalanceTemperature_; }
    bool setWhiteBalanceTemperature(float value);
    float whiteBalanceTint() const { return whiteBalanceTint_; }
    bool setWhiteBalanceTint(float value);

    // After capture starts: fit the stored state to what the camera can do and send it.
    void reconcileFocus(CaptureControl* model);
    void reconcileExposure(CaptureControl* model);
    void reconcileWhiteBalance(CaptureControl* model);
    // Modes, locks, pins, bias and ISO ceiling back to their defaults.
    void resetToDefaults();

Q_SIGNALS:
    void zoomChanged();
    void mirrorHChanged();
    void mirrorVChanged();
    void exposureLockedChanged();
    void shutterPinnedChanged();
    void isoPinnedChanged();
    void gestureLockedChanged();
    void exposureTargetBiasChanged();
    void exposureModeChanged();
    void shutterDurationChanged();
    void shutterPresentationChanged();
    void isoChanged();
    void isoMaxChanged();
    void focusLockedChanged();
    void focusModeChanged();
    void lensPositionChanged();
    void whiteBalanceLockedChanged();
    void whiteBalanceModeChanged();
    void whiteBalanceTemperatureChanged();
    void whiteBalanceTintChanged();

private:
    void save();
    template <typename Steps>
    void suppressed(Steps steps);

    CaptureConfigurationOwner* deviceSettings_ = nullptr;
    double zoom_ = 0.0;
    bool mirrorH_ = false;
    bool mirrorV_ = false;
    bool exposureLocked_ = false;
    bool shutterPinned_ = false;
    bool isoPinned_ = false;
    bool gestureLocked_ = false;
    float exposureTargetBias_ = 0;
    Mode exposureMode_ = Mode::continuousAuto;
    float shutterDuration_ = 1.0f / 60.0f;
    ShutterPresentation shutterPresentation_ = ShutterPresentation::speed;
    float iso_ = 200;
    std::optional<float> isoMax_;
    bool focusLocked_ = false;
    Mode focusMode_ = Mode::continuousAuto;
    float lensPosition_ = 0.5f;
    bool whiteBalanceLocked_ = false;
    Mode whiteBalanceMode_ = Mode::continuousAuto;
    float whiteBalanceTemperature_ = 5500;
    float whiteBalanceTint_ = 0;
};

} // namespace kestrin
