#pragma once

#include "models/capture/CaptureDevice.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrin {

class PulseAudioServer;

// The sound server's input devices, their nominal rates and the notice that
// a rate changed. Observers are called on any thread.
class AudioDeviceRates {
public:
    struct Device {
        QString uid;
        std::optional<double> nominalSampleRate;
    };
    using Token = std::uint64_t;
    using Observer = std::function<void(const QString& uid, std::optional<double> rate)>;

    virtual ~AudioDeviceRates() = default;
    virtual std::vector<Device> inputDevices() = 0;
    virtual Token observeSampleRate(const QString& uid, Observer observer) = 0;
    virtual void removeObserver(Token token) = 0;
};

// Over libpulse: a source's change notice whose rate differs from the last
// one seen is a rate change. Monitors of outputs are not input devices.
class SoundServerDeviceRates : public AudioDeviceRates {
public:
    SoundServerDeviceRates();
    ~SoundServerDeviceRates() override;
    std::vector<Device> inputDevices() override;
    Token observeSampleRate(const QString& uid, Observer observer) override;
    void removeObserver(Token token) override;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::unique_ptr<PulseAudioServer> server_;
};

// What the observation needs of the recording engine (main thread).
class AudioSampleRateClient {
public:
    virtual ~AudioSampleRateClient() = default;
    virtual AudioCaptureDevice selectedAudioCaptureDevice() const = 0;
    virtual void audioDeviceSampleRateDidChange(double sampleRate) = 0;
};

// Watches the nominal rate of the selected audio device and tells the engine
// when it changes, so that the engine applies the audio format again.
// Called on the capture source's thread; the engine is called on the main
// thread, only while the selection is still that device.
class AudioConfiguration {
public:
    explicit AudioConfiguration(std::shared_ptr<AudioDeviceRates> coreAudio);
    ~AudioConfiguration();

    void setClient(std::weak_ptr<AudioSampleRateClient> client) { client_ = std::move(client); }

    // Watches the input device with this UID. A start replaces the watch it
    // already holds (removing it), so one change never reaches the engine
    // twice. An unknown UID leaves any earlier watch in place.
    void start(const QString& uniqueId);
    void stop();
    bool isObserving() const { return sampleRateObserver_.has_value(); }

private:
    const std::shared_ptr<AudioDeviceRates> coreAudio_;
    std::weak_ptr<AudioSampleRateClient> client_;
    std::optional<AudioDeviceRates::Token> sampleRateObserver_;
};

} // namespace kestrin
