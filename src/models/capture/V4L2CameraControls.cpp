/*
 * Turns exposure, focus and white-balance requests into reads and writes of V4L2 controls,
 * converting between the callers' units and the driver's integers. The setters open the current
 * camera, write, and release the handle at the end of their scope. The live getters share one
 * cached handle instead, which is looked up again after a second or when the camera changes. The
 * capability queries open the camera named by their argument, which need not be the current one.
 * When no device opens, setters return silently and getters and queries give an empty optional.
 */
#include "models/capture/V4L2CameraControls.h"

#include "platform/UdevVideoMonitor.h"
#include "platform/V4L2Controls.h"

#include <linux/videodev2.h>

#include <cmath>

namespace kestrin {

namespace {

// V4L2_CID_EXPOSURE_ABSOLUTE counts in 100 µs.
constexpr double exposureUnitsPerSecond = 10000.0;

// Clamping to the signed 32-bit range comes before llround, so a huge input cannot overflow the
// conversion; NaN and infinities become 0. A shutter of 1/60 s arrives as about 166.67 units and
// leaves as 167.
std::int64_t rounded(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int64_t>(std::llround(std::clamp(value, -2147483648.0, 2147483647.0)));
}

} // namespace

V4L2CameraControls::V4L2CameraControls(Opener opener, CurrentDevice currentDevice)
    : opener_(std::move(opener)), currentDevice_(std::move(currentDevice)) {}

V4L2CameraControls::Opener V4L2CameraControls::systemOpener() {
    return [](const QString& uniqueId) -> std::unique_ptr<V4L2Ioctl> {
        if (uniqueId.isEmpty()) return nullptr;
        for (const auto& node : presentVideoDeviceNodes()) {
            auto opened = V4L2DeviceFile::open(node.devnode);
            // A node that could not be opened leaves the variant without a file, and the search
            // goes on with the next node.
            auto* file = std::get_if<std::unique_ptr<V4L2DeviceFile>>(&opened);
            if (!file) continue;
            // The same id the device catalog gives: the stable link, else card and bus.
            QString id = QString::fromStdString(node.byId);
            // Only a node without a stable link has to be queried for its description; if that
            // fails it has no id to compare and is skipped.
            if (id.isEmpty()) {
                auto read = readV4L2Device(**file);
                const auto* description = std::get_if<V4L2DeviceDescription>(&read);
                if (!description) continue;
                id = QString::fromStdString(description->card + "@" + description->busInfo);
            }
            // Ownership of the open file passes to the caller. Files of nodes that do not match
            // are released as each loop pass ends.
            if (id == uniqueId) return std::move(*file);
        }
        return nullptr;
    };
}

// An empty opener or an empty id gives null without a search, so callers need only the one null
// check.
std::unique_ptr<V4L2Ioctl> V4L2CameraControls::open(const QString& uniqueId) const {
    return opener_ && !uniqueId.isEmpty() ? opener_(uniqueId) : nullptr;
}

std::unique_ptr<V4L2Ioctl> V4L2CameraControls::openCurrent() const {
    return currentDevice_ ? open(currentDevice_()) : nullptr;
}

// The returned pointer is borrowed from reader_ and stays valid only until a later call reopens
// the device, so callers use it at once and do not keep it.
V4L2Ioctl* V4L2CameraControls::currentForReading() const {
    constexpr std::chrono::seconds keptOpen{1};
    const QString id = currentDevice_ ? currentDevice_() : QString();
    const auto now = std::chrono::steady_clock::now();
    // A failed open is cached like a successful one: with the camera missing, reader_ stays null
    // and the nodes are not searched again until the id changes or a second has passed.
    if (id != readerId_ || now - readerOpened_ >= keptOpen) {
        // A camera unplugged and back is found again within the second.
        reader_ = open(id);
        readerId_ = id;
        readerOpened_ = now;
    }
    return reader_.get();
}

void V4L2CameraControls::setExposureMode(CaptureDeviceExposure::Mode mode) {
    const auto device = openCurrent();
    if (!device) return;
    if (mode == CaptureDeviceExposure::Mode::locked) {
        // Manual exposure is the driver's form of locked: shutter and gain then stay where they
        // are set.
        applyV4L2Control(*device, V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL);
        return;
    }
    // Most cameras offer only the aperture-priority form of automatic exposure.
    const bool full = v4l2MenuHasEntry(*device, V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_AUTO);
    applyV4L2Control(*device, V4L2_CID_EXPOSURE_AUTO, full ? V4L2_EXPOSURE_AUTO : V4L2_EXPOSURE_APERTURE_PRIORITY);
}

void V4L2CameraControls::setShutterDuration(float seconds) {
    // Seconds become driver units here: 0.01 s is written as 100.
    if (const auto device = openCurrent())
        applyV4L2Control(*device, V4L2_CID_EXPOSURE_ABSOLUTE, rounded(seconds * exposureUnitsPerSecond));
}

void V4L2CameraControls::setISO(float iso) {
    if (const auto device = openCurrent()) applyV4L2Control(*device, V4L2_CID_ISO_SENSITIVITY, rounded(iso));
}

void V4L2CameraControls::setShutterDurationAndISO(float seconds, float iso) {
    // One handle serves both writes, so the search for the device runs once. The ISO is written
    // whatever came of the shutter write.
    const auto device = openCurrent();
    if (!device) return;
    applyV4L2Control(*device, V4L2_CID_EXPOSURE_ABSOLUTE, rounded(seconds * exposureUnitsPerSecond));
    applyV4L2Control(*device, V4L2_CID_ISO_SENSITIVITY, rounded(iso));
}

std::optional<CaptureDeviceExposure> V4L2CameraControls::exposureCapabilities(const VideoCaptureDevice& selection) const {
    const auto device = open(selection.uniqueId);
    if (!device) return std::nullopt;
    const auto mode = describeV4L2Control(*device, V4L2_CID_EXPOSURE_AUTO);
    const auto shutter = describeV4L2Control(*device, V4L2_CID_EXPOSURE_ABSOLUTE);
    const auto iso = describeV4L2Control(*device, V4L2_CID_ISO_SENSITIVITY);
    // A camera with none of the three controls has no exposure interface at all, which is
    // different from one that offers only the locked mode.
    if (!mode && !shutter && !iso) return std::nullopt;
    CaptureDeviceExposure exposure;
    if (mode) {
        exposure.supportedModes = {CaptureDeviceExposure::Mode::continuousAuto, CaptureDeviceExposure::Mode::locked};
    } else {
        // Without a mode control the camera cannot be switched to automatic, yet its shutter or
        // ISO can still be set by hand, so locked is the one mode offered.
        exposure.supportedModes = {CaptureDeviceExposure::Mode::locked};
    }
    if (shutter) {
        // Driver units back to seconds: a control running from 1 to 5000 gives 0.0001 s to 0.5 s.
        exposure.shutterDurationRange = FloatRange{float(shutter->minimum / exposureUnitsPerSecond),
                                                   float(shutter->maximum / exposureUnitsPerSecond)};
    }
    if (iso) exposure.isoRange = FloatRange{float(iso->minimum), float(iso->maximum)};
    return exposure;
}

std::optional<float> V4L2CameraControls::currentShutterDuration() const {
    auto* const device = currentForReading();
    if (!device) return std::nullopt;
    const auto value = currentV4L2Control(*device, V4L2_CID_EXPOSURE_ABSOLUTE);
    return value ? std::optional<float>(float(*value / exposureUnitsPerSecond)) : std::nullopt;
}

std::optional<float> V4L2CameraControls::currentISO() const {
    auto* const device = currentForReading();
    if (!device) return std::nullopt;
    const auto value = currentV4L2Control(*device, V4L2_CID_ISO_SENSITIVITY);
    return value ? std::optional<float>(float(*value)) : std::nullopt;
}

void V4L2CameraControls::setFocusMode(CaptureDeviceFocus::Mode mode) {
    // The driver's control is a switch, so any mode other than continuousAuto turns autofocus off.
    if (const auto device = openCurrent())
        applyV4L2Control(*device, V4L2_CID_FOCUS_AUTO, mode == CaptureDeviceFocus::Mode::continuousAuto ? 1 : 0);
}

void V4L2CameraControls::setLensPosition(float position) {
    const auto device = openCurrent();
    if (!device) return;
    const auto focus = describeV4L2Control(*device, V4L2_CID_FOCUS_ABSOLUTE);
    // The finite check has to come before the clamp: a NaN would pass through it and end as 0 in
    // rounded(), and an infinity would drive the lens to one end.
    if (!focus || !std::isfinite(position)) return;
    const double fraction = std::clamp(double(position), 0.0, 1.0);
    // Maps the fraction onto the driver's range: 0.25 over 50 to 250 gives 50 + 0.25 * 200 = 100.
    // The subtraction is done in double, so a wide range cannot overflow an integer.
    applyV4L2Control(*device, V4L2_CID_FOCUS_ABSOLUTE,
                   rounded(focus->minimum + fraction * (double(focus->maximum) - focus->minimum)));
}

std::optional<float> V4L2CameraControls::currentLensPosition() const {
    auto* const device = currentForReading();
    if (!device) return std::nullopt;
    const auto focus = describeV4L2Control(*device, V4L2_CID_FOCUS_ABSOLUTE);
    const auto value = currentV4L2Control(*device, V4L2_CID_FOCUS_ABSOLUTE);
    if (!focus || !value) return std::nullopt;
    // A range of a single value would divide by zero below.
    if (focus->maximum == focus->minimum) return 0.0f;
    // Inverse of setLensPosition: 100 in a range of 50 to 250 reads as 0.25.
    return float((double(*value) - focus->minimum) / (double(focus->maximum) - focus->minimum));
}

std::optional<CaptureDeviceFocus> V4L2CameraControls::focusCapabilities(const VideoCaptureDevice& selection) const {
    const auto device = open(selection.uniqueId);
    if (!device) return std::nullopt;
    const auto automatic = describeV4L2Control(*device, V4L2_CID_FOCUS_AUTO);
    const auto absolute = describeV4L2Control(*device, V4L2_CID_FOCUS_ABSOLUTE);
    if (!automatic && !absolute) return std::nullopt;
    CaptureDeviceFocus focus;
    if (automatic) focus.supportedModes.push_back(CaptureDeviceFocus::Mode::continuousAuto);
    if (absolute) {
        focus.supportedModes.push_back(CaptureDeviceFocus::Mode::locked);
        // Callers see the normalized range, never the driver's own limits; setLensPosition does
        // the scaling.
        focus.lensPositionRange = FloatRange{0, 1};
    }
    return focus;
}

void V4L2CameraControls::setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode mode) {
    if (const auto device = openCurrent())
        applyV4L2Control(*device, V4L2_CID_AUTO_WHITE_BALANCE,
                       mode == CaptureDeviceWhiteBalance::Mode::continuousAuto ? 1 : 0);
}

// The tint parameter is unnamed because it is ignored; the temperature is passed on without
// scaling, in kelvin.
void V4L2CameraControls::setWhiteBalanceTemperatureAndTint(float temperature, float) {
    if (const auto device = openCurrent())
        applyV4L2Control(*device, V4L2_CID_WHITE_BALANCE_TEMPERATURE, rounded(temperature));
}

std::optional<CaptureDeviceWhiteBalance>
V4L2CameraControls::whiteBalanceCapabilities(const VideoCaptureDevice& selection) const {
    const auto device = open(selection.uniqueId);
    if (!device) return std::nullopt;
    const auto automatic = describeV4L2Control(*device, V4L2_CID_AUTO_WHITE_BALANCE);
    const auto temperature = describeV4L2Control(*device, V4L2_CID_WHITE_BALANCE_TEMPERATURE);
    if (!automatic && !temperature) return std::nullopt;
    CaptureDeviceWhiteBalance balance;
    // Each mode follows from its own control: the switch gives automatic, the temperature control
    // gives locked. A camera may therefore offer just one of them.
    if (automatic) balance.supportedModes.push_back(CaptureDeviceWhiteBalance::Mode::continuousAuto);
    if (temperature) {
        balance.supportedModes.push_back(CaptureDeviceWhiteBalance::Mode::locked);
        balance.temperatureRange = FloatRange{float(temperature->minimum), float(temperature->maximum)};
    }
    return balance;
}

std::optional<float> V4L2CameraControls::currentWhiteBalanceTemperature() const {
    auto* const device = currentForReading();
    if (!device) return std::nullopt;
    const auto value = currentV4L2Control(*device, V4L2_CID_WHITE_BALANCE_TEMPERATURE);
    return value ? std::optional<float>(float(*value)) : std::nullopt;
}

} // namespace kestrin
