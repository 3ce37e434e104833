#pragma once

#include <string>

namespace brellow {

enum class CaptureError {
    deviceConfigurationFailed, noDeviceFound, cannotAddInput, cannotAddOutput, zoomUnavailable, noActiveDevice,
    formatNotFound, formatApplicationFailed, controlNotSupported, noVideoConnection, rotationAngleNotSupported,
    noAudioConnection, audioChannelNotFound,
};

// A failed session operation: the case, and for deviceConfigurationFailed the
// underlying system error's text.
struct CaptureFailure {
    CaptureError error;
    std::string underlying;
    friend bool operator==(const CaptureFailure&, const CaptureFailure&) = default;
};

const char* captureErrorName(CaptureError error);

} // namespace brellow
