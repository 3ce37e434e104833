/*
 * Follows sample-rate changes of sound-server sources and passes those of the watched input to the
 * engine. SoundServerDeviceRates remembers the last rate of each source and calls the observers
 * registered for it when the rate changes. AudioConfiguration holds at most one such observer, set
 * by start and dropped by stop, and forwards its rate on the main queue.
 */
#include "models/capture/AudioConfiguration.h"

#include "foundation/MainQueue.h"
#include "platform/PulseAudioSources.h"

#include <map>

namespace kestrin {

// Held by shared pointer because the server's handler keeps a reference too. The lock guards the
// observers and, once the handler is set, the rates.
struct SoundServerDeviceRates::State {
    std::mutex lock;
    Token next = 1;
    std::map<Token, std::pair<QString, Observer>> observers;
    std::map<std::string, std::uint32_t> rates; // last rate seen per source
};

SoundServerDeviceRates::SoundServerDeviceRates()
    : state_(std::make_shared<State>()), server_(std::make_unique<PulseAudioServer>()) {
    // A true result ends the set-up: no handler is installed, so observers can register but are
    // not called.
    if (server_->connect())
        return;
    for (const auto& source : server_->sources())
        state_->rates[source.name] = source.format.rate;
    server_->setSourceHandler([state = state_](PulseSourceChange change, const PulseSourceInfo& source) {
        std::vector<Observer> notify;
        {
            std::lock_guard guard(state->lock);
            if (change == PulseSourceChange::removed) {
                state->rates.erase(source.name);
                return;
            }
            auto& known = state->rates[source.name];
            // A first known rate is only recorded: 0 to 48000 is silent, 44100 to 48000 notifies.
            const bool changed = change == PulseSourceChange::changed && known != 0 && known != source.format.rate;
            known = source.format.rate;
            if (!changed)
                return;
            const QString uid = QString::fromStdString(source.name);
            for (const auto& [token, entry] : state->observers) {
                if (entry.first == uid)
                    notify.push_back(entry.second);
            }
        }
        // Called on copies after the lock is released, so an observer may add or remove observers
        // without deadlocking on the mutex.
        for (const auto& observer : notify)
            observer(QString::fromStdString(source.name), double(source.format.rate));
    });
}

SoundServerDeviceRates::~SoundServerDeviceRates() = default;

std::vector<AudioDeviceRates::Device> SoundServerDeviceRates::inputDevices() {
    std::vector<Device> devices;
    for (const auto& source : server_->sources()) {
        // Monitor sources are left out, and a rate of 0 is reported as no rate.
        if (!source.isMonitor)
            devices.push_back({QString::fromStdString(source.name),
                               source.format.rate ? std::optional<double>(source.format.rate) : std::nullopt});
    }
    return devices;
}

AudioDeviceRates::Token SoundServerDeviceRates::observeSampleRate(const QString& uid, Observer observer) {
    std::lock_guard guard(state_->lock);
    const Token token = state_->next++;
    state_->observers[token] = {uid, std::move(observer)};
    return token;
}

void SoundServerDeviceRates::removeObserver(Token token) {
    std::lock_guard guard(state_->lock);
    state_->observers.erase(token);
}

AudioConfiguration::AudioConfiguration(std::shared_ptr<AudioDeviceRates> coreAudio)
    : coreAudio_(std::move(coreAudio)) {}

AudioConfiguration::~AudioConfiguration() { stop(); }

void AudioConfiguration::start(const QString& uniqueId) {
    bool found = false;
    for (const auto& device : coreAudio_->inputDevices()) {
        if (device.uid == uniqueId) {
            found = true;
            break;
        }
    }
    if (!found)
        return;
    // Never two watches: each would re-apply the format on one change.
    stop();
    // Captures the client rather than this object, so a late callback does not depend on this
    // object's lifetime.
    sampleRateObserver_ = coreAudio_->observeSampleRate(
        uniqueId, [client = client_](const QString& uid, std::optional<double> rate) {
            if (uid.isEmpty() || !rate)
                return;
            postToMain(client, [client, uid, rate = *rate] {
                const auto engine = client.lock();
                // Tested again on the main queue, since the selection may have changed while the
                // call was waiting.
                if (engine && engine->selectedAudioCaptureDevice().uniqueId == uid)
                    engine->audioDeviceSampleRateDidChange(rate);
            });
        });
}

void AudioConfiguration::stop() {
    if (!sampleRateObserver_)
        return;
    coreAudio_->removeObserver(*sampleRateObserver_);
    // Clearing the token makes a second stop, such as the destructor's, do nothing.
    sampleRateObserver_.reset();
}

} // namespace kestrin
