#pragma once

#include <functional>
#include <string>

namespace brellow {

// A camera or microphone as discovery lists it. On Linux: a camera's unique
// id is its /dev/v4l/by-id name (or card and bus), a microphone's the sound
// server's source name.
struct CaptureDeviceInfo {
    std::string uniqueID;
    std::string localizedName;
    std::string modelID;
    std::string manufacturer;
    friend bool operator==(const CaptureDeviceInfo&, const CaptureDeviceInfo&) = default;
};

} // namespace brellow

template <>
struct std::hash<brellow::CaptureDeviceInfo> {
    std::size_t operator()(const brellow::CaptureDeviceInfo& d) const noexcept {
        std::size_t h = std::hash<std::string>{}(d.uniqueID);
        for (const auto* s : {&d.localizedName, &d.modelID, &d.manufacturer})
            h = h * 31 + std::hash<std::string>{}(*s);
        return h;
    }
};
