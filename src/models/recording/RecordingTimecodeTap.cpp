// The registry of LTC handlers that read timecode from capture audio, and the
// carrying of a shared device's options through it.
#include "models/recording/RecordingTimecodeTap.h"

#include "models/recording/RecordingModel.h"

#include "models/capture/RecordingFrameworkModel.h"
#include "models/device/DeviceSettings.h"
#include "models/network/ConnectionHandler.h"
#include "models/recording/RecordingViewModel.h"

#include <QTimer>

#include <algorithm>
#include <set>

namespace kestrin {

namespace {
bool sameDevice(const AudioCaptureDevice& a, const AudioCaptureDevice& b) {
    return a.framework == b.framework && a.uniqueId == b.uniqueId;
}

bool isLTCHandler(const std::shared_ptr<ConnectionHandler>& handler) {
    if (!handler) return false;
    const auto connection = handler->connection();
    return connection && connection->kind() == ConnectionKind::linearTimecode;
}

QUuid handlerId(const std::shared_ptr<ConnectionHandler>& handler) { return handler ? handler->id() : QUuid(); }
} // namespace

RecordingTimecodeTap::RecordingTimecodeTap(RecordingModel& model) : model_(model) {}

bool operator==(const RecordingTimecodeTap::AudioTimecodeObserver& a,
                const RecordingTimecodeTap::AudioTimecodeObserver& b) {
    return handlerId(a.handler) == handlerId(b.handler) && a.device == b.device && a.channel == b.channel;
}

void RecordingTimecodeTap::setAudioTimecodeObservers(std::vector<AudioTimecodeObserver> observers) {
    if (observers == observers_) return;
    observers_ = std::move(observers);
    Q_EMIT audioTimecodeObserversChanged();
    model_.audioChannels().audioPreview().setTimecodeChannels(timecodeChannelMap());
}

void RecordingTimecodeTap::registerAudioTimecodeObserver(AudioTimecodeObserver observer) {
    auto observers = observers_;
    const QUuid id = handlerId(observer.handler);
    const auto existing = std::find_if(observers.begin(), observers.end(),
                                       [&id](const AudioTimecodeObserver& o) { return handlerId(o.handler) == id; });
    if (existing != observers.end()) {
        *existing = std::move(observer);
    } else {
        observers.push_back(std::move(observer));
    }
    setAudioTimecodeObservers(std::move(observers));
}

void RecordingTimecodeTap::removeAudioTimecodeObservers(const QUuid& id) {
    auto observers = observers_;
    observers.erase(std::remove_if(observers.begin(), observers.end(),
                                   [&id](const AudioTimecodeObserver& o) { return handlerId(o.handler) == id; }),
                    observers.end());
    setAudioTimecodeObservers(std::move(observers));
}

void RecordingTimecodeTap::registerCaptureCardTimecodeObserver(AudioTimecodeObserver observer) {
    const AudioCaptureDevice card = observer.device;
    if (sameDevice(model_.screenMirror().audioCaptureDevice(), card)) model_.screenMirror().setAudioCaptureDevice(card);
    model_.view().setActiveAudioCaptureDevice(card);
    DeviceSettings* settings = model_.deviceSettings();
    if (settings && sameDevice(model_.screenMirror().audioCaptureDevice(), card) &&
        !sameDevice(settings->audioCaptureDevice(), card))
        settings->setAudioCaptureDevice(card);
    registerAudioTimecodeObserver(std::move(observer));
    updateAudioTimecodeObservers(card);
    model_.audioChannels().audioPreview().setTimecodeChannels(timecodeChannelMap());
}

AudioPreview::TimecodeMap RecordingTimecodeTap::timecodeChannelMap() const {
    std::set<std::int64_t> channels;
    for (const auto& observer : observers_) {
        // Equal devices: the options in force must match the recording's too.
        if (!(observer.device == model_.screenMirror().audioCaptureDevice()) || !isLTCHandler(observer.handler))
            continue;
        // Channels count from 1; anything below names no channel.
        if (observer.channel >= 1) channels.insert(observer.channel - 1);
    }
    return {{AudioPreview::TimecodeFormat::ltc, std::move(channels)}};
}

void RecordingTimecodeTap::updateAudioTimecodeObservers(const AudioCaptureDevice& device) {
    auto observers = observers_;
    for (auto& observer : observers) {
        if (!sameDevice(observer.device, device)) continue;
        observer.device.uniqueId = device.uniqueId;
        observer.device.hasOptions = device.hasOptions;
        observer.device.options = device.options;
    }
    setAudioTimecodeObservers(std::move(observers));
    if (const auto follower = follower_.lock()) follower->followTimecodeAudioDevice(device);
}

namespace {
AudioCaptureDevice withOptions(const AudioCaptureDevice& device, const AudioConnectionState& state) {
    return AudioCaptureDevice{device.framework, device.uniqueId, true, {state.connection, state.channelsPerFrame}};
}
} // namespace

// The recording's audio device and the stored choice take the card's new
// audio options when the card is also the recording's sound.
void RecordingTimecodeTap::adoptTimecodeCardAudio(const AudioCaptureDevice& device) {
    model_.deviceApplication().storeAudioCaptureDevice(device);
    DeviceSettings* settings = model_.deviceSettings();
    if (settings && !(settings->audioCaptureDevice() == device)) settings->setAudioCaptureDevice(device);
}

// Only a framework that changes audio connections and timecode channels on
// the card carries these changes; for the others they end here.
void RecordingTimecodeTap::changeTimecodeAudioDevice(const AudioCaptureDevice& device, const QString& connection) {
    RecordingFrameworkModel* model = model_.deviceApplication().frameworkModel(device.framework);
    auto* timecode = capability<RecordingFrameworkTimecode>(model);
    if (!timecode || !capability<RecordingFrameworkConnection>(model)) return;
    const auto found = model->discoveredAudioDevice(device);
    if (!found) return;
    const auto result = timecode->updateTimecodeAudioConnection(*found, connection);
    if (const auto* error = std::get_if<CaptureDeviceConnectionError>(&result)) {
        // The other readers of the card still show what the operator chose.
        if (*error == CaptureDeviceConnectionError::failedToChangeConnection) updateAudioTimecodeObservers(device);
        return;
    }
    const auto& update = std::get<CaptureTimecodeConnectionUpdate>(result);
    const AudioCaptureDevice applied = withOptions(device, update.timecode);
    model_.view().setActiveAudioCaptureDevice(applied);
    if (update.audio) adoptTimecodeCardAudio(withOptions(device, *update.audio));
    if (update.videoConnection) {
        const VideoCaptureDevice& current = model_.screenMirror().videoCaptureDevice();
        const VideoCaptureDevice video{current.framework, current.uniqueId, true, {*update.videoConnection}};
        model_.deviceApplication().storeVideoCaptureDevice(video);
        DeviceSettings* settings = model_.deviceSettings();
        if (settings && settings->videoCaptureDevice() != video) settings->setVideoCaptureDevice(video);
    }
    updateAudioTimecodeObservers(applied);
}

void RecordingTimecodeTap::changeTimecodeAudioDeviceOptions(const AudioCaptureDevice& device, int channelsPerFrame) {
    RecordingFrameworkModel* model = model_.deviceApplication().frameworkModel(device.framework);
    auto* timecode = capability<RecordingFrameworkTimecode>(model);
    if (!timecode || !capability<RecordingFrameworkChannels>(model)) return;
    const auto found = model->discoveredAudioDevice(device);
    if (!found) return;
    // The recording's own sound changes format too: held back, and looked at again.
    const bool switching = device == model_.screenMirror().audioCaptureDevice();
    if (switching) {
        model_.deviceApplication().beginAudioSwitching();
        model_.modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
    }
    const auto result = timecode->updateTimecodeAudioChannels(*found, channelsPerFrame);
    if (const auto* error = std::get_if<CaptureDeviceChannelsError>(&result)) {
        if (*error == CaptureDeviceChannelsError::failedToChangeChannels) updateAudioTimecodeObservers(device);
    } else {
        const auto& update = std::get<CaptureTimecodeChannelsUpdate>(result);
        const AudioCaptureDevice applied = withOptions(device, update.timecode);
        model_.view().setActiveAudioCaptureDevice(applied);
        if (update.audio) adoptTimecodeCardAudio(withOptions(device, *update.audio));
        updateAudioTimecodeObservers(applied);
    }
    if (switching)
        QTimer::singleShot(model_.deviceApplication().audioSwitchHold_, this,
                           [this] { model_.deviceApplication().endAudioSwitching(); });
}

} // namespace kestrin
