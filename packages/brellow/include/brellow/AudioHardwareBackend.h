#pragma once

#include "brellow/CaptureAudioFormat.h"

#include <cstdint>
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

// The sound server as the hardware: a device is a capture source (named by
// its source name), with one input stream that offers the formats the server
// can deliver the source in. The server converts on the way to a capture
// opened in another format (the session's devices do that) but never
// switches the source itself, so a format is confirmed, at once, only when
// the source runs in it.
class SystemAudioHardwareBackend : public AudioHardwareBackend {
public:
    std::optional<std::uint32_t> deviceID(const std::string& uid) const override;
    std::vector<std::uint32_t> inputStreamIDs(std::uint32_t device) const override;
    std::vector<AudioStreamDescription> availablePhysicalFormats(std::uint32_t stream) const override;
    bool setPhysicalFormat(const AudioStreamDescription& description, std::uint32_t stream) const override;
};

} // namespace brellow
