#pragma once

#include "families/ltc/model/LTCConnectionServices.h"
#include "families/ltc/model/WidgetLTCHandlers.h"
#include "models/network/ConnectionHandler.h"
#include "support/FakeCaptureFrameworks.h"

#include <brellow/CaptureSession.h>

#include <ltc.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace kestrin::test {

inline constexpr int ltcSampleRate = 48000;

// libltc's encoder: seconds of LTC from the start time, as samples from -1 to 1
// (29.97 frames per second is drop-frame timecode).
inline std::vector<double> encodedTimecode(double fps, LTC_TV_STANDARD standard, int seconds, int startHour,
                                           int startMinute = 0, int startSecond = 0) {
    LTCEncoder* encoder = ltc_encoder_create(ltcSampleRate, fps, standard, 0);
    SMPTETimecode start{};
    std::strcpy(start.timezone, "+0000");
    start.hours = static_cast<unsigned char>(startHour);
    start.mins = static_cast<unsigned char>(startMinute);
    start.secs = static_cast<unsigned char>(startSecond);
    ltc_encoder_set_timecode(encoder, &start);
    std::vector<double> samples;
    const int frames = static_cast<int>(std::lround(seconds * fps));
    for (int i = 0; i < frames; ++i) {
        ltc_encoder_encode_frame(encoder);
        ltcsnd_sample_t* buffer = nullptr;
        const int count = ltc_encoder_get_bufferptr(encoder, &buffer, 1);
        for (int j = 0; j < count; ++j) samples.push_back((static_cast<double>(buffer[j]) - 128.0) / 128.0 * 0.7);
        ltc_encoder_inc_timecode(encoder);
    }
    ltc_encoder_free(encoder);
    return samples;
}

// The signal as a capture card delivers it: 32-bit stereo packets of one
// video frame each, the signal on the second channel.
inline std::vector<std::vector<std::int32_t>> cardPackets(const std::vector<double>& signal, double fps) {
    const auto perPacket = static_cast<std::size_t>(ltcSampleRate / fps);
    std::vector<std::vector<std::int32_t>> packets;
    for (std::size_t first = 0; first + perPacket <= signal.size(); first += perPacket) {
        std::vector<std::int32_t> samples(perPacket * 2, 0);
        for (std::size_t i = 0; i < perPacket; ++i)
            samples[2 * i + 1] = static_cast<std::int32_t>(signal[first + i] * std::numeric_limits<std::int32_t>::max());
        packets.push_back(std::move(samples));
    }
    return packets;
}

// The recording side and the actions as a linear-timecode handler sees them:
// the sound-server sources the test names, real capture sessions, and a
// record of what the handler registered, reported and forwarded.
class FakeLTCServices : public LTCConnectionServices {
public:
    std::vector<std::string> log;
    FakeCameras sources{log};
    bool hasRecording = true;
    // The source of the computer's sound in place of the scripted one.
    RecordingFrameworkModel* recordingSources = nullptr;
    // The NDI source, none as where the NDI runtime is missing.
    RecordingFrameworkModel* ndiSources = nullptr;
    // The capture cards' source; none by default.
    RecordingFrameworkModel* cards = nullptr;

    struct Registration {
        QUuid handler;
        AudioCaptureDevice device;
        int channel;
        bool captureCard = false;
    };
    std::vector<Registration> registrations;

    RecordingFrameworkModel* frameworkModel(CaptureFramework framework) const override {
        if (!hasRecording) return nullptr;
        if (framework == CaptureFramework::ndi) return ndiSources;
        if (framework == CaptureFramework::blackmagic) return cards;
        if (framework != CaptureFramework::avFoundation) return nullptr;
        if (recordingSources) return recordingSources;
        return const_cast<FakeCameras*>(&sources);
    }
    std::optional<AudioCaptureDevice> recordingAudioDevice() const override { return std::nullopt; }
    // Waiting for the sources to change; sourcesChanged() runs them once.
    std::vector<std::function<void()>> sourceWaiters;
    bool whenAudioSourcesChange(std::function<void()> changed) override {
        sourceWaiters.push_back(std::move(changed));
        return true;
    }
    void sourcesChanged() {
        for (auto& waiter : std::exchange(sourceWaiters, {})) waiter();
    }
    std::shared_ptr<brellow::CaptureSession> makeCaptureSession() const override {
        return std::make_shared<brellow::CaptureSession>();
    }
    void registerTimecodeObserver(const std::shared_ptr<ConnectionHandler>& handler, const AudioCaptureDevice& device,
                                  int channel) override {
        std::erase_if(registrations, [&](const Registration& r) { return r.handler == handler->id(); });
        registrations.push_back({handler->id(), device, channel});
    }
    void registerCaptureCardTimecodeObserver(const std::shared_ptr<ConnectionHandler>& handler,
                                             const AudioCaptureDevice& device, int channel) override {
        registerTimecodeObserver(handler, device, channel);
        registrations.back().captureCard = true;
    }
    void removeTimecodeObservers(const QUuid& id) override {
        std::erase_if(registrations, [&](const Registration& r) { return r.handler == id; });
    }
    void reportObservedAudioChannelCount(std::optional<std::int64_t> count, const AudioCaptureDevice&) override {
        std::lock_guard lock(mutex);
        channelCounts.push_back(count);
    }
    void forwardTimecode(const LinearTimecodeMessage& message) override {
        std::lock_guard lock(mutex);
        forwarded.push_back(message);
    }

    std::vector<LinearTimecodeMessage> forwardedMessages() {
        std::lock_guard lock(mutex);
        return forwarded;
    }
    std::vector<std::optional<std::int64_t>> reportedCounts() {
        std::lock_guard lock(mutex);
        return channelCounts;
    }

private:
    std::mutex mutex;
    std::vector<LinearTimecodeMessage> forwarded;
    std::vector<std::optional<std::int64_t>> channelCounts;
};

// An LTC widget's handler: every position it was given.
class RecordingLTCWidget : public WidgetLTCHandler {
public:
    void update(const std::optional<LinearTimecodeMessage>& timecode) override {
        std::lock_guard lock(mutex_);
        updates_.push_back(timecode);
    }
    std::vector<std::optional<LinearTimecodeMessage>> updates() {
        std::lock_guard lock(mutex_);
        return updates_;
    }

private:
    std::mutex mutex_;
    std::vector<std::optional<LinearTimecodeMessage>> updates_;
};

} // namespace kestrin::test
