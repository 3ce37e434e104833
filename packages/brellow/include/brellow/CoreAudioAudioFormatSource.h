#pragma once

#include "brellow/AudioHardwareBackend.h"
#include "brellow/CaptureAudioFormat.h"

#include <memory>
#include <string>
#include <vector>

namespace brellow {

class AudioFormatProviding {
public:
    virtual ~AudioFormatProviding() = default;
    virtual std::vector<CaptureAudioFormat> formats(const std::string& deviceUID) const = 0;
    virtual bool applyFormat(const CaptureAudioFormat& format, const std::string& deviceUID) const = 0;
};

// Lists and applies a device's input formats through a hardware back-end.
// Blocks the caller (applying may wait up to a second per stream).
class CoreAudioAudioFormatSource : public AudioFormatProviding {
public:
    explicit CoreAudioAudioFormatSource(std::shared_ptr<const AudioHardwareBackend> backend =
                                            std::make_shared<SystemAudioHardwareBackend>());
    // Distinct usable formats of every input stream, sorted.
    std::vector<CaptureAudioFormat> formats(const std::string& deviceUID) const override;
    // True when at least one stream was switched to the format.
    bool applyFormat(const CaptureAudioFormat& format, const std::string& deviceUID) const override;

private:
    std::shared_ptr<const AudioHardwareBackend> backend;
};

} // namespace brellow
