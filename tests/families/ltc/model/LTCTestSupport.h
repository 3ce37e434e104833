#pragma once

#include "families/ltc/model/LTCConnectionServices.h"
#include "families/ltc/model/WidgetLTCHandlers.h"
#include "models/network/ConnectionHandler.h"
#include "support/FakeCaptureFrameworks.h"

#include <brellow/CaptureSession.h>

#include <mutex>
#include <vector>

namespace kestrin::test {

// The recording side and the actions as a linear-timecode handler sees them:
// the sound-server sources the test names, real capture sessions, and a
// record of what the handler registered, reported and forwarded.
class FakeLTCServices : public LTCConnectionServices {
public:
    std::vector<std::string> log;
    FakeCameras sources{log};
    bool hasRecording = true;

    struct Registration {
        QUuid handler;
        AudioCaptureDevice device;
        int channel;
    };
    std::vector<Registration> registrations;

    RecordingFrameworkModel* frameworkModel(CaptureFramework framework) const override {
        if (!hasRecording || framework != CaptureFramework::avFoundation) return nullptr;
        return const_cast<FakeCameras*>(&sources);
    }
    std::optional<AudioCaptureDevice> recordingAudioDevice() const override { return std::nullopt; }
    std::shared_ptr<brellow::CaptureSession> makeCaptureSession() const override {
        return std::make_shared<brellow::CaptureSession>();
    }
    void registerTimecodeObserver(const std::shared_ptr<ConnectionHandler>& handler, const AudioCaptureDevice& device,
                                  int channel) override {
        std::erase_if(registrations, [&](const Registration& r) { return r.handler == handler->id(); });
        registrations.push_back({handler->id(), device, channel});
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
