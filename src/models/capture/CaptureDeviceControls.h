#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace kestrin {

struct FloatRange {
    float lowerBound = 0;
    float upperBound = 0;
    friend bool operator==(const FloatRange&, const FloatRange&) = default;
};

// The modes shared by exposure, focus and white balance, stored as
// "continuousAuto" and "locked".
enum class CaptureDeviceControlMode { continuousAuto, locked };
std::string_view rawValue(CaptureDeviceControlMode mode);
std::optional<CaptureDeviceControlMode> captureDeviceControlModeFromRaw(std::string_view raw);

// The exposure capabilities of one camera.
struct CaptureDeviceExposure {
    using Mode = CaptureDeviceControlMode;
    // How the shutter is shown; stored as "speed" and "angle".
    enum class ShutterPresentation { speed, angle };

    std::vector<Mode> supportedModes;
    FloatRange targetBiasRange;
    std::optional<FloatRange> shutterDurationRange; // seconds
    std::optional<FloatRange> isoRange;
    friend bool operator==(const CaptureDeviceExposure&, const CaptureDeviceExposure&) = default;
};
std::string_view rawValue(CaptureDeviceExposure::ShutterPresentation presentation);
std::optional<CaptureDeviceExposure::ShutterPresentation> shutterPresentationFromRaw(std::string_view raw);

struct CaptureDeviceFocus {
    using Mode = CaptureDeviceControlMode;
    std::vector<Mode> supportedModes;
    std::optional<FloatRange> lensPositionRange;
    friend bool operator==(const CaptureDeviceFocus&, const CaptureDeviceFocus&) = default;
};

struct CaptureDeviceWhiteBalance {
    using Mode = CaptureDeviceControlMode;
    std::vector<Mode> supportedModes;
    FloatRange temperatureRange; // kelvin
    FloatRange tintRange;
    friend bool operator==(const CaptureDeviceWhiteBalance&, const CaptureDeviceWhiteBalance&) = default;
};

// The zoom a camera offers: its range, bands of factors (lower bound
// included, upper excluded) and the multiplier shown with them.
struct CaptureDeviceZoom {
    struct Range {
        double lowerBound = 1;
        double upperBound = 1;
        friend bool operator==(const Range&, const Range&) = default;
    };
    Range range;
    std::vector<Range> presets;
    double multiplier = 1;
    friend bool operator==(const CaptureDeviceZoom&, const CaptureDeviceZoom&) = default;
};

} // namespace kestrin
