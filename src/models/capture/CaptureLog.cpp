// The capture area's fixed log messages.
#include "models/capture/CaptureLog.h"

#include "foundation/LogText.h"

#include <fmt/format.h>

namespace kestrin {
namespace {
using namespace logtext;

std::string deviceList(std::string_view framework, const std::vector<std::string>& descriptions, bool video) {
    std::string joined;
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += multiline(descriptions[i]);
    }
    return fmt::format("Discovered {} {} Devices:\n**********\n{}\n**********", framework, video ? "Video" : "Audio",
                       joined);
}

} // namespace

KESTRIN_LOG_CATEGORY(ndiInfo, logger, info, "[NDI] ")
KESTRIN_LOG_CATEGORY(ndiError, logger, error, "[NDI] ")

// ---- Capture devices and formats ----

void Log::cameraSwitched(std::string_view name, std::string_view identifier) {
    recordingInfo(fmt::format("Switched to camera {} ({})", e(name), e(identifier)));
}
void Log::cameraSwitchFailed(std::string_view name, std::string_view identifier) {
    recordingError(fmt::format("Failed to switch to camera {} ({})", e(name), e(identifier)));
}
void Log::cameraRemoved(std::string_view name) {
    recordingInfo(fmt::format("Selected camera {} has been removed", e(name)));
}
void Log::cameraRemovedWhileRecording(std::string_view name) {
    recordingError(fmt::format("Selected camera {} has been removed while recording", e(name)));
}
void Log::cameraHasNoValidResolutions(std::string_view name) {
    recordingError(fmt::format("No valid resolutions were found for camera {}", e(name)));
}
void Log::cameraFormatSwitched(std::string_view chosen, std::string_view requested) {
    recordingInfo(fmt::format("Switched to camera format {} with requested format {}", e(chosen), e(requested)));
}
void Log::cameraFormatSwitchedUnrequested(std::string_view chosen) {
    recordingInfo(fmt::format("Switched to camera format {} without a requested format change", e(chosen)));
}
void Log::cameraFormatSwitchFailed(std::string_view requested) {
    recordingError(
        fmt::format("Failed to switch to camera format {} and could not find a valid format", e(requested)));
}
void Log::cameraConnectionSwitched(std::string_view connection) {
    recordingInfo(fmt::format("Switched to camera connection {}", e(connection)));
}
void Log::cameraConnectionSwitchFailed(std::string_view connection) {
    recordingError(fmt::format("Failed to switch to camera connection {}", e(connection)));
}
void Log::audioDeviceSwitched(std::string_view name, std::string_view identifier) {
    recordingInfo(fmt::format("Switched to audio device {} ({})", e(name), e(identifier)));
}
void Log::audioDeviceSwitchFailed(std::string_view name, std::string_view identifier) {
    recordingError(fmt::format("Failed to switch to audio device {} ({})", e(name), e(identifier)));
}
void Log::audioDeviceRemoved(std::string_view name) {
    recordingInfo(fmt::format("Selected audio device {} has been removed", e(name)));
}
void Log::audioDeviceRemovedWhileRecording(std::string_view name) {
    recordingError(fmt::format("Selected audio device {} has been removed while recording", e(name)));
}
void Log::audioFormatSwitched(std::string_view chosen, std::optional<std::string_view> requested) {
    recordingInfo(fmt::format("Switched audio device to format {} with requested format {}", e(chosen),
                              e(requested, "{preferred}")));
}
void Log::audioFormatSwitchFailed(std::optional<std::string_view> requested) {
    recordingError(fmt::format("Failed to switch to audio device to format {} and could not find a valid format",
                               e(requested, "{preferred}")));
}
void Log::audioConnectionSwitched(std::string_view connection) {
    recordingInfo(fmt::format("Switched to audio device connection {}", e(connection)));
}
void Log::audioConnectionSwitchFailed(std::string_view connection) {
    recordingError(fmt::format("Failed to switch to audio device connection {}", e(connection)));
}
void Log::timecodeAudioConnectionSwitched(std::string_view connection) {
    recordingInfo(fmt::format("Switched to timecode audio device connection {}", e(connection)));
}
void Log::timecodeAudioConnectionSwitchFailed(std::string_view connection) {
    recordingError(fmt::format("Failed to switch to timecode audio device connection {}", e(connection)));
}
void Log::timecodeAudioDeviceRemoved(std::string_view name) {
    recordingInfo(fmt::format("Selected timecode audio device {} has been removed", e(name)));
}
void Log::soundServerUnreachable() {
    recordingError("The sound server refused a connection; its audio devices are listed again in a moment");
}

// ---- Audio processing ----

void Log::audioChannelOutputToggled(std::int64_t channelIndex, std::string_view channelName, bool enabled) {
    // Operators count channels from 1.
    recordingInfo(fmt::format("Audio channel {} ({}) {} for output", channelIndex + 1, e(channelName),
                              enabledText(enabled)));
}
void Log::audioChannelNameDiscarded(std::string_view name, std::int64_t channelIndex) {
    recordingError(fmt::format("Discarded the name {} for audio channel {}, which is no longer delivered", e(name),
                               channelIndex + 1));
}
void Log::captureSessionRuntimeError(std::string_view error) {
    recordingError(fmt::format("Capture session runtime error: {}", e(error)));
}
void Log::audioNotProcessablePerChannel(std::string_view format, std::string_view reason) {
    recordingError(fmt::format("Audio delivered as {} cannot be processed per channel ({})", e(format), e(reason)));
}
void Log::audioSamplesUnreadable(std::int32_t status) {
    recordingError(fmt::format("Audio samples could not be read ({})", status));
}
void Log::channelVolumeNotApplied(std::int64_t volumeCount, std::int64_t channelCount) {
    recordingError(fmt::format("Channel volume is not being applied to audio: {} volumes for {} channels; the source "
                               "may have changed its channel count",
                               volumeCount, channelCount));
}

// ---- NDI ----

void Log::ndiUnableToInitialize() { ndiError("Unable to initialize NDI on this device"); }
void Log::ndiSourceFound(std::string_view sourceName) {
    ndiInfo(fmt::format("Found an NDI Source: {}", e(sourceName)));
}
void Log::ndiSourceLost(std::string_view sourceName) { ndiInfo(fmt::format("Lost an NDI Source: {}", e(sourceName))); }
void Log::ndiAudioFormatChanged(std::optional<std::string_view> sourceName) {
    ndiInfo(fmt::format("The audio format changed for an active NDI Source: {}", e(sourceName, "missing")));
}
void Log::ndiUnsupportedPixelFormat(std::optional<std::string_view> sourceName) {
    ndiError(fmt::format("An unsupported pixel format was received for NDI Source: {}", e(sourceName, "missing")));
}
void Log::ndiFrameRefused(std::optional<std::string_view> sourceName, std::string_view reason) {
    ndiError(fmt::format("A frame was refused for NDI Source {}: {}", e(sourceName, "missing"), reason));
}

// ---- Device lists ----

void Log::avFoundationDevicesDiscovered(const std::vector<std::string>& descriptions, bool video) {
    deviceInfo(deviceList("AVFoundation", descriptions, video));
}
void Log::deckLinkDevicesDiscovered(const std::vector<std::string>& descriptions, bool video) {
    deviceInfo(deviceList("DeckLink", descriptions, video));
}

} // namespace kestrin
