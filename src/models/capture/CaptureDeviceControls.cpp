/*
 * Translates control modes and shutter presentations to and from their stored words. The two
 * directions are not alike: writing has a word for whatever value it gets, while reading matches
 * exactly and returns nothing for an unknown word, so callers must handle that case.
 */
#include "models/capture/CaptureDeviceControls.h"

namespace kestrin {

std::string_view rawValue(CaptureDeviceControlMode mode) {
    return mode == CaptureDeviceControlMode::locked ? "locked" : "continuousAuto";
}

std::optional<CaptureDeviceControlMode> captureDeviceControlModeFromRaw(std::string_view raw) {
    if (raw == "continuousAuto") {
        return CaptureDeviceControlMode::continuousAuto;
    }
    if (raw == "locked") {
        return CaptureDeviceControlMode::locked;
    }
    return std::nullopt;
}

std::string_view rawValue(CaptureDeviceExposure::ShutterPresentation presentation) {
    return presentation == CaptureDeviceExposure::ShutterPresentation::angle ? "angle" : "speed";
}

std::optional<CaptureDeviceExposure::ShutterPresentation> shutterPresentationFromRaw(std::string_view raw) {
    if (raw == "speed") {
        return CaptureDeviceExposure::ShutterPresentation::speed;
    }
    if (raw == "angle") {
        return CaptureDeviceExposure::ShutterPresentation::angle;
    }
    return std::nullopt;
}

} // namespace kestrin
