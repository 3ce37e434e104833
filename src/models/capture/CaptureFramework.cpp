#include "models/capture/CaptureFramework.h"

namespace kestrin {

std::optional<CaptureFramework> captureFrameworkFromRaw(std::int64_t raw) {
    switch (raw) {
    case 1: return CaptureFramework::avFoundation;
    case 2: return CaptureFramework::blackmagic;
    case 3: return CaptureFramework::ndi;
    default: return std::nullopt;
    }
}

void to_json(stored::Json& json, CaptureFramework framework) { json = rawValue(framework); }

void from_json(const stored::Json& json, CaptureFramework& framework) {
    const auto found = captureFrameworkFromRaw(stored::toInteger(json, "framework", 1, 3));
    framework = *found;
}

} // namespace kestrin
