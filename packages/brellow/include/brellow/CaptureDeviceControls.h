#pragma once

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace brellow {

// "auto" is a C++ keyword: that case is named automatic.
enum class CaptureExposureMode { locked, automatic, continuousAuto, custom };
enum class CaptureFocusMode { locked, automatic, continuousAuto };
enum class CaptureWhiteBalanceMode { locked, automatic, continuousAuto };

const std::vector<CaptureExposureMode>& allCases(CaptureExposureMode);
const std::vector<CaptureFocusMode>& allCases(CaptureFocusMode);
const std::vector<CaptureWhiteBalanceMode>& allCases(CaptureWhiteBalanceMode);

// A closed range of floats.
struct FloatRange {
    float lower = 0;
    float upper = 0;
    friend bool operator==(const FloatRange&, const FloatRange&) = default;
};

struct CaptureExposureCapabilities {
    std::set<CaptureExposureMode> supportedModes;
    FloatRange targetBiasRange;
    std::optional<FloatRange> shutterDurationRange;
    std::optional<FloatRange> isoRange;
    static const CaptureExposureCapabilities& reference();
    friend bool operator==(const CaptureExposureCapabilities&, const CaptureExposureCapabilities&) = default;
};

struct CaptureFocusCapabilities {
    std::set<CaptureFocusMode> supportedModes;
    bool supportsLockedLensPosition = false;
    std::optional<FloatRange> lensPositionRange;
    static const CaptureFocusCapabilities& reference();
    friend bool operator==(const CaptureFocusCapabilities&, const CaptureFocusCapabilities&) = default;
};

struct CaptureWhiteBalanceCapabilities {
    std::set<CaptureWhiteBalanceMode> supportedModes;
    bool supportsLockedCustomGains = false;
    static const CaptureWhiteBalanceCapabilities& reference();
    friend bool operator==(const CaptureWhiteBalanceCapabilities&, const CaptureWhiteBalanceCapabilities&) = default;
};

struct CaptureDeviceValues {
    std::optional<float> shutterDuration;
    std::optional<float> iso;
    std::optional<float> exposureTargetOffset;
    std::optional<float> lensPosition;
    std::optional<float> whiteBalanceTemperature;
    std::optional<float> whiteBalanceTint;
    static const CaptureDeviceValues& reference();
    friend bool operator==(const CaptureDeviceValues&, const CaptureDeviceValues&) = default;
};

} // namespace brellow
