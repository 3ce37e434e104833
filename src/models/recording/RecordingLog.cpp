// The recording area's fixed log messages.
#include "models/recording/RecordingLog.h"

#include "foundation/LogText.h"

#include <fmt/format.h>

#include <cmath>

namespace kestrin {
using namespace logtext;

// ---- Recording lifecycle ----

void Log::recordingStarted(const RecordingDescription& r) {
    // The five fields are all strings, so the argument order alone ties each value to its label. A
    // swapped pair would still compile and log a misleading line.
    recordingInfo(fmt::format(
        "Recording started with resolution: {}, composition: {}, frame rate: {}, video device: {}, audio device: {}",
        e(r.resolution), e(r.composition), e(r.frameRate), e(r.videoDevice), e(r.audioDevice)));
}
void Log::recordingStartFailed(std::string_view reason) {
    // This line is logged as info, while reportRecordingEvent gives the same failure error
    // severity. The log level and the event severity are set separately.
    recordingInfo(fmt::format("Failed to start recording because {}", e(reason)));
}
void Log::recordingStartFailedEnglish(const LocalizedStringResource& reason) {
    // Used when a check before the start refuses the recording. The log takes its text from
    // english(), whereas the posted event uses the message's resolved() text.
    recordingInfo(fmt::format("Failed to start recording because {}", english(reason)));
}
void Log::recordingStopFailed(std::string_view error) {
    // Five stop-failed kinds share this line, so a stop for low disk space whose file could not be
    // finished is logged here and not by recordingStoppedLowDiskSpace.
    recordingError(fmt::format("Failed to stop recording with error: {}", e(error)));
}
void Log::recordingStoppedLowDiskSpace(std::string_view details) {
    recordingError(fmt::format("Recording was stopped due to low disk space {}", e(details)));
}
void Log::recordingStoppedLowBattery(std::string_view details) {
    recordingError(fmt::format("Recording was stopped due to low battery {}", e(details)));
}
void Log::recordingStoppedWriteFailed(std::string_view error) {
    recordingError(fmt::format("Recording was stopped as the file could not be written: {}", e(error)));
}
void Log::recordingFileWriteFailed(std::string_view duration, std::string_view error) {
    // handleWriterFailure logs this before it checks that the writer is still the current one, so
    // the line can appear without any stop following it.
    recordingError(fmt::format("The recording file could not be written after {} with error: {}", e(duration), e(error)));
}
void Log::recordingNotRestarted(std::string_view reason) {
    // The reason completes the sentence after "as", so pass a clause without a capital or full
    // stop, such as "capture has stopped".
    recordingInfo(fmt::format("Recording was not restarted after the file could not be written, as {}", e(reason)));
}
void Log::recordingFinalizing(std::string_view length) {
    // Logged before the writer's stop is queued, and recordingFinalized follows once that stop has
    // returned. The gap between the two times therefore includes any wait on the writer queue.
    recordingInfo(fmt::format("Finalizing recording of length {} started at {}", e(length), nowText()));
}
void Log::recordingFinalized() { recordingInfo(fmt::format("Finalizing recording completed at {}", nowText())); }
namespace {
// The parameter is called p because one called path would hide the path() function used in the
// message.
void pathUnavailable(std::string_view kind, std::optional<std::string_view> p) {
    Log::recordingError(
        fmt::format("{} path ({}) is unavailable, storing to desktop", kind, p ? path(*p) : "unassigned"));
}
} // namespace

// recordingFolder passes no path both when no folder is set and when the set one is not a local
// file, so "unassigned" covers both. The line comes before the desktop folder is looked up or
// created, and a failure there is logged separately.
void Log::recordingPathUnavailable(std::optional<std::string_view> p) { pathUnavailable("Recording", p); }
void Log::snapshotPathUnavailable(std::optional<std::string_view> p) { pathUnavailable("Snapshot", p); }
void Log::cueSnapshotPathUnavailable(std::optional<std::string_view> p) { pathUnavailable("Cue snapshot", p); }
void Log::snapshotStartFailed(std::string_view error) {
    recordingError(fmt::format("Failed to start snapshot {}", e(error)));
}
void Log::cueSnapshotSaved(std::string_view source) {
    recordingInfo(fmt::format("Successfully saved the cue snapshot from {}", e(source)));
}
void Log::snapshotSaveFailed() { recordingError("Failed to save the snapshot"); }
void Log::cueSnapshotSaveFailed(std::string_view source) {
    recordingError(fmt::format("Failed to save the cue snapshot from {}", e(source)));
}

// ---- Writing the file ----

void Log::audioRecordingConfigured(std::string_view codec, std::optional<std::string_view> bitDepth,
                                   bool channelLayoutAssignment) {
    recordingInfo(fmt::format("Audio recording configured with codec {}, bit depth {}, channel layout assignment {}",
                              e(codec), e(bitDepth, "not set"), enabledText(channelLayoutAssignment)));
}
void Log::audioNotRecorded(std::string_view reason) {
    recordingError(fmt::format("Audio is not being recorded: {}; the source may have changed its channels or format",
                               e(reason)));
}
void Log::recordedAudioInspectionFailed(std::string_view error) {
    recordingError(fmt::format("Inspecting the audio format of the recorded file failed due to error {}", e(error)));
}
void Log::videoAppendFailed(std::optional<std::string_view> error) {
    recordingError(fmt::format("Appending a video sample buffer failed due to error {}",
                               e(error, "no error description")));
}
void Log::framesDropping(std::int64_t count) {
    // The heartbeat reports this at most once per recording, at the first loss it sees, so the
    // count is not updated later. framesDropped gives the total after the stop.
    recordingError(fmt::format("Frames are being dropped because the engine cannot keep up ({} so far)", count));
}
void Log::framesDropped(std::int64_t count) {
    recordingError(fmt::format("{} frames were dropped because the engine could not keep up", count));
}
void Log::frameDropped() { recordingError("A frame was dropped"); }
void Log::encoderBehind(std::int64_t milliseconds, std::int64_t mostMilliseconds) {
    // Callers divide nanoseconds by 1,000,000 as integers, which cuts the fraction: 1,999,999 ns
    // is shown as 1 ms and 900,000 ns as 0 ms.
    recordingError(fmt::format("Frames wait {} ms for the encoder (at most {} ms in this recording)", milliseconds,
                               mostMilliseconds));
}
void Log::framesCutAtStop(std::int64_t count) {
    recordingError(fmt::format("{} frames still waiting for the encoder were left out to finish the file in time",
                               count));
}
void Log::audioAppendFailed(std::optional<std::string_view> error) {
    recordingError(fmt::format("Appending an audio sample buffer failed due to error {}",
                               e(error, "no error description")));
}
void Log::channelLayoutAttached(std::string_view layoutName, std::uint32_t channelCount) {
    // The text states that the input had no layout, so call this only in that case.
    recordingInfo(fmt::format("Attached channel layout {} for {} channel audio (input had no channel layout)",
                              e(layoutName), channelCount));
}

// ---- Audio input format ----

namespace {
// A whole rate keeps one fraction digit ("48000.0"), as the rate is a decimal number.
std::string rateText(double sampleRate) {
    // 48000 equals its floor and gives "48000.0", while 44100.5 takes the plain format and stays
    // "44100.5". Infinity equals its own floor, so the finite check sends it to the plain format
    // along with NaN.
    return std::isfinite(sampleRate) && std::floor(sampleRate) == sampleRate ? fmt::format("{:.1f}", sampleRate)
                                                                             : fmt::format("{}", sampleRate);
}
} // namespace

void Log::audioInputFormat(std::int64_t channels, double sampleRate, std::int64_t bits, bool isFloat,
                           std::optional<std::string_view> layout) {
    // With 1 channel, 44100, 32 bits, float and no layout this reads "1 channels, 44100.0 Hz,
    // 32-bit float, channel layout none". The word "channels" is fixed whatever the count.
    recordingInfo(fmt::format("Audio input format: {} channels, {} Hz, {}-bit {}, channel layout {}", channels,
                              rateText(sampleRate), bits, isFloat ? "float" : "integer", e(layout, "none")));
}
void Log::recordedFileHasNoAudioTrack() {
    // The text claims that audio was enabled, so the caller has to know that a track was expected.
    recordingError("Recorded file contains no audio track but audio was enabled");
}
void Log::recordedAudioFormat(std::string_view codec, std::int64_t channels, double sampleRate,
                              std::optional<std::string_view> layout) {
    // The rate goes through rateText as in audioInputFormat, so the input's line and the file's
    // line can be compared as text.
    recordingInfo(fmt::format("Recorded file audio format: codec {}, {} channels, {} Hz, channel layout {}", e(codec),
                              channels, rateText(sampleRate), e(layout, "none")));
}
void Log::audioInputReportsNoChannels() {
    recordingError("Audio input reports no channels; its format cannot be analyzed");
}

} // namespace kestrin
