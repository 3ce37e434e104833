#pragma once

#include "models/recording/RecordingError.h"

#include "foundation/LocalizedStringResource.h"
#include "models/capture/AudioChannelRendering.h"
#include "models/capture/AudioFormat.h"
#include "models/capture/CaptureDevice.h"
#include "models/capture/CaptureDeviceAudioChannel.h"
#include "models/capture/DiscoveredAudioDevice.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// Why a start was refused before anything was created. Equal by case and,
// for tooManyAudioChannels, by the limit.
struct PreRecordCheckError {
    enum class Case { tooManyAudioChannels, incompatibleAudioCodec, unreadableAudioFormat, batteryLow, multipleErrors };
    Case value = Case::multipleErrors;
    std::int64_t maximum = 0; // with tooManyAudioChannels

    static PreRecordCheckError tooManyAudioChannels(std::int64_t maximum) { return {Case::tooManyAudioChannels, maximum}; }
    static PreRecordCheckError of(Case value) { return {value, 0}; }
    // The operator's text, resolved when the event log shows it.
    LocalizedStringResource description() const;

    friend bool operator==(const PreRecordCheckError& a, const PreRecordCheckError& b) {
        return a.value == b.value && (a.value != Case::tooManyAudioChannels || a.maximum == b.maximum);
    }
};

// What the record controls log after "Failed to start recording because "; empty for snapshotNoURL.
const char* logText(RecordingError error);

// The channels a codec can carry: 8 for AAC, 256 for linear PCM.
std::int64_t audioChannelLimit(RecordingAudioCodec codec);
// Whether the codec takes this rate (the standard rates; linear PCM also the high ones).
bool audioCodecSupportsSampleRate(RecordingAudioCodec codec, const SampleRate& rate);
// The answer for the device as listed: none when the device is not in the
// list or no active rate is known.
std::optional<bool> audioCodecSupportsDeviceSampleRate(const AudioCaptureDevice& device, RecordingAudioCodec codec,
                                                       const std::vector<DiscoveredAudioDevice>& devices,
                                                       const std::optional<SampleRate>& activeRate);

// Whether audio is recorded at all, by the channel settings of the current
// audio device: none known, or none delivered, records; otherwise at least
// one delivered channel must be enabled.
bool recordsAudioFor(const std::optional<AudioDeviceChannelSettings>& settings);

// Everything the checks read, gathered on the main thread.
struct PreRecordCheckInputs {
    bool recordsAudio = true;
    RecordingAudioCodec audioCodec = RecordingAudioCodec::aac;
    AudioChannelRendering audioRendering;
    AudioFormatSupport audioFormatSupport;
    // False once the coordinator is gone: only the rendering checks run.
    bool hasCoordinator = false;
    // Of the current audio device and codec; none passes.
    std::optional<bool> sampleRateSupported;
    bool stopWhenLowBattery = false;
    bool batteryLow = false;
};

// The one error to refuse a start with; none when the start may go on.
std::optional<PreRecordCheckError> evaluatePreRecordChecks(const PreRecordCheckInputs& inputs);

// What the recording engine reads of the audio side and the computer for a
// start: the coordinator wires one in. Main thread; the rendering and the
// format support are copies taken each under its own lock.
class RecordingStartSources {
public:
    virtual ~RecordingStartSources() = default;
    // False when the capture source of the selected audio device has no audio device.
    virtual bool sourceHasAudioDevice() const = 0;
    virtual std::optional<AudioDeviceChannelSettings> currentAudioChannelSettings() const = 0;
    virtual AudioChannelRendering audioRendering() const = 0;
    virtual AudioFormatSupport audioFormatSupport() const = 0;
    virtual std::optional<AudioCaptureDevice> audioCaptureDevice() const = 0;
    virtual std::optional<SampleRate> activeAudioCaptureDeviceSampleRate() const = 0;
    virtual std::optional<BitDepth> activeAudioCaptureDeviceBitDepth() const = 0;
    virtual std::vector<DiscoveredAudioDevice> audioCaptureDevicesList() const = 0;
    virtual bool isBatteryLow() const = 0;
    // The name of the show's active composition, for the started recording's description.
    virtual std::optional<QString> activeCompositionName() const { return std::nullopt; }
    // The computer's share in a recording, at the steps of its start and end:
    // the display held awake, and the recording among the running services
    // (which may complete a quit that waited for it).
    virtual void preventDisplaySleep(const QString& reason) { (void)reason; }
    virtual void allowDisplaySleep() {}
    virtual void setRecordingServiceRunning(bool running) { (void)running; }
};

} // namespace kestrin
