/*
 * Keeps the operator's channel names, order, levels and enabled flags in the device settings and
 * turns them into the rendering applied to live audio. The settings are the source: setters write
 * there, and a rebuild derives the channel map and gains from them and hands both to the audio
 * steps. Each change to the rendering raises its generation, which the preview is then given as
 * its minimum. A newly analysed input format first updates the stored channel count and then
 * triggers the rebuild, which depends on that count.
 */
#include "models/recording/RecordingAudioChannels.h"

#include "models/capture/AudioCaptureDeviceConfiguration.h"
#include "models/capture/CaptureLog.h"
#include "models/capture/RecordingFrameworkModel.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingAudioSteps.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingLog.h"
#include "models/recording/RecordingModel.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace kestrin {

namespace {
// The configuration of the current device's channels; none once the settings are gone.
AudioCaptureDeviceConfiguration* channelConfiguration(DeviceSettings* settings) {
    return settings ? &settings->audioCaptureDeviceConfiguration() : nullptr;
}

// Changes one field of a delivered channel and writes the delivered list back.
std::optional<CaptureDeviceAudioChannel> storeChannel(AudioCaptureDeviceConfiguration* configuration,
                                                      std::int64_t index,
                                                      const std::function<void(CaptureDeviceAudioChannel&)>& change) {
    // Edits a copy of the list and writes it back whole. Missing settings or an index outside the
    // delivered channels return nothing and leave the settings unwritten, so callers can use the
    // result as proof that the index was valid.
    if (!configuration) return std::nullopt;
    auto channels = configuration->currentChannels();
    if (index < 0 || index >= static_cast<std::int64_t>(channels.size())) return std::nullopt;
    change(channels[static_cast<std::size_t>(index)]);
    configuration->setCurrentChannels(channels);
    // This is the local copy after the change; the configuration is not read again.
    return channels[static_cast<std::size_t>(index)];
}
// The preview's edits reach the model through this; a child of the preview,
// so it goes with it, and harmless once the model has gone.
class AudioPreviewLink : public QObject, public AudioPreviewRecordingModel {
public:
    AudioPreviewLink(AudioPreview* preview, RecordingModel* model) : QObject(preview), model_(model) {}
    std::vector<int> audioChannelOrder() const override {
        return model_ ? model_->audioChannels().audioChannelOrder() : std::vector<int>{};
    }
    std::vector<QString> audioChannelNames() const override {
        return model_ ? model_->audioChannels().audioChannelNames() : std::vector<QString>{};
    }
    std::optional<CaptureDeviceAudioChannel> setAudioChannelEnabled(std::int64_t index, bool enabled) override {
        return model_ ? model_->audioChannels().setAudioChannelEnabled(index, enabled) : std::nullopt;
    }
    void setAudioChannelLevel(std::int64_t index, float volume) override {
        if (model_) model_->audioChannels().setAudioChannelLevel(index, volume);
    }
    // Takes the name before the index, the reverse of the method it forwards to.
    std::optional<QString> setAudioChannelName(const QString& name, std::int64_t index) override {
        return model_ ? model_->audioChannels().setAudioChannelName(index, name) : std::nullopt;
    }
    void setAudioChannelOrder(const std::vector<int>& order) override {
        if (model_) model_->audioChannels().setAudioChannelOrder(order);
    }
    void rebuildAudioChannelRendering() override {
        if (model_) model_->audioChannels().rebuildAudioChannelRendering();
    }

private:
    // Becomes null when the model is destroyed, which is what the checks in the methods above rely
    // on.
    QPointer<RecordingModel> model_;
};
} // namespace

// The preview has to exist before the link and the audio steps, which both take it, and the intake
// gets the steps last, once they are complete. The deleter defers destruction to the event loop of
// the preview's own thread, whichever thread releases the last reference.
RecordingAudioChannels::RecordingAudioChannels(RecordingModel& model) : model_(model) {
    // A QObject of the main thread that the capture queue may hold last.
    audioPreview_ = std::shared_ptr<AudioPreview>(new AudioPreview, [](AudioPreview* preview) { preview->deleteLater(); });
    audioPreview_->setRecordingModel(new AudioPreviewLink(audioPreview_.get(), &model));
    RecordingAudioSteps::Events events;
    // Holds the model by reference. The steps post this callback to the main queue together with
    // the weak model.alive_ handed over below.
    events.audioNotRecorded = [&model](const QString& reason) {
        RecordingEvent event;
        event.kind = RecordingEvent::Kind::audioNotRecorded;
        event.detail = reason;
        Log::audioNotRecorded(reason.toStdString());
        model.reportRecordingEvent(event);
    };
    // The steps share ownership of the preview, so it stays alive for as long as they or a posted
    // level update still hold it.
    audioSteps_ = std::make_shared<RecordingAudioSteps>(model.shared_, audioPreview_, std::move(events), model.alive_);
    model.intake_->setAudioSteps(audioSteps_);
}

std::vector<QString> RecordingAudioChannels::audioChannelNames() const {
    std::vector<QString> names;
    if (auto* configuration = channelConfiguration(model_.deviceSettings_)) {
        for (const auto& channel : configuration->currentChannels()) names.push_back(channel.name);
    }
    return names;
}

std::optional<QString> RecordingAudioChannels::setAudioChannelName(std::int64_t index, const QString& name) {
    auto* configuration = channelConfiguration(model_.deviceSettings_);
    if (!configuration) return std::nullopt;
    const auto delivered = static_cast<std::int64_t>(configuration->currentChannels().size());
    // An index beyond the delivered channels is logged with the rejected name. The check also
    // guarantees that the narrowing to int below loses nothing.
    if (index < 0 || index >= delivered) {
        Log::audioChannelNameDiscarded(name.toStdString(), index);
        return std::nullopt;
    }
    return configuration->renameChannel(name, static_cast<int>(index));
}

std::vector<int> RecordingAudioChannels::audioChannelOrder() const {
    auto* configuration = channelConfiguration(model_.deviceSettings_);
    if (!configuration) return {};
    const auto settings = configuration->currentSettings();
    // The stored order may date from another channel count, so it is passed through sanitizedOrder
    // with the current one instead of being returned as it is.
    return AudioDeviceChannelSettings::sanitizedOrder(settings.order,
                                                      static_cast<int>(configuration->currentChannels().size()));
}

// Merges the given order with the stored one for the delivered channels and stores the result only
// if it differs. The rendering is rebuilt in either case, even without device settings.
void RecordingAudioChannels::setAudioChannelOrder(const std::vector<int>& order) {
    if (auto* configuration = channelConfiguration(model_.deviceSettings_)) {
        const auto settings = configuration->currentSettings();
        const int delivered = static_cast<int>(configuration->currentChannels().size());
        auto merged = AudioDeviceChannelSettings::mergedOrder(order, settings.order, delivered);
        if (merged != settings.order) {
            // The retained channels and the delivered count go back as they were read; only the
            // order changes.
            configuration->storeCurrentSettings(settings.retainedChannels, settings.deliveredChannelCount,
                                                std::move(merged));
        }
    }
    rebuildAudioChannelRendering();
}

// Stores the level without touching the live rendering or checking that it is finite;
// setAudioChannelLevel does both.
std::optional<CaptureDeviceAudioChannel> RecordingAudioChannels::storeAudioChannelLevel(std::int64_t index, float level) {
    return storeChannel(channelConfiguration(model_.deviceSettings_), index,
                        [level](CaptureDeviceAudioChannel& channel) { channel.level = level; });
}

void RecordingAudioChannels::setAudioChannelLevel(std::int64_t index, float level) {
    // NaN or infinity must be stopped before the store, because the value would otherwise go
    // straight into the gains.
    if (!std::isfinite(level)) return;
    // A refused index ends here, so the callback below can rely on the index not being negative.
    if (!storeAudioChannelLevel(index, level)) return;
    // The gain reaches the recorded audio at once, recording or not.
    const auto generation = audioSteps_->modifyRendering([index, level](AudioChannelRendering& rendering) {
        // The rendering may have been built for fewer channels than the settings now list, so the
        // upper bound is checked again against its own gains.
        if (index < static_cast<std::int64_t>(rendering.gains.size())) {
            rendering.gains[static_cast<std::size_t>(index)] = level;
        }
        ++rendering.generation;
    });
    // publishAudioLevels sends the same counter with its reports, so the preview can tell levels
    // measured before this change from later ones.
    audioPreview_->setMinimumGeneration(generation);
}

std::optional<CaptureDeviceAudioChannel> RecordingAudioChannels::setAudioChannelEnabled(std::int64_t index, bool enabled) {
    return storeChannel(channelConfiguration(model_.deviceSettings_), index,
                        [enabled](CaptureDeviceAudioChannel& channel) { channel.isEnabled = enabled; });
}

// Takes a snapshot of the settings and replaces the live rendering from it. Without settings the
// channel count becomes 0 outside a recording, which the audio steps read as no channel settings
// applied, and buffers go to the writer as delivered.
void RecordingAudioChannels::rebuildAudioChannelRendering() {
    std::vector<CaptureDeviceAudioChannel> channels;
    std::vector<int> storedOrder;
    if (auto* configuration = channelConfiguration(model_.deviceSettings_)) {
        channels = configuration->currentChannels();
        storedOrder = configuration->currentSettings().order;
    }
    const int delivered = static_cast<int>(channels.size());
    const auto order = AudioDeviceChannelSettings::sanitizedOrder(storedOrder, delivered);
    std::set<int> enabled;
    std::vector<float> gains;
    gains.reserve(channels.size());
    for (int i = 0; i < delivered; ++i) {
        const auto& channel = channels[static_cast<std::size_t>(i)];
        if (channel.isEnabled) enabled.insert(i);
        // One gain is added per delivered channel, disabled ones included, because
        // audioChannelLevels compares the number of gains with the channels in the buffer. A
        // stored level that is not finite becomes unity gain.
        gains.push_back(std::isfinite(channel.level) ? channel.level : 1.0f);
    }
    const AudioChannelMap map{AudioDeviceChannelSettings::sanitizedOrderFiltered(order, enabled, delivered)};
    // Read before modifyRendering, so the callback that runs under the rendering lock needs
    // nothing more from the model.
    const bool recording = model_.stateSnapshot().recording;
    // A running file keeps its channel layout; only the gains follow.
    const auto generation = audioSteps_->modifyRendering([&](AudioChannelRendering& rendering) {
        // If a recording began with 2 channels and the source now delivers 4, the map and the
        // count of 2 stay while the gains grow to 4. A rendering with no channels yet is filled in
        // even during a recording.
        if (!recording || rendering.channelCount < 1) {
            rendering.map = map;
            rendering.channelCount = delivered;
        }
        rendering.gains = std::move(gains);
        ++rendering.generation;
    });
    audioPreview_->setMinimumGeneration(generation);
    // Restarts the count of failed buffers, so a fault that persists under the new rendering can
    // be reported again after another 100.
    audioSteps_->modifyFaultReport([](AudioFaultReport& report) { report.unrenderedBuffers = 0; });
}

void RecordingAudioChannels::updateDeliveredAudioChannelCount(int count) {
    // New channels beyond what the codec takes start disabled.
    const int limit = model_.recording_.audioCodec == RecordingAudioCodec::linearPCM ? 256 : 8;
    // A source that claims absurd counts must not grow the stored settings without bound.
    constexpr int mostChannels = 256;
    if (auto* configuration = channelConfiguration(model_.deviceSettings_)) {
        // A source claiming 300 channels is stored as 256. The limit passed beside it is separate:
        // 8 unless the codec is linear PCM.
        configuration->updateDeliveredChannelCount(std::min(count, mostChannels), limit);
    }
    // Must follow the update above, since the rebuild reads the delivered channels back from the
    // configuration.
    rebuildAudioChannelRendering();
    model_.screenMirror_->setDidObserveAudioChannels(true);
    audioSteps_->modifyFaultReport([](AudioFaultReport& report) { report.unappliedVolumeBuffers = 0; });
}

// The time estimate is refreshed for every framework, before the early return; the sources are
// told only under avFoundation.
void RecordingAudioChannels::applyAudioCodec(RecordingAudioCodec codec) {
    model_.refreshRecordingTimeEstimate();
    // Only the camera-and-microphone framework answers a codec change.
    if (model_.screenMirror_->audioCaptureDevice().framework != CaptureFramework::avFoundation) return;
    for (auto* source : model_.sources_) {
        // Sources that do not implement the codec interface give a null cast and are skipped.
        if (auto* handler = dynamic_cast<RecordingFrameworkCodec*>(source)) handler->audioCodecChanged(codec);
    }
}

void RecordingAudioChannels::observeAudioInputFormat(int channels, double sampleRate, int bits, bool isFloat,
                                             const std::optional<QString>& layout) {
    // While the audio device is switching, this format may belong to the old device, so nothing
    // from it is stored.
    if (model_.stateSnapshot().audioSwitching) {
        // The next buffer is analysed again once the switch is over.
        model_.modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
        return;
    }
    if (channels > 0) {
        // A camera and microphone source reports its format when it is applied; the others only deliver it.
        if (model_.screenMirror_->audioCaptureDevice().framework != CaptureFramework::avFoundation) {
            // The device options are replaced only when the delivered count differs from the
            // stored one, so a repeated format does not set the device again.
            if (model_.screenMirror_->audioCaptureDevice().framework == CaptureFramework::blackmagic &&
                model_.screenMirror_->audioCaptureDevice().hasOptions &&
                model_.screenMirror_->audioCaptureDevice().options.channelsPerFrame != channels) {
                AudioCaptureDevice changed = model_.screenMirror_->audioCaptureDevice();
                changed.options.channelsPerFrame = channels;
                model_.screenMirror_->setAudioCaptureDevice(changed);
            }
            model_.screenMirror_->setActiveAudioFormat(SampleRate{sampleRate}, BitDepth{bits, isFloat});
        }
        updateDeliveredAudioChannelCount(channels);
        // The string needs a name of its own because the log call receives only a view into it.
        const auto layoutText = layout ? std::optional<std::string>(layout->toStdString()) : std::nullopt;
        Log::audioInputFormat(channels, sampleRate, bits, isFloat,
                              layoutText ? std::optional<std::string_view>(*layoutText) : std::nullopt);
        return;
    }
    // Logged once until forgetLoggedUnavailableAudioChannels resets the flag, although a source
    // without channels can arrive here repeatedly.
    if (!didLogUnavailableAudioChannels_) {
        didLogUnavailableAudioChannels_ = true;
        Log::audioInputReportsNoChannels();
    }
    // Outside a recording the analysis flag is cleared so that a later buffer is examined again.
    // During one it is left alone.
    if (!model_.stateSnapshot().recording) model_.modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
}

RecordingAudioChannels::~RecordingAudioChannels() = default;

} // namespace kestrin
