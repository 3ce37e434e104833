#pragma once

#include "foundation/Log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The capture area's fixed log messages: cameras, audio devices, NDI sources
// and the device lists. Formats and devices arrive as texts made by the caller.
namespace kestrin::Log {

void ndiInfo(std::string_view message);
void ndiError(std::string_view message);

// ---- Capture devices and formats ("[Recording] ") ----
void cameraSwitched(std::string_view name, std::string_view identifier);
void cameraSwitchFailed(std::string_view name, std::string_view identifier);
void cameraRemoved(std::string_view name);
void cameraRemovedWhileRecording(std::string_view name);
void cameraHasNoValidResolutions(std::string_view name);
void cameraFormatSwitched(std::string_view chosenFormat, std::string_view requestedFormat);
void cameraFormatSwitchedUnrequested(std::string_view chosenFormat);
void cameraFormatSwitchFailed(std::string_view requestedFormat);
void cameraConnectionSwitched(std::string_view connection);
void cameraConnectionSwitchFailed(std::string_view connection);
void audioDeviceSwitched(std::string_view name, std::string_view identifier);
void audioDeviceSwitchFailed(std::string_view name, std::string_view identifier);
void audioDeviceRemoved(std::string_view name);
void audioDeviceRemovedWhileRecording(std::string_view name);
// No requested format reads "{preferred}".
void audioFormatSwitched(std::string_view chosenFormat, std::optional<std::string_view> requestedFormat);
void audioFormatSwitchFailed(std::optional<std::string_view> requestedFormat);
void audioConnectionSwitched(std::string_view connection);
void audioConnectionSwitchFailed(std::string_view connection);
void timecodeAudioConnectionSwitched(std::string_view connection);
void timecodeAudioConnectionSwitchFailed(std::string_view connection);
void timecodeAudioDeviceRemoved(std::string_view name);
void soundServerUnreachable();

// ---- Audio processing ("[Recording] ") ----
// channelIndex counts from 0; the text counts from 1.
void audioChannelOutputToggled(std::int64_t channelIndex, std::string_view channelName, bool enabled);
void audioChannelNameDiscarded(std::string_view name, std::int64_t channelIndex);
void captureSessionRuntimeError(std::string_view error);
void audioNotProcessablePerChannel(std::string_view format, std::string_view reason);
void audioSamplesUnreadable(std::int32_t status);
void channelVolumeNotApplied(std::int64_t volumeCount, std::int64_t channelCount);

// ---- NDI sources ("[NDI] ") ----
// No NDI library, or one that does not initialise: the recorder runs without the NDI source.
void ndiUnableToInitialize();
void ndiSourceFound(std::string_view sourceName);
void ndiSourceLost(std::string_view sourceName);
void ndiAudioFormatChanged(std::optional<std::string_view> sourceName);
void ndiUnsupportedPixelFormat(std::optional<std::string_view> sourceName);
// A frame whose fields cannot be used; the reason is our own text.
void ndiFrameRefused(std::optional<std::string_view> sourceName, std::string_view reason);

// ---- Device lists ("[Device Info] ", device logger) ----
// Each description may span several lines; video false means audio.
void avFoundationDevicesDiscovered(const std::vector<std::string>& descriptions, bool video);
void deckLinkDevicesDiscovered(const std::vector<std::string>& descriptions, bool video);

} // namespace kestrin::Log
