/*
 * Decides whether a recording may start, reduces whatever speaks against it to one error, and
 * supplies the texts for such errors. The functions keep no state and work only on their
 * arguments. The answers of recordsAudioFor and audioCodecSupportsDeviceSampleRate have the types
 * of the recordsAudio and sampleRateSupported inputs, which evaluatePreRecordChecks reads without
 * working them out again.
 */
#include "models/recording/PreRecordChecks.h"

#include "models/recording/RecordingTexts.h"

#include <algorithm>

namespace kestrin {

LocalizedStringResource PreRecordCheckError::description() const {
    switch (value) {
    case Case::tooManyAudioChannels: return Texts::recordingChecksErrorAudioChannelsExceeded(maximum);
    case Case::incompatibleAudioCodec:
        return LocalizedStringResource::plain("RECORDING_CHECKS_ERROR_AUDIO_CODEC_INCOMPATIBLE");
    case Case::unreadableAudioFormat:
        return LocalizedStringResource::plain("RECORDING_CHECKS_ERROR_AUDIO_FORMAT_UNREADABLE");
    case Case::batteryLow: return LocalizedStringResource::plain("RECORDING_CHECKS_ERROR_BATTERY_LOW");
    case Case::multipleErrors: return LocalizedStringResource::plain("RECORDING_CHECKS_ERROR_MANY");
    }
    // Reached only when value holds none of the enumerators. The switch has no default, so a
    // compiler can warn about a new case without a text.
    return LocalizedStringResource::plain("RECORDING_CHECKS_ERROR_MANY");
}

const char* logText(RecordingError error) {
    switch (error) {
    case RecordingError::sessionInterrupted: return "capture session is interrupted";
    case RecordingError::noFrames: return "no frames received";
    case RecordingError::startNoURL: return "no URL was found";
    case RecordingError::snapshotNoURL: return "";
    }
    return "";
}

std::int64_t audioChannelLimit(RecordingAudioCodec codec) {
    switch (codec) {
    case RecordingAudioCodec::aac: return 8;
    case RecordingAudioCodec::linearPCM: return 256;
    }
    // A value outside the enum gets the smaller of the two limits.
    return 8;
}

bool audioCodecSupportsSampleRate(RecordingAudioCodec codec, const SampleRate& rate) {
    const auto rates = SampleRate::standardRates(codec == RecordingAudioCodec::linearPCM);
    return rates.count(rate) > 0;
}

std::optional<bool> audioCodecSupportsDeviceSampleRate(const AudioCaptureDevice& device, RecordingAudioCodec codec,
                                                       const std::vector<DiscoveredAudioDevice>& devices,
                                                       const std::optional<SampleRate>& activeRate) {
    const bool listed = std::any_of(devices.begin(), devices.end(),
                                    [&device](const DiscoveredAudioDevice& entry) { return entry.device == device; });
    // None means unknown, not unsupported: evaluatePreRecordChecks refuses only on an explicit
    // false.
    if (!listed || !activeRate) return std::nullopt;
    return audioCodecSupportsSampleRate(codec, *activeRate);
}

bool recordsAudioFor(const std::optional<AudioDeviceChannelSettings>& settings) {
    if (!settings) return true;
    // Clamped before the cast: -1 would otherwise become a huge unsigned number, and the whole
    // retained list would count as delivered.
    const auto delivered = static_cast<std::size_t>(std::max(0, settings->deliveredChannelCount));
    // Retained channels beyond the delivered ones are ignored. With 2 delivered and 8 retained of
    // which only the fifth is enabled, count is 2 and the result is false.
    const auto count = std::min(delivered, settings->retainedChannels.size());
    // any_of over an empty range is false, which would turn audio off here.
    if (count == 0) return true;
    return std::any_of(settings->retainedChannels.begin(), settings->retainedChannels.begin() + static_cast<long>(count),
                       [](const CaptureDeviceAudioChannel& channel) { return channel.isEnabled; });
}

std::optional<PreRecordCheckError> evaluatePreRecordChecks(const PreRecordCheckInputs& inputs) {
    std::vector<PreRecordCheckError> errors;
    if (inputs.recordsAudio) {
        for (const auto& notice : AudioChannelRendering::notices(inputs.audioRendering, inputs.audioFormatSupport,
                                                                 audioChannelLimit(inputs.audioCodec))) {
            switch (notice.kind) {
            case AudioRenderingNotice::Kind::tooManyAudioChannels:
                errors.push_back(PreRecordCheckError::tooManyAudioChannels(notice.channelLimit));
                break;
            case AudioRenderingNotice::Kind::unreadableAudioFormat:
                errors.push_back(PreRecordCheckError::of(PreRecordCheckError::Case::unreadableAudioFormat));
                break;
            }
        }
    }
    if (inputs.hasCoordinator) {
        // Comparing the optional with false lets an empty one pass; a plain negation would test
        // for presence instead.
        if (inputs.recordsAudio && inputs.sampleRateSupported == false) {
            errors.push_back(PreRecordCheckError::of(PreRecordCheckError::Case::incompatibleAudioCodec));
        }
        if (inputs.stopWhenLowBattery && inputs.batteryLow) {
            errors.push_back(PreRecordCheckError::of(PreRecordCheckError::Case::batteryLow));
        }
    }
    if (errors.empty()) return std::nullopt;
    if (errors.size() == 1) return errors.front();
    // Errors are counted, not compared, so two of the same case also end here, and a channel limit
    // among them is not passed on.
    return PreRecordCheckError::of(PreRecordCheckError::Case::multipleErrors);
}

} // namespace kestrin
