/*
 * Lists the linear PCM formats a device's input streams offer and switches those streams to a
 * chosen one. Both operations look the device up by UID, walk its input streams and reduce each
 * description to a CaptureAudioFormat for comparison. The backend is queried afresh on every call,
 * with nothing cached.
 */
#include "brellow/CoreAudioAudioFormatSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brellow {

std::optional<CaptureAudioFormat> CaptureAudioFormat::from(const AudioStreamDescription& description) {
    // The negated comparison also rejects a NaN rate, which a plain "<= 0" would let through.
    if (description.formatID != AudioStreamDescription::linearPCM || !(description.sampleRate > 0))
        return std::nullopt;
    const double rounded = std::round(description.sampleRate); // halves away from zero
    // 2^63 is the first double beyond the signed 64-bit range.
    if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0)
        return std::nullopt;
    return CaptureAudioFormat{static_cast<std::int64_t>(rounded), description.bitsPerChannel,
                              description.channelsPerFrame, description.formatFlags};
}

// The source shares ownership of the backend and calls it without a null check, so it must be
// given a real one.
CoreAudioAudioFormatSource::CoreAudioAudioFormatSource(std::shared_ptr<const AudioHardwareBackend> backend)
    : backend(std::move(backend)) {}

std::vector<CaptureAudioFormat> CoreAudioAudioFormatSource::formats(const std::string& deviceUID) const {
    std::vector<CaptureAudioFormat> found;
    const auto device = backend->deviceID(deviceUID);
    if (!device)
        return found;
    for (const std::uint32_t stream : backend->inputStreamIDs(*device)) {
        for (const auto& description : backend->availablePhysicalFormats(stream)) {
            if (description.formatFlags & AudioStreamDescription::isNonMixable)
                continue;
            const auto format = CaptureAudioFormat::from(description);
            // Streams often offer the same format, so repeats are dropped across the whole device,
            // not just within one stream.
            if (format && std::find(found.begin(), found.end(), *format) == found.end())
                found.push_back(*format);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// True means that at least one stream accepted the format, not that all did. An unknown device
// gives false.
bool CoreAudioAudioFormatSource::applyFormat(const CaptureAudioFormat& format, const std::string& deviceUID) const {
    const auto device = backend->deviceID(deviceUID);
    if (!device)
        return false;
    bool switched = false;
    for (const std::uint32_t stream : backend->inputStreamIDs(*device)) {
        for (const auto& description : backend->availablePhysicalFormats(stream)) {
            if (CaptureAudioFormat::from(description) == format) {
                // The description as the stream listed it, not one built from the format.
                switched = backend->setPhysicalFormat(description, stream) || switched;
                // One description per stream is tried, even if setting it fails.
                break;
            }
        }
    }
    return switched;
}

} // namespace brellow
