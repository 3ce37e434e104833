// The registry of LTC handlers that read timecode from capture audio, and the
// carrying of a shared device's options through it.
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
// Compares which device it is and leaves the options out: a card with another connection or
// channel count is still the same card. The == of AudioCaptureDevice is used below where the
// options count too.
bool sameDevice(const AudioCaptureDevice& a, const AudioCaptureDevice& b) {
    return a.framework == b.framework && a.uniqueId == b.uniqueId;
}

// A missing handler or one without a connection counts as not LTC, so timecodeChannelMap() passes
// over it.
bool isLTCHandler(const std::shared_ptr<ConnectionHandler>& handler) {
    if (!handler) return false;
    const auto connection = handler->connection();
    return connection && connection->kind() == ConnectionKind::linearTimecode;
}

// A missing handler gives the null id, so observers without a handler share one id in the searches
// below.
QUuid handlerId(const std::shared_ptr<ConnectionHandler>& handler) { return handler ? handler->id() : QUuid(); }
} // namespace

// Handlers are compared by id, the device with its options. A new channel count on the same card
// is therefore a change that gets announced.
bool operator==(const RecordingModel::AudioTimecodeObserver& a, const RecordingModel::AudioTimecodeObserver& b) {
    return handlerId(a.handler) == handlerId(b.handler) && a.device == b.device && a.channel == b.channel;
}

// The functions below edit a copy of the list and hand it in here. The member is stored before the
// signal and the channel map, because timecodeChannelMap() reads it.
void RecordingModel::setAudioTimecodeObservers(std::vector<AudioTimecodeObserver> observers) {
    if (observers == audioTimecodeObservers_) return;
    audioTimecodeObservers_ = std::move(observers);
    Q_EMIT audioTimecodeObserversChanged();
    audioPreview_->setTimecodeChannels(timecodeChannelMap());
}

void RecordingModel::registerAudioTimecodeObserver(AudioTimecodeObserver observer) {
    // A copy, since the setter compares it with the stored list; edited in place, the two would be
    // equal and no signal would go out.
    auto observers = audioTimecodeObservers_;
    // Taken before the observer is moved away below.
    const QUuid id = handlerId(observer.handler);
    const auto existing = std::find_if(observers.begin(), observers.end(),
                                       [&id](const AudioTimecodeObserver& o) { return handlerId(o.handler) == id; });
    // One entry per handler id: a known handler's entry is replaced at its position, a new one
    // goes to the end.
    if (existing != observers.end()) {
        *existing = std::move(observer);
    } else {
        observers.push_back(std::move(observer));
    }
    setAudioTimecodeObservers(std::move(observers));
}

// An id that no observer has leaves the copy unchanged, and the setter then does nothing.
void RecordingModel::removeAudioTimecodeObservers(const QUuid& id) {
    auto observers = audioTimecodeObservers_;
    observers.erase(std::remove_if(observers.begin(), observers.end(),
                                   [&id](const AudioTimecodeObserver& o) { return handlerId(o.handler) == id; }),
                    observers.end());
    setAudioTimecodeObservers(std::move(observers));
}

void RecordingModel::registerCaptureCardTimecodeObserver(AudioTimecodeObserver observer) {
    // Copied, because the observer is moved into the registry before the last use of its device.
    const AudioCaptureDevice card = observer.device;
    if (sameDevice(audioCaptureDevice_, card)) setAudioCaptureDevice(card);
    view_->setActiveAudioCaptureDevice(card);
    // The stored choice is rewritten only when it names another device; a difference in options
    // alone does not count here.
    if (deviceSettings_ && sameDevice(audioCaptureDevice_, card) && !sameDevice(deviceSettings_->audioCaptureDevice(), card))
        deviceSettings_->setAudioCaptureDevice(card);
    registerAudioTimecodeObserver(std::move(observer));
    updateAudioTimecodeObservers(card);
    // Sent even if the list stayed equal and the setter returned early: the map also depends on
    // the recording's audio device, which the first step may have changed.
    audioPreview_->setTimecodeChannels(timecodeChannelMap());
}

// Collects the zero-based channels to read for timecode. LTC observers on channels 1, 3 and 3 give
// {0, 2}, as the set drops the duplicate. The LTC entry is present even when its set is empty.
AudioPreview::TimecodeMap RecordingModel::timecodeChannelMap() const {
    std::set<std::int64_t> channels;
    for (const auto& observer : audioTimecodeObservers_) {
        // Equal devices: the options in force must match the recording's too.
        if (!(observer.device == audioCaptureDevice_) || !isLTCHandler(observer.handler)) continue;
        // Channels count from 1; anything below names no channel.
        if (observer.channel >= 1) channels.insert(observer.channel - 1);
    }
    return {{AudioPreview::TimecodeFormat::ltc, std::move(channels)}};
}

// Carries the options in force to each observer of the card, whatever its channel or handler.
void RecordingModel::updateAudioTimecodeObservers(const AudioCaptureDevice& device) {
    auto observers = audioTimecodeObservers_;
    for (auto& observer : observers) {
        if (!sameDevice(observer.device, device)) continue;
        observer.device.uniqueId = device.uniqueId;
        observer.device.hasOptions = device.hasOptions;
        observer.device.options = device.options;
    }
    setAudioTimecodeObservers(std::move(observers));
    // Held weakly, so a follower that is gone is skipped. It is told even when no observer
    // changed.
    if (const auto follower = timecodeAudioDeviceFollower_.lock()) follower->followTimecodeAudioDevice(device);
}

namespace {
// Keeps framework and id and takes connection and channel count from what the framework reported,
// not from what was asked.
AudioCaptureDevice withOptions(const AudioCaptureDevice& device, const AudioConnectionState& state) {
    return AudioCaptureDevice{device.framework, device.uniqueId, true, {state.connection, state.channelsPerFrame}};
}
} // namespace

// The recording's audio device and the stored choice take the card's new
// audio options when the card is also the recording's sound.
void RecordingModel::adoptTimecodeCardAudio(const AudioCaptureDevice& device) {
    storeAudioCaptureDevice(device);
    // Compares with the options, so a new connection on the same card is stored as well.
    if (deviceSettings_ && !(deviceSettings_->audioCaptureDevice() == device)) deviceSettings_->setAudioCaptureDevice(device);
}

// Only a framework that changes audio connections and timecode channels on
// the card carries these changes; for the others they end here.
void RecordingModel::changeTimecodeAudioDevice(const AudioCaptureDevice& device, const QString& connection) {
    RecordingFrameworkModel* model = frameworkModel(device.framework);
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
    view_->setActiveAudioCaptureDevice(applied);
    if (update.audio) adoptTimecodeCardAudio(withOptions(device, *update.audio));
    // The change can move the card's video to another connector too; the camera keeps its
    // framework and id and only its connection is replaced.
    if (update.videoConnection) {
        const VideoCaptureDevice video{videoCaptureDevice_.framework, videoCaptureDevice_.uniqueId, true,
                                       {*update.videoConnection}};
        storeVideoCaptureDevice(video);
        if (deviceSettings_ && deviceSettings_->videoCaptureDevice() != video) deviceSettings_->setVideoCaptureDevice(video);
    }
    // Last, since replacing the observers rebuilds the channel map, which compares them with the
    // recording's audio device adopted above.
    updateAudioTimecodeObservers(applied);
}

void RecordingModel::changeTimecodeAudioDeviceOptions(const AudioCaptureDevice& device, int channelsPerFrame) {
    RecordingFrameworkModel* model = frameworkModel(device.framework);
    auto* timecode = capability<RecordingFrameworkTimecode>(model);
    if (!timecode || !capability<RecordingFrameworkChannels>(model)) return;
    const auto found = model->discoveredAudioDevice(device);
    // Left before the switch begins, so no audio hold is opened that nothing would end.
    if (!found) return;
    // The recording's own sound changes format too: held back, and looked at again.
    const bool switching = device == audioCaptureDevice_;
    // Decided once, before the change: adopting the new options below can alter the recording's
    // device, and the end of the switch must still match its beginning.
    if (switching) {
        beginAudioSwitching();
        modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
    }
    const auto result = timecode->updateTimecodeAudioChannels(*found, channelsPerFrame);
    if (const auto* error = std::get_if<CaptureDeviceChannelsError>(&result)) {
        if (*error == CaptureDeviceChannelsError::failedToChangeChannels) updateAudioTimecodeObservers(device);
    } else {
        const auto& update = std::get<CaptureTimecodeChannelsUpdate>(result);
        const AudioCaptureDevice applied = withOptions(device, update.timecode);
        view_->setActiveAudioCaptureDevice(applied);
        if (update.audio) adoptTimecodeCardAudio(withOptions(device, *update.audio));
        updateAudioTimecodeObservers(applied);
    }
    // Runs after a failure too, so the begun switch is ended. With the model as context object, Qt
    // drops the timer if the model is destroyed first.
    if (switching) QTimer::singleShot(audioSwitchHold_, this, [this] { endAudioSwitching(); });
}

} // namespace kestrin
