#pragma once

#include "foundation/Log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {
struct LocalizedStringResource;
}

// The recording area's fixed log messages ("[Recording] "): the recording's
// lifecycle, snapshots and cue photos, and writing the movie file.
namespace kestrin::Log {

// ---- Recording lifecycle ----
struct RecordingDescription {
    std::string resolution;
    std::string composition;
    std::string frameRate;
    std::string videoDevice;
    std::string audioDevice;
};
void recordingStarted(const RecordingDescription& recording);
void recordingStartFailed(std::string_view reason);
void recordingStartFailedEnglish(const LocalizedStringResource& reason);
void recordingStopFailed(std::string_view error);
void recordingStoppedLowDiskSpace(std::string_view details);
void recordingStoppedLowBattery(std::string_view details);
void recordingStoppedWriteFailed(std::string_view error);
void recordingFileWriteFailed(std::string_view duration, std::string_view error);
void recordingNotRestarted(std::string_view reason);
void recordingFinalizing(std::string_view length);
void recordingFinalized();
// An unassigned folder is the ordinary case (info); a chosen folder that is gone is an error.
void recordingPathUnavailable(std::optional<std::string_view> path);
void snapshotPathUnavailable(std::optional<std::string_view> path);
void cueSnapshotPathUnavailable(std::optional<std::string_view> path);
void snapshotStartFailed(std::string_view error);
void cueSnapshotSaved(std::string_view source);
// "Failed to save the snapshot", with the writer's reason when there is one.
void snapshotSaveFailed();
void cueSnapshotSaveFailed(std::string_view source);

// ---- Writing the file ----
void audioRecordingConfigured(std::string_view codec, std::optional<std::string_view> bitDepth,
                              bool channelLayoutAssignment);
void audioNotRecorded(std::string_view reason);
void recordedAudioInspectionFailed(std::string_view error);
void videoAppendFailed(std::optional<std::string_view> error);
// Frames the engine could not take in time: so far while recording, and the total at the stop.
void framesDropping(std::int64_t count);
void framesDropped(std::int64_t count);
// How long frames wait for the encoder now, and the longest wait of the recording.
void encoderBehind(std::int64_t milliseconds, std::int64_t mostMilliseconds);
void framesCutAtStop(std::int64_t count);
// The capture card lost a frame of its input.
void frameDropped();
void audioAppendFailed(std::optional<std::string_view> error);
void channelLayoutAttached(std::string_view layoutName, std::uint32_t channelCount);

// ---- Audio input format ----
// "Audio input format: 2 channels, 48000.0 Hz, 16-bit integer, channel layout none"
void audioInputFormat(std::int64_t channels, double sampleRate, std::int64_t bits, bool isFloat,
                      std::optional<std::string_view> layout);
void audioInputReportsNoChannels();
void recordedFileHasNoAudioTrack();
// "Recorded file audio format: codec lpcm, 3 channels, 48000.0 Hz, channel layout none"
void recordedAudioFormat(std::string_view codec, std::int64_t channels, double sampleRate,
                         std::optional<std::string_view> layout);

} // namespace kestrin::Log
