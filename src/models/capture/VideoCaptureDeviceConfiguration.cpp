/*
 * Holds the zoom, mirroring, exposure, focus and white-balance settings of a capture device and
 * keeps the stored values, the observers and the camera in step. A setter ignores an unchanged
 * value, otherwise stores it, emits its signal, and in nearly all cases schedules a save; those
 * that drive the camera then call the capture control unless suppressDispatch is set. The
 * reconcile methods fit the settings to what a camera can do and push the result in one go. decode
 * and encode carry the settings from and to JSON, with decode replaying them through the setters.
 */
#include "models/capture/VideoCaptureDeviceConfiguration.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {

// True means the value must not be stored. Besides being useless to a camera, a NaN never equals
// itself, so it would defeat the unchanged-value check in the setters and signal and save on each
// call.
bool refused(double value, const char* member) {
    if (std::isfinite(value)) {
        return false;
    }
    Log::settingsError(std::string("Refused a value that is not a finite number for ") + member);
    return true;
}

// The negated comparison sends a NaN to the lower bound. The upper bound is applied last and so
// wins if the bounds are reversed, a case std::clamp leaves undefined. With a range of 100 to 800,
// 50 becomes 100 and 1600 becomes 800.
float clamped(float value, const FloatRange& range) {
    float result = value;
    if (!(result > range.lowerBound)) {
        result = range.lowerBound;
    }
    if (range.upperBound < result) {
        result = range.upperBound;
    }
    return result;
}

bool supportsLocked(const std::vector<CaptureDeviceControlMode>& modes) {
    return std::find(modes.begin(), modes.end(), CaptureDeviceControlMode::locked) != modes.end();
}

// Keys in their writing order.
constexpr const char* zoomKey = "videoCaptureDeviceZoom";
// These strings are the stored format. Renaming one makes decode miss values already written and
// fall back to the default for that setting.
constexpr const char* mirrorHKey = "videoCaptureDeviceMirrorH";
constexpr const char* mirrorVKey = "videoCaptureDeviceMirrorV";
constexpr const char* biasKey = "videoCaptureDeviceExposureTargetBias";
constexpr const char* exposureModeKey = "videoCaptureDeviceExposureMode";
constexpr const char* exposureLockedKey = "videoCaptureDeviceExposureLocked";
constexpr const char* shutterKey = "videoCaptureDeviceShutterDuration";
constexpr const char* shutterPinnedKey = "videoCaptureDeviceShutterPinned";
constexpr const char* presentationKey = "videoCaptureDeviceShutterPresentation";
constexpr const char* isoKey = "videoCaptureDeviceISO";
constexpr const char* isoPinnedKey = "videoCaptureDeviceISOPinned";
// The one key encode leaves out when there is no value.
constexpr const char* isoMaxKey = "videoCaptureDeviceISOMax";
constexpr const char* focusModeKey = "videoCaptureDeviceFocusMode";
constexpr const char* focusLockedKey = "videoCaptureDeviceFocusLocked";
constexpr const char* lensKey = "videoCaptureDeviceLensPosition";
constexpr const char* whiteBalanceModeKey = "videoCaptureDeviceWhiteBalanceMode";
constexpr const char* whiteBalanceLockedKey = "videoCaptureDeviceWhiteBalanceLocked";
constexpr const char* temperatureKey = "videoCaptureDeviceWhiteBalanceTemperature";
constexpr const char* tintKey = "videoCaptureDeviceWhiteBalanceTint";

} // namespace

VideoCaptureDeviceConfiguration::VideoCaptureDeviceConfiguration(QObject* parent) : QObject(parent) {}
VideoCaptureDeviceConfiguration::~VideoCaptureDeviceConfiguration() = default;


// Null while no device settings are attached, so every use checks the result before calling the
// camera.
CaptureControl* VideoCaptureDeviceConfiguration::recordingModel() const {
    return deviceSettings_ ? deviceSettings_->captureControl() : nullptr;
}

void VideoCaptureDeviceConfiguration::save() {
    if (deviceSettings_) {
        deviceSettings_->scheduleSave();
    }
}

template <typename Steps>
void VideoCaptureDeviceConfiguration::suppressed(Steps steps) {
    // The earlier value is put back rather than false, because calls nest: reconcileExposure
    // suppresses setExposureMode, which suppresses its own live-value steps, and the end of the
    // inner call must not switch dispatch on again for the outer one. Only camera calls are held
    // back; signals and saves still happen.
    const bool remembered = suppressDispatch;
    suppressDispatch = true;
    steps();
    suppressDispatch = remembered;
}

// False means only that the value was refused; an unchanged value counts as success.
bool VideoCaptureDeviceConfiguration::setZoom(double value) {
    if (refused(value, "zoom")) {
        return false;
    }
    const double previous = zoom_;
    if (previous == value) {
        return true;
    }
    zoom_ = value;
    Q_EMIT zoomChanged();
    save();
    if (suppressDispatch) {
        return true;
    }
    // Only a change at the first decimal place reaches the camera.
    if (std::round(previous * 10) / 10 == std::round(value * 10) / 10) {
        // Both values round to the same tenth, so the change is stored and saved but not sent.
        // Going from 1.21 to 1.24 stays at 1.2 and stops here; going from 1.24 to 1.26 moves from
        // 1.2 to 1.3 and goes on.
        return true;
    }
    if (auto* model = recordingModel()) {
        // applyZoom is passed no value, so zoom_ has to be stored before this call.
        model->applyZoom();
    }
    return true;
}

void VideoCaptureDeviceConfiguration::setMirrorH(bool value) {
    if (mirrorH_ == value) {
        return;
    }
    mirrorH_ = value;
    Q_EMIT mirrorHChanged();
    save();
    if (auto* model = recordingModel(); model && !suppressDispatch) {
        // The orientation is asked for after the flag is stored, so that it can reflect the new
        // value.
        model->updateCaptureOrientation(mirrorOrientation());
    }
}

void VideoCaptureDeviceConfiguration::setMirrorV(bool value) {
    if (mirrorV_ == value) {
        return;
    }
    mirrorV_ = value;
    Q_EMIT mirrorVChanged();
    save();
    if (auto* model = recordingModel(); model && !suppressDispatch) {
        model->updateCaptureOrientation(mirrorOrientation());
    }
}

// This flag is signalled and saved but not sent to the camera. Leaving the locked exposure mode
// clears it through setExposureMode.
void VideoCaptureDeviceConfiguration::setExposureLocked(bool value) {
    if (exposureLocked_ == value) {
        return;
    }
    exposureLocked_ = value;
    Q_EMIT exposureLockedChanged();
    save();
}

void VideoCaptureDeviceConfiguration::setShutterPinned(bool value) {
    if (shutterPinned_ == value) {
        return;
    }
    shutterPinned_ = value;
    Q_EMIT shutterPinnedChanged();
    save();
    // Pinning takes over the shutter the camera is using at this moment, so the held value matches
    // the picture. Dispatch is suppressed because the value came from the camera. Without a live
    // value the stored one stays.
    if (shutterPinned_ && exposureMode_ == Mode::locked) {
        suppressed([&] {
            if (auto* model = recordingModel()) {
                if (const auto live = model->liveValues().shutterDuration()) {
                    setShutterDuration(*live);
                }
            }
        });
    }
    // In the locked mode one of the two is always held.
    if (exposureMode_ == Mode::locked && !shutterPinned_ && !isoPinned_) {
        // The two setters call each other but cannot loop: setIsoPinned stores true first, so its
        // own check for neither being pinned fails.
        setIsoPinned(true);
    }
}

void VideoCaptureDeviceConfiguration::setIsoPinned(bool value) {
    if (isoPinned_ == value) {
        return;
    }
    isoPinned_ = value;
    Q_EMIT isoPinnedChanged();
    save();
    // The same take-over as for the shutter, here with the live ISO.
    if (isoPinned_ && exposureMode_ == Mode::locked) {
        suppressed([&] {
            if (auto* model = recordingModel()) {
                if (const auto live = model->liveValues().iso()) {
                    setIso(*live);
                }
            }
        });
    }
    // Releasing the ISO while the shutter is free hands the hold to the shutter. Both may be
    // pinned together; in the locked mode it is only neither that is ruled out.
    if (exposureMode_ == Mode::locked && !isoPinned_ && !shutterPinned_) {
        setShutterPinned(true);
    }
}

// A passing state: it is neither saved nor written by encode. Direct changes to exposure or focus
// values clear it.
void VideoCaptureDeviceConfiguration::setGestureLocked(bool value) {
    if (gestureLocked_ == value) {
        return;
    }
    gestureLocked_ = value;
    Q_EMIT gestureLockedChanged();
}

bool VideoCaptureDeviceConfiguration::setExposureTargetBias(float value) {
    if (refused(value, "exposure target bias")) {
        return false;
    }
    if (exposureTargetBias_ == value) {
        return true;
    }
    exposureTargetBias_ = value;
    Q_EMIT exposureTargetBiasChanged();
    save();
    // Under suppression the change is a step of a larger operation, so it neither clears the
    // gesture lock nor reaches the camera.
    if (!suppressDispatch) {
        setGestureLocked(false);
        if (auto* model = recordingModel()) {
            model->setExposureTargetBias(exposureTargetBias_);
        }
    }
    return true;
}

void VideoCaptureDeviceConfiguration::setExposureMode(Mode value) {
    const Mode previous = exposureMode_;
    if (previous == value) {
        return;
    }
    // The mode is stored before anything else because the pin setters below read it to decide
    // whether their locked-mode rules apply.
    exposureMode_ = value;
    Q_EMIT exposureModeChanged();
    // Going from automatic to locked freezes what the camera has settled on, so the picture does
    // not jump to older stored values. Shutter and ISO are taken separately, and either keeps its
    // stored value if the camera reports none.
    if (previous == Mode::continuousAuto && value == Mode::locked) {
        suppressed([&] {
            if (auto* model = recordingModel()) {
                if (const auto live = model->liveValues().shutterDuration()) {
                    setShutterDuration(*live);
                }
                if (const auto live = model->liveValues().iso()) {
                    setIso(*live);
                }
            }
        });
    }
    if (value == Mode::locked) {
        // Locking starts with the shutter held and the ISO free. With the shutter pinned first,
        // releasing the ISO cannot trigger the rule that one of them stays held.
        setShutterPinned(true);
        setIsoPinned(false);
    } else {
        // exposureMode_ is no longer locked here, so both pins can be dropped without one setting
        // the other again.
        setShutterPinned(false);
        setIsoPinned(false);
        setExposureLocked(false);
    }
    save();
    if (!suppressDispatch) {
        setGestureLocked(false);
        if (auto* model = recordingModel()) {
            // The mode goes out before the values, which are meant for a camera that has already
            // left automatic exposure.
            model->setExposureMode(exposureMode_);
            if (exposureMode_ == Mode::locked) {
                model->setShutterDuration(shutterDuration_);
                model->setISO(iso_);
            }
        }
    }
}

bool VideoCaptureDeviceConfiguration::setShutterDuration(float value) {
    if (refused(value, "shutter duration")) {
        return false;
    }
    if (shutterDuration_ == value) {
        return true;
    }
    shutterDuration_ = value;
    Q_EMIT shutterDurationChanged();
    save();
    if (!suppressDispatch) {
        setGestureLocked(false);
        if (auto* model = recordingModel()) {
            // A pinned ISO is sent along with the new shutter, so both are applied as a pair; a
            // free ISO is left out of the call.
            if (isoPinned_) {
                model->setShutterDurationAndISO(shutterDuration_, iso_);
            } else {
                model->setShutterDuration(shutterDuration_);
            }
        }
    }
    return true;
}

void VideoCaptureDeviceConfiguration::setShutterPresentation(ShutterPresentation value) {
    if (shutterPresentation_ == value) {
        return;
    }
    shutterPresentation_ = value;
    Q_EMIT shutterPresentationChanged();
    save();
}

bool VideoCaptureDeviceConfiguration::setIso(float value) {
    if (refused(value, "ISO")) {
        return false;
    }
    if (iso_ == value) {
        return true;
    }
    iso_ = value;
    Q_EMIT isoChanged();
    save();
    if (!suppressDispatch) {
        setGestureLocked(false);
        if (auto* model = recordingModel()) {
            // Mirror image of setShutterDuration: here a pinned shutter travels with the new ISO.
            if (shutterPinned_) {
                model->setShutterDurationAndISO(shutterDuration_, iso_);
            } else {
                model->setISO(iso_);
            }
        }
    }
    return true;
}

// An empty optional stands for no maximum and skips the finite check. The limit is stored and
// signalled here but not sent to the camera.
bool VideoCaptureDeviceConfiguration::setIsoMax(std::optional<float> value) {
    if (value && refused(*value, "ISO maximum")) {
        return false;
    }
    if (isoMax_ == value) {
        return true;
    }
    isoMax_ = value;
    Q_EMIT isoMaxChanged();
    save();
    return true;
}

void VideoCaptureDeviceConfiguration::setFocusLocked(bool value) {
    if (focusLocked_ == value) {
        return;
    }
    focusLocked_ = value;
    Q_EMIT focusLockedChanged();
    save();
}

void VideoCaptureDeviceConfiguration::setFocusMode(Mode value) {
    const Mode previous = focusMode_;
    if (previous == value) {
        return;
    }
    focusMode_ = value;
    Q_EMIT focusModeChanged();
    // As with exposure, locking freezes the live lens position. Any other change of mode clears
    // the focus lock flag instead, since that flag belongs to the mode being left.
    if (previous == Mode::continuousAuto && value == Mode::locked) {
        suppressed([&] {
            if (auto* model = recordingModel()) {
                if (const auto live = model->liveValues().lensPosition()) {
                    setLensPosition(*live);
                }
            }
        });
    } else {
        setFocusLocked(false);
    }
    save();
    if (!suppressDispatch) {
        setGestureLocked(false);
        if (auto* model = recordingModel()) {
            model->setFocusMode(focusMode_);
            // The lens position is sent only for the locked mode, after the mode itself, so
            // autofocus is off when it arrives.
            if (focusMode_ == Mode::locked) {
                model->setLensPosition(lensPosition_);
            }
        }
    }
}

// The value is not checked against the camera's range here; reconcileFocus does that once the
// capabilities are known.
bool VideoCaptureDeviceConfiguration::setLensPosition(float value) {
    if (refused(value, "lens position")) {
        return false;
    }
    if (lensPosition_ == value) {
        return true;
    }
    lensPosition_ = value;
    Q_EMIT lensPositionChanged();
    save();
    if (!suppressDispatch) {
        setGestureLocked(false);
        if (auto* model = recordingModel()) {
            model->setLensPosition(lensPosition_);
        }
    }
    return true;
}

void VideoCaptureDeviceConfiguration::setWhiteBalanceLocked(bool value) {
    if (whiteBalanceLocked_ == value) {
        return;
    }
    whiteBalanceLocked_ = value;
    Q_EMIT whiteBalanceLockedChanged();
    save();
}

void VideoCaptureDeviceConfiguration::setWhiteBalanceMode(Mode value) {
    const Mode previous = whiteBalanceMode_;
    if (previous == value) {
        return;
    }
    whiteBalanceMode_ = value;
    Q_EMIT whiteBalanceModeChanged();
    // The live temperature and tint are read one by one, because a camera may report the first and
    // not the second; the missing one keeps its stored value.
    if (previous == Mode::continuousAuto && value == Mode::locked) {
        suppressed([&] {
            if (auto* model = recordingModel()) {
                if (const auto live = model->liveValues().whiteBalanceTemperature()) {
                    setWhiteBalanceTemperature(*live);
                }
                if (const auto live = model->liveValues().whiteBalanceTint()) {
                    setWhiteBalanceTint(*live);
                }
            }
        });
    } else {
        setWhiteBalanceLocked(false);
    }
    save();
    // Unlike the exposure and focus setters, the white-balance ones leave the gesture lock alone.
    if (!suppressDispatch) {
        if (auto* model = recordingModel()) {
            model->setWhiteBalanceMode(whiteBalanceMode_);
            if (whiteBalanceMode_ == Mode::locked) {
                model->setWhiteBalanceTemperatureAndTint(whiteBalanceTemperature_, whiteBalanceTint_);
            }
        }
    }
}

bool VideoCaptureDeviceConfiguration::setWhiteBalanceTemperature(float value) {
    if (refused(value, "white-balance temperature")) {
        return false;
    }
    if (whiteBalanceTemperature_ == value) {
        return true;
    }
    whiteBalanceTemperature_ = value;
    Q_EMIT whiteBalanceTemperatureChanged();
    save();
    if (auto* model = recordingModel(); model && !suppressDispatch) {
        // The camera call takes temperature and tint together, so changing one sends the stored
        // value of the other as well.
        model->setWhiteBalanceTemperatureAndTint(whiteBalanceTemperature_, whiteBalanceTint_);
    }
    return true;
}

bool VideoCaptureDeviceConfiguration::setWhiteBalanceTint(float value) {
    if (refused(value, "white-balance tint")) {
        return false;
    }
    if (whiteBalanceTint_ == value) {
        return true;
    }
    whiteBalanceTint_ = value;
    Q_EMIT whiteBalanceTintChanged();
    save();
    if (auto* model = recordingModel(); model && !suppressDispatch) {
        model->setWhiteBalanceTemperatureAndTint(whiteBalanceTemperature_, whiteBalanceTint_);
    }
    return true;
}

// Works in three steps: leave a mode the camera cannot hold, fit the value to its range, then push
// everything. The setters run suppressed so that the camera sees only the final state.
void VideoCaptureDeviceConfiguration::reconcileFocus(CaptureControl* model) {
    if (!model) {
        return;
    }
    const auto capabilities = model->focusCapabilities();
    // A camera that reports no capabilities counts as unable to lock.
    const bool canLock = capabilities && supportsLocked(capabilities->supportedModes);
    if (!canLock && focusMode_ == Mode::locked) {
        // This goes through the setter, so the fallback to automatic is also signalled, saved, and
        // clears the focus lock flag.
        suppressed([&] { setFocusMode(Mode::continuousAuto); });
    }
    if (focusMode_ == Mode::locked && capabilities && capabilities->lensPositionRange) {
        const float fitted = clamped(lensPosition_, *capabilities->lensPositionRange);
        if (fitted != lensPosition_) {
            suppressed([&] { setLensPosition(fitted); });
        }
    }
    // Sent even when nothing was adjusted, because the camera may not have these settings yet.
    model->setFocusMode(focusMode_);
    if (focusMode_ == Mode::locked) {
        model->setLensPosition(lensPosition_);
    }
}

void VideoCaptureDeviceConfiguration::reconcileExposure(CaptureControl* model) {
    if (!model) {
        return;
    }
    const auto capabilities = model->exposureCapabilities();
    const bool canLock = capabilities && supportsLocked(capabilities->supportedModes);
    if (!canLock && exposureMode_ == Mode::locked) {
        suppressed([&] { setExposureMode(Mode::continuousAuto); });
    }
    // After a fallback to automatic this is false, and the stored ISO and shutter are left as they
    // are for a later camera that can lock.
    if (exposureMode_ == Mode::locked && capabilities) {
        if (capabilities->isoRange) {
            const float fitted = clamped(iso_, *capabilities->isoRange);
            if (fitted != iso_) {
                suppressed([&] { setIso(fitted); });
            }
        }
        // The range is copied, so raising its lower bound does not alter the reported
        // capabilities.
        if (auto range = capabilities->shutterDurationRange) {
            // Nothing shorter than 1/8000 s, whatever the camera claims.
            range->lowerBound = std::max(range->lowerBound, 0.000125f);
            // With a reported range of 0.0001 s to 0.5 s, a stored 0.0001 s is fitted to 0.000125
            // s. If the camera's longest shutter is below that floor, clamped() settles on the
            // camera's limit.
            const float fitted = clamped(shutterDuration_, *range);
            if (fitted != shutterDuration_) {
                suppressed([&] { setShutterDuration(fitted); });
            }
        }
    }
    model->setExposureMode(exposureMode_);
    // The bias is pushed in both modes, the shutter and ISO pair only in the locked one.
    model->setExposureTargetBias(exposureTargetBias_);
    if (exposureMode_ == Mode::locked) {
        model->setShutterDurationAndISO(shutterDuration_, iso_);
    }
}

void VideoCaptureDeviceConfiguration::reconcileWhiteBalance(CaptureControl* model) {
    if (!model) {
        return;
    }
    const auto capabilities = model->whiteBalanceCapabilities();
    const bool canLock = capabilities && supportsLocked(capabilities->supportedModes);
    if (!canLock && whiteBalanceMode_ == Mode::locked) {
        suppressed([&] { setWhiteBalanceMode(Mode::continuousAuto); });
    }
    if (whiteBalanceMode_ == Mode::locked && capabilities) {
        const float temperature = clamped(whiteBalanceTemperature_, capabilities->temperatureRange);
        const float tint = clamped(whiteBalanceTint_, capabilities->tintRange);
        // Both values are fitted inside one suppressed step, so a half-fitted pair is never sent;
        // the push below delivers them together.
        if (temperature != whiteBalanceTemperature_ || tint != whiteBalanceTint_) {
            suppressed([&] {
                setWhiteBalanceTemperature(temperature);
                setWhiteBalanceTint(tint);
            });
        }
    }
    model->setWhiteBalanceMode(whiteBalanceMode_);
    if (whiteBalanceMode_ == Mode::locked) {
        model->setWhiteBalanceTemperatureAndTint(whiteBalanceTemperature_, whiteBalanceTint_);
    }
}

// Nothing is suppressed here, so the changes reach the camera as they are made. Zoom, mirroring,
// and the stored shutter, ISO, lens, temperature and tint values are not set to fixed defaults.
void VideoCaptureDeviceConfiguration::resetToDefaults() {
    setGestureLocked(false);
    setExposureLocked(false);
    // In the locked mode these two calls only pass the hold around: releasing the shutter pins the
    // ISO, and releasing the ISO pins the shutter again. setExposureMode below clears both for
    // good once the mode is automatic.
    setShutterPinned(false);
    setIsoPinned(false);
    setExposureTargetBias(0);
    setIsoMax(std::nullopt);
    setExposureMode(Mode::continuousAuto);
    setFocusLocked(false);
    setFocusMode(Mode::continuousAuto);
    setWhiteBalanceLocked(false);
    setWhiteBalanceMode(Mode::continuousAuto);
}

namespace {

bool readFlag(const stored::Json& object, const char* key) {
    const auto* value = stored::find(object, key, true);
    return value ? stored::toBool(*value, key) : false;
}

float readFloat(const stored::Json& object, const char* key, float absent) {
    const auto* value = stored::find(object, key, true);
    return value ? stored::toFloat(*value, key) : absent;
}

// A missing key means automatic, but a present value that is not a known mode throws instead of
// being replaced, so damaged data is reported.
CaptureDeviceControlMode readMode(const stored::Json& object, const char* key) {
    const auto* value = stored::find(object, key, true);
    if (!value) {
        return CaptureDeviceControlMode::continuousAuto;
    }
    const auto mode = captureDeviceControlModeFromRaw(stored::toString(*value, key));
    if (!mode) {
        throw StoredValueError(std::string("The value of \"") + key + "\" is not a known mode.");
    }
    return *mode;
}

} // namespace

// Zoom is fetched with require, while the other settings have a fallback for a missing key. A
// StoredValueError leaves no half-built object behind, as the unique_ptr releases it.
std::unique_ptr<VideoCaptureDeviceConfiguration> VideoCaptureDeviceConfiguration::decode(const stored::Json& object) {
    auto configuration = std::make_unique<VideoCaptureDeviceConfiguration>();
    auto& c = *configuration;
    // Each value goes through its setter in key order, so the pinning rule
    // applies and each lock flag, read after its mode, wins.
    c.setZoom(stored::toDouble(stored::require(object, zoomKey), zoomKey));
    c.setMirrorH(readFlag(object, mirrorHKey));
    c.setMirrorV(readFlag(object, mirrorVKey));
    c.setExposureTargetBias(readFloat(object, biasKey, 0));
    c.setExposureMode(readMode(object, exposureModeKey));
    c.setExposureLocked(readFlag(object, exposureLockedKey));
    c.setShutterDuration(readFloat(object, shutterKey, 1.0f / 60.0f));
    // When the mode step has pinned the shutter and both flags are stored as false, this call
    // moves the hold to the ISO and the later setIsoPinned(false) moves it back, so the result
    // still has one of them held.
    c.setShutterPinned(readFlag(object, shutterPinnedKey));
    if (const auto* value = stored::find(object, presentationKey, true)) {
        const auto presentation = shutterPresentationFromRaw(stored::toString(*value, presentationKey));
        if (!presentation) {
            throw StoredValueError(std::string("The value of \"") + presentationKey + "\" is not a known presentation.");
        }
        c.setShutterPresentation(*presentation);
    }
    c.setIso(readFloat(object, isoKey, 200));
    c.setIsoPinned(readFlag(object, isoPinnedKey));
    // Without the key the setter is not called, which matches encode leaving the key out.
    if (const auto* value = stored::find(object, isoMaxKey, true)) {
        c.setIsoMax(stored::toFloat(*value, isoMaxKey));
    }
    c.setFocusMode(readMode(object, focusModeKey));
    c.setFocusLocked(readFlag(object, focusLockedKey));
    c.setLensPosition(readFloat(object, lensKey, 0.5f));
    c.setWhiteBalanceMode(readMode(object, whiteBalanceModeKey));
    c.setWhiteBalanceLocked(readFlag(object, whiteBalanceLockedKey));
    c.setWhiteBalanceTemperature(readFloat(object, temperatureKey, 5500));
    c.setWhiteBalanceTint(readFloat(object, tintKey, 0));
    return configuration;
}

// Writes into the caller's object and leaves its unrelated entries in place. Modes and the
// presentation are stored as their raw strings, which decode parses back.
void VideoCaptureDeviceConfiguration::encode(stored::Json& object) const {
    object[zoomKey] = stored::number(zoom_, zoomKey);
    object[mirrorHKey] = mirrorH_;
    object[mirrorVKey] = mirrorV_;
    object[biasKey] = stored::number(exposureTargetBias_, biasKey);
    object[exposureModeKey] = std::string(rawValue(exposureMode_));
    object[exposureLockedKey] = exposureLocked_;
    object[shutterKey] = stored::number(shutterDuration_, shutterKey);
    object[shutterPinnedKey] = shutterPinned_;
    object[presentationKey] = std::string(rawValue(shutterPresentation_));
    object[isoKey] = stored::number(iso_, isoKey);
    object[isoPinnedKey] = isoPinned_;
    if (isoMax_) {
        object[isoMaxKey] = stored::number(*isoMax_, isoMaxKey);
    }
    object[focusModeKey] = std::string(rawValue(focusMode_));
    object[focusLockedKey] = focusLocked_;
    object[lensKey] = stored::number(lensPosition_, lensKey);
    object[whiteBalanceModeKey] = std::string(rawValue(whiteBalanceMode_));
    object[whiteBalanceLockedKey] = whiteBalanceLocked_;
    object[temperatureKey] = stored::number(whiteBalanceTemperature_, temperatureKey);
    object[tintKey] = stored::number(whiteBalanceTint_, tintKey);
}

} // namespace kestrin
