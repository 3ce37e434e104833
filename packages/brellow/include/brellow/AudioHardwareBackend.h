#pragma once

#include "brellow/CaptureAudioFormat.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brellow {

// The four questions the format source asks of the audio hardware.
class AudioHardwareBackend {
public:
    virtual ~AudioHardwareBackend() = default;
    // None when the UID names no device.
    virtual std::optional<std::uint32_t> deviceID(const std::string& uid) const = 0;
    virtual std::vector<std::uint32_t> inputStreamIDs(std::uint32_t device) const = 0;
    virtual std::vector<AudioStreamDescription> availablePhysicalFormats(std::uint32_t stream) const = 0;
    // True only when the stream was confirmed to run in the format.
    virtual bool setPhysicalFormat(const AudioStreamDescription& description, std::uint32_t stream) const = 0;
};

// Waits until the stream reads back the requested format (equal as a
// CaptureAudioFormat), reading every `step` until `limit` has passed. False
// at once for a description that is no format.
bool confirmPhysicalFormat(const AudioStreamDescription& requested,
                           const std::function<std::optional<AudioStreamDescription>()>& readBack,
                           std::chrono::milliseconds limit = std::chrono::seconds(1),
                           std::chrono::milliseconds step = std::chrono::milliseconds(10));

// The sound server as the hardware: a device is a capture source (named by
// its source name), with one input stream that offers the source's own
// format. The server resamples and cannot switch a device's format, so a
// format is confirmed only when the source already runs in it.
class SystemAudioHardwareBackend : public AudioHardwareBackend {
public:
    std::optional<std::uint32_t> deviceID(const std::string& uid) const override;
    std::vector<std::uint32_t> inputStreamIDs(std::uint32_t device) const override;
    std::vector<AudioStreamDescription> availablePhysicalFormats(std::uint32_t stream) const override;
    bool setPhysicalFormat(const AudioStreamDescription& description, std::uint32_t stream) const override;
};

} // namespace brellow
